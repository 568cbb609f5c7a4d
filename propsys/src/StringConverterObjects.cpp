// Text forms of the two object kinds. An object's text is its XML object record between
// "<XML>\n" and "</XML>", escaped; the XML object format (XMLSerializer, XMLLoader) is not
// part of the library yet, so for now only the null pointer has a text ("NULL"): a
// non-null object writes an empty text and no text reads back into an object.
#include "CF/StringConverter.h"

#include "CF/IPropContainer.h"

namespace CF
{

namespace
{

const char* const NullObjectText = "NULL";

} // namespace

void StringConverter::ToVal(const System::TString&, void*, Tag<PRT_PropContainer>) {}

void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_PropContainer>)
{
    FromVal(value, text, Tag<PRT_PropContainerPtr>());
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_PropContainerPtr>)
{
    if (text == NullObjectText)
        *static_cast<IPropContainer**>(value) = nullptr;
}

void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_PropContainerPtr>)
{
    if (!value)
        text->assign(NullObjectText);
    else
        text->clear();
}

} // namespace CF
