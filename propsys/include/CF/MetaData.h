// Meta data: small reflected objects attached to a class (its class meta data) or to one
// property (Meta.h) that tell tools and generic code more than the type does: value
// ranges, the enum of an enum property, the class a reference must point to, editor
// labels and help, whether a class may be copied or tested. Every kind derives directly
// from MetaData and keeps its own values after "Order". Property defaults are all zero.
#pragma once

#include "CF/ReflectedClass.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"
#include "System/ClassId.h"
#include "System/EntityId.h"
#include "System/TString.h"

namespace CF
{

class MetaData : public IPropContainer
{
    CF_DECLARE_CLASS(MetaData, IPropContainer, 0x5621B441)
public:
    // The rank at which the object was added to its Meta (0 for the first).
    const int& GetOrder() const { return m_Order; }
    void SetOrder(const int& order) { m_Order = order; }

private:
    int m_Order = 0;
};

// The class of what a class-id, entity-id or resource property refers to.
class MetaSubType : public MetaData
{
    CF_DECLARE_CLASS(MetaSubType, MetaData, 0x5621B448)
public:
    explicit MetaSubType(System::ClassId subType) { m_SubType = subType; }
    const System::ClassId& GetSubType() const { return m_SubType; }
    void SetSubType(const System::ClassId& subType) { m_SubType = subType; }

private:
    System::ClassId m_SubType = 0;
};

// The class a referenced object must derive from.
class MetaInheritsFrom : public MetaData
{
    CF_DECLARE_CLASS(MetaInheritsFrom, MetaData, 0x5621B449)
public:
    explicit MetaInheritsFrom(System::ClassId baseType) { m_BaseType = baseType; }
    const System::ClassId& GetBaseType() const { return m_BaseType; }
    void SetBaseType(const System::ClassId& baseType) { m_BaseType = baseType; }

private:
    System::ClassId m_BaseType = 0;
};

// The System::EnumsManager enum of an enum or int property.
class MetaEnumId : public MetaData
{
    CF_DECLARE_CLASS(MetaEnumId, MetaData, 0x5621C447)
public:
    explicit MetaEnumId(System::EntityId enumId) { m_EnumId = enumId; }
    const System::EntityId& GetEnumId() const { return m_EnumId; }
    void SetEnumId(const System::EntityId& enumId) { m_EnumId = enumId; }

private:
    System::EntityId m_EnumId = 0;
};

class MetaMinMaxFloat : public MetaData
{
    CF_DECLARE_CLASS(MetaMinMaxFloat, MetaData, 0x5621C442)
public:
    MetaMinMaxFloat(float min, float max)
    {
        m_Min = min;
        m_Max = max;
    }
    const float& GetMin() const { return m_Min; }
    void SetMin(const float& min) { m_Min = min; }
    const float& GetMax() const { return m_Max; }
    void SetMax(const float& max) { m_Max = max; }

private:
    float m_Min = 0.0f;
    float m_Max = 0.0f;
};

class MetaMinMaxInt : public MetaData
{
    CF_DECLARE_CLASS(MetaMinMaxInt, MetaData, 0x5621C443)
public:
    MetaMinMaxInt(int min, int max)
    {
        m_Min = min;
        m_Max = max;
    }
    const int& GetMin() const { return m_Min; }
    void SetMin(const int& min) { m_Min = min; }
    const int& GetMax() const { return m_Max; }
    void SetMax(const int& max) { m_Max = max; }

private:
    int m_Min = 0;
    int m_Max = 0;
};

// Its ClassId differs from MetaMinMaxVec3's in the top byte only.
class MetaMinMaxVec2 : public MetaData
{
    CF_DECLARE_CLASS(MetaMinMaxVec2, MetaData, 0x0121C444)
public:
    MetaMinMaxVec2(const Math::Vec2& min, const Math::Vec2& max)
    {
        m_Min = min;
        m_Max = max;
    }
    const Math::Vec2& GetMin() const { return m_Min; }
    void SetMin(const Math::Vec2& min) { m_Min = min; }
    const Math::Vec2& GetMax() const { return m_Max; }
    void SetMax(const Math::Vec2& max) { m_Max = max; }

private:
    Math::Vec2 m_Min;
    Math::Vec2 m_Max;
};

class MetaMinMaxVec3 : public MetaData
{
    CF_DECLARE_CLASS(MetaMinMaxVec3, MetaData, 0x5621C444)
public:
    MetaMinMaxVec3(const Math::Vec3& min, const Math::Vec3& max)
    {
        m_Min = min;
        m_Max = max;
    }
    const Math::Vec3& GetMin() const { return m_Min; }
    void SetMin(const Math::Vec3& min) { m_Min = min; }
    const Math::Vec3& GetMax() const { return m_Max; }
    void SetMax(const Math::Vec3& max) { m_Max = max; }

private:
    Math::Vec3 m_Min;
    Math::Vec3 m_Max;
};

class MetaMinMaxVec4 : public MetaData
{
    CF_DECLARE_CLASS(MetaMinMaxVec4, MetaData, 0x005AB444)
public:
    MetaMinMaxVec4(const Math::Vec4& min, const Math::Vec4& max)
    {
        m_Min = min;
        m_Max = max;
    }
    const Math::Vec4& GetMin() const { return m_Min; }
    void SetMin(const Math::Vec4& min) { m_Min = min; }
    const Math::Vec4& GetMax() const { return m_Max; }
    void SetMax(const Math::Vec4& max) { m_Max = max; }

private:
    Math::Vec4 m_Min;
    Math::Vec4 m_Max;
};

// A (label, value) pair for the level editor's property window ("editable",
// "displayvalue", "simpleproperty", "editmode", "globalseditmode", "gizmo").
class MetaEditable : public MetaData
{
    CF_DECLARE_CLASS(MetaEditable, MetaData, 0x5621C445)
public:
    MetaEditable(const System::TString& label, const System::TString& value)
    {
        m_EditableLabel = label;
        m_EditableValue = value;
    }
    const System::TString& GetEditableLabel() const { return m_EditableLabel; }
    void SetEditableLabel(const System::TString& label) { m_EditableLabel = label; }
    const System::TString& GetEditableValue() const { return m_EditableValue; }
    void SetEditableValue(const System::TString& value) { m_EditableValue = value; }

private:
    System::TString m_EditableLabel;
    System::TString m_EditableValue;
};

class MetaHelp : public MetaData
{
    CF_DECLARE_CLASS(MetaHelp, MetaData, 0x5621C446)
public:
    explicit MetaHelp(const System::TString& helpString) { m_HelpString = helpString; }
    const System::TString& GetHelpString() const { return m_HelpString; }
    void SetHelpString(const System::TString& helpString) { m_HelpString = helpString; }

private:
    System::TString m_HelpString;
};

class MetaImage : public MetaData
{
    CF_DECLARE_CLASS(MetaImage, MetaData, 0x56AFA446)
public:
    explicit MetaImage(const System::TString& image) { m_Image = image; }
    const System::TString& GetImage() const { return m_Image; }
    void SetImage(const System::TString& image) { m_Image = image; }

private:
    System::TString m_Image;
};

// In a class meta data, "Val" false makes the class and every class derived from it
// untestable (CanBeTested).
class MetaCanBeTested : public MetaData
{
    CF_DECLARE_CLASS(MetaCanBeTested, MetaData, 0xA621B448)
public:
    explicit MetaCanBeTested(bool val) { m_Val = val; }
    const bool& GetVal() const { return m_Val; }
    void SetVal(const bool& val) { m_Val = val; }

private:
    bool m_Val = false;
};

// In a class meta data, "Val" false makes the class and every class derived from it
// uncopyable (CanBeCopied).
class MetaCanBeCopied : public MetaData
{
    CF_DECLARE_CLASS(MetaCanBeCopied, MetaData, 0xB621B448)
public:
    explicit MetaCanBeCopied(bool val) { m_Val = val; }
    const bool& GetVal() const { return m_Val; }
    void SetVal(const bool& val) { m_Val = val; }

private:
    bool m_Val = false;
};

class MetaCanBePlaced : public MetaData
{
    CF_DECLARE_CLASS(MetaCanBePlaced, MetaData, 0xB621B568)
public:
    explicit MetaCanBePlaced(bool val) { m_Val = val; }
    const bool& GetVal() const { return m_Val; }
    void SetVal(const bool& val) { m_Val = val; }

private:
    bool m_Val = false;
};

class MetaSize : public MetaData
{
    CF_DECLARE_CLASS(MetaSize, MetaData, 0x0056A446)
public:
    const int& GetSize() const { return m_Size; }
    void SetSize(const int& size) { m_Size = size; }

private:
    int m_Size = 0;
};

class MetaInstOffset : public MetaData
{
    CF_DECLARE_CLASS(MetaInstOffset, MetaData, 0x0000ABC6)
public:
    const Math::Vec3& GetOffset() const { return m_Offset; }
    void SetOffset(const Math::Vec3& offset) { m_Offset = offset; }

private:
    Math::Vec3 m_Offset;
};

class MetaNonUniformScale : public MetaData
{
    CF_DECLARE_CLASS(MetaNonUniformScale, MetaData, 0x000AABC6)
public:
    const bool& GetNonUniformScale() const { return m_NonUniformScale; }
    void SetNonUniformScale(const bool& nonUniformScale) { m_NonUniformScale = nonUniformScale; }

private:
    bool m_NonUniformScale = false;
};

} // namespace CF
