/*
 * Erases array elements by an index given as text.
 */
#include "CF/IArrayProperty.h"

#include <cstdlib>

namespace CF
{

CF_IMPLEMENT_ABSTRACT_CLASS(IArrayProperty, "IArrayProperty", 1)
void IArrayProperty::Describe(ClassBuilder<IArrayProperty>&) {}

void IArrayProperty::Erase(const System::TString& text)
{
    EraseAt(ReadIndex(text.c_str()));
}

unsigned IArrayProperty::ReadIndex(const char* text)
{
    const long long index = std::strtoll(text, nullptr, 10);
    // Negative input such as "-1" gives NoIndex, as does an overflowing number, which strtoll
    // clamps to its maximum.
    return index < 0 || index >= NoIndex ? NoIndex : static_cast<unsigned>(index);
}

} // namespace CF
