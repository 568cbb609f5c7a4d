#include "CF/IArrayProperty.h"

namespace CF
{

CF_IMPLEMENT_ABSTRACT_CLASS(IArrayProperty, "IArrayProperty", 1)
void IArrayProperty::Describe(ClassBuilder<IArrayProperty>&) {}

} // namespace CF
