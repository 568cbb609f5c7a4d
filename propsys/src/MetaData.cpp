/*
 * Registers the meta-data classes, small annotation objects whose values are themselves declared
 * as named properties with a type and accessors. Each Describe sets the names and types under
 * which the values can be reached, so renaming a property changes what stored data must call it.
 * Two helpers read the copy and test flags out of a class's Meta set, where the absence of a flag
 * means permission. Other annotations, such as the enum id, are looked up by the code that needs
 * them.
 */
#include "CF/MetaData.h"

namespace CF
{

namespace
{

// A null set or a set without the flag allows the action; a flag that is present decides by its
// value. The lookup is exact because the result is cast to MetaFlag without a check, and entries
// are keyed by their own class id. With several flags of one class, the first one added decides.
template <typename MetaFlag> bool ClassMetaAllows(const Meta* classMeta)
{
    const MetaData* flag = classMeta ? classMeta->FindFirstMeta(MetaFlag::StaticClassId, true) : nullptr;
    return !flag || static_cast<const MetaFlag*>(flag)->GetVal();
}

} // namespace

bool ClassMetaAllowsCopy(const Meta* classMeta)
{
    return ClassMetaAllows<MetaCanBeCopied>(classMeta);
}
bool ClassMetaAllowsTest(const Meta* classMeta)
{
    return ClassMetaAllows<MetaCanBeTested>(classMeta);
}

// Meta::AddMeta overwrites Order with its running number, so a value set before the object is
// added does not last.
CF_IMPLEMENT_CLASS(MetaData, "MetaData", 1)
void MetaData::Describe(ClassBuilder<MetaData>& c)
{
    c.Property<PRT_Int>("Order", &MetaData::GetOrder, &MetaData::SetOrder, 0);
}

CF_IMPLEMENT_CLASS(MetaSubType, "MetaSubType", 1)
void MetaSubType::Describe(ClassBuilder<MetaSubType>& c)
{
    c.Property<PRT_ClassId>("SubType", &MetaSubType::GetSubType, &MetaSubType::SetSubType, 0);
}

CF_IMPLEMENT_CLASS(MetaInheritsFrom, "MetaInheritsFrom", 1)
void MetaInheritsFrom::Describe(ClassBuilder<MetaInheritsFrom>& c)
{
    c.Property<PRT_ClassId>("BaseType", &MetaInheritsFrom::GetBaseType, &MetaInheritsFrom::SetBaseType, 0);
}

// GetEnumValue looks for this class by its exact id and passes EnumId to the enums manager to turn
// a name into a number.
CF_IMPLEMENT_CLASS(MetaEnumId, "MetaEnumId", 1)
void MetaEnumId::Describe(ClassBuilder<MetaEnumId>& c)
{
    c.Property<PRT_EntityId>("EnumId", &MetaEnumId::GetEnumId, &MetaEnumId::SetEnumId, 0);
}

CF_IMPLEMENT_CLASS(MetaMinMaxFloat, "MetaMinMaxFloat", 1)
void MetaMinMaxFloat::Describe(ClassBuilder<MetaMinMaxFloat>& c)
{
    // Both ends default to 0, so setting only Max to 10 describes 0 to 10, while setting only Min
    // to 5 leaves Max below it at 0. Set both ends unless one of them is meant to be 0.
    c.Property<PRT_Float>("Min", &MetaMinMaxFloat::GetMin, &MetaMinMaxFloat::SetMin, 0.0f);
    c.Property<PRT_Float>("Max", &MetaMinMaxFloat::GetMax, &MetaMinMaxFloat::SetMax, 0.0f);
}

CF_IMPLEMENT_CLASS(MetaMinMaxInt, "MetaMinMaxInt", 1)
void MetaMinMaxInt::Describe(ClassBuilder<MetaMinMaxInt>& c)
{
    c.Property<PRT_Int>("Min", &MetaMinMaxInt::GetMin, &MetaMinMaxInt::SetMin, 0);
    c.Property<PRT_Int>("Max", &MetaMinMaxInt::GetMax, &MetaMinMaxInt::SetMax, 0);
}

CF_IMPLEMENT_CLASS(MetaMinMaxVec2, "MetaMinMaxVec2", 1)
void MetaMinMaxVec2::Describe(ClassBuilder<MetaMinMaxVec2>& c)
{
    // The vector bounds pass no default here, unlike the float and int ones. As text a bound has
    // the form that StringConverter reads for its type, so "(0,1)" gives x = 0 and y = 1.
    c.Property<PRT_Vec2>("Min", &MetaMinMaxVec2::GetMin, &MetaMinMaxVec2::SetMin);
    c.Property<PRT_Vec2>("Max", &MetaMinMaxVec2::GetMax, &MetaMinMaxVec2::SetMax);
}

CF_IMPLEMENT_CLASS(MetaMinMaxVec3, "MetaMinMaxVec3", 1)
void MetaMinMaxVec3::Describe(ClassBuilder<MetaMinMaxVec3>& c)
{
    c.Property<PRT_Vec3>("Min", &MetaMinMaxVec3::GetMin, &MetaMinMaxVec3::SetMin);
    c.Property<PRT_Vec3>("Max", &MetaMinMaxVec3::GetMax, &MetaMinMaxVec3::SetMax);
}

CF_IMPLEMENT_CLASS(MetaMinMaxVec4, "MetaMinMaxVec4", 1)
void MetaMinMaxVec4::Describe(ClassBuilder<MetaMinMaxVec4>& c)
{
    c.Property<PRT_Vec4>("Min", &MetaMinMaxVec4::GetMin, &MetaMinMaxVec4::SetMin);
    c.Property<PRT_Vec4>("Max", &MetaMinMaxVec4::GetMax, &MetaMinMaxVec4::SetMax);
}

CF_IMPLEMENT_CLASS(MetaEditable, "MetaEditable", 1)
void MetaEditable::Describe(ClassBuilder<MetaEditable>& c)
{
    c.Property<PRT_String>("EditableLabel", &MetaEditable::GetEditableLabel, &MetaEditable::SetEditableLabel);
    c.Property<PRT_String>("EditableValue", &MetaEditable::GetEditableValue, &MetaEditable::SetEditableValue);
}

CF_IMPLEMENT_CLASS(MetaHelp, "MetaHelp", 1)
void MetaHelp::Describe(ClassBuilder<MetaHelp>& c)
{
    c.Property<PRT_String>("HelpString", &MetaHelp::GetHelpString, &MetaHelp::SetHelpString);
}

CF_IMPLEMENT_CLASS(MetaImage, "MetaImage", 1)
void MetaImage::Describe(ClassBuilder<MetaImage>& c)
{
    c.Property<PRT_String>("Image", &MetaImage::GetImage, &MetaImage::SetImage);
}

CF_IMPLEMENT_CLASS(MetaCanBeTested, "MetaCanBeTested", 1)
void MetaCanBeTested::Describe(ClassBuilder<MetaCanBeTested>& c)
{
    // The default is false, so a flag attached but left at its default forbids testing, while
    // having no flag allows it.
    c.Property<PRT_Bool>("Val", &MetaCanBeTested::GetVal, &MetaCanBeTested::SetVal, false);
}

CF_IMPLEMENT_CLASS(MetaCanBeCopied, "MetaCanBeCopied", 1)
void MetaCanBeCopied::Describe(ClassBuilder<MetaCanBeCopied>& c)
{
    // As with testing, the default forbids: copying needs either no flag or one with Val set to
    // true.
    c.Property<PRT_Bool>("Val", &MetaCanBeCopied::GetVal, &MetaCanBeCopied::SetVal, false);
}

CF_IMPLEMENT_CLASS(MetaCanBePlaced, "MetaCanBePlaced", 1)
void MetaCanBePlaced::Describe(ClassBuilder<MetaCanBePlaced>& c)
{
    c.Property<PRT_Bool>("Val", &MetaCanBePlaced::GetVal, &MetaCanBePlaced::SetVal, false);
}

CF_IMPLEMENT_CLASS(MetaSize, "MetaSize", 1)
void MetaSize::Describe(ClassBuilder<MetaSize>& c)
{
    c.Property<PRT_Int>("Size", &MetaSize::GetSize, &MetaSize::SetSize, 0);
}

CF_IMPLEMENT_CLASS(MetaInstOffset, "MetaInstOffset", 1)
void MetaInstOffset::Describe(ClassBuilder<MetaInstOffset>& c)
{
    c.Property<PRT_Vec3>("Offset", &MetaInstOffset::GetOffset, &MetaInstOffset::SetOffset);
}

CF_IMPLEMENT_CLASS(MetaNonUniformScale, "MetaNonUniformScale", 1)
void MetaNonUniformScale::Describe(ClassBuilder<MetaNonUniformScale>& c)
{
    c.Property<PRT_Bool>("NonUniformScale", &MetaNonUniformScale::GetNonUniformScale,
                         &MetaNonUniformScale::SetNonUniformScale, false);
}

} // namespace CF
