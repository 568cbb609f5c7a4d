// Flexible containers: reflected objects whose properties are declared at run time, each
// with a name (case counts), a CF::PropType and a default given as text. IFlexContainer
// keeps the declarations; FlexContainer keeps the values as texts in the forms of
// StringConverter and answers the reflected-object interface from them, so handles,
// dumps and both object formats treat it like any other object. Every value is written
// as a string record; reading one back stores its text as it is, so a container gets
// its declarations and value entries (AddProperty, then SetDefaults(false)) before it is
// filled from a file. The classes register only when RegClass is called.
#pragma once

#include "CF/IPropContainer.h"
#include "CF/PropType.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace CF
{

// One run-time property declaration.
class FlexPropDesc
{
public:
    FlexPropDesc() = default;
    FlexPropDesc(const System::TString& name, PropType type, const System::TString& defaultValue)
        : m_Name(name), m_DefaultValue(defaultValue), m_Type(type)
    {
    }

    const System::TString& GetName() const { return m_Name; }
    void SetName(const System::TString& name) { m_Name = name; }
    const System::TString& GetDefaultValue() const { return m_DefaultValue; }
    void SetDefaultValue(const System::TString& value) { m_DefaultValue = value; }
    PropType GetType() const { return m_Type; }
    void SetType(PropType type) { m_Type = type; }

private:
    System::TString m_Name;
    System::TString m_DefaultValue;
    PropType m_Type = PRT_Last;
};

class IFlexContainer : public IPropContainer
{
public:
    static constexpr System::ClassId StaticClassId = 0x65161651;
    // An abstract root class, registered once.
    static void RegClass();
    static void UnRegClass();
    static bool CanBeCopied() { return true; }
    static bool CanBeTested() { return false; }

    System::ClassId GetClassId() const override { return StaticClassId; }
    bool GetIsStringOnly() const override { return true; }
    const ClassDescriptor* GetClassDescriptor() const override;
    // The declarations become copies of an IFlexContainer source's.
    void CopyProperties(const IPropContainer& source) override;

    // False, changing nothing, when the name is declared already.
    virtual bool AddProperty(const System::TString& name, PropType type, const System::TString& defaultValue);
    // False when the name is not declared. A value the property had stays.
    virtual bool RemoveProperty(const System::TString& name);

protected:
    const System::TMap<System::TString, FlexPropDesc>& GetDeclarations() const { return m_ByName; }
    // In the order of their addition.
    const System::TVector<FlexPropDesc>& GetOrderedDeclarations() const { return m_Ordered; }
    const FlexPropDesc* FindDeclaration(const System::TString& name) const;

private:
    System::TMap<System::TString, FlexPropDesc> m_ByName;
    System::TVector<FlexPropDesc> m_Ordered;
};

class FlexContainer : public IFlexContainer
{
public:
    static constexpr System::ClassId StaticClassId = 0x75161651;
    // Registers IFlexContainer first, as its base.
    static void RegClass();
    static void UnRegClass();
    // A new empty container, after which OnCreated runs; null when memory ran out.
    static IPropContainer* Inst();

    System::IClonable* Clone() const override { return new FlexContainer(*this); }

    System::ClassId GetClassId() const override { return StaticClassId; }
    unsigned Size() const override { return sizeof(FlexContainer); }
    System::ClassId GetBaseId() const override { return IFlexContainer::StaticClassId; }
    const ClassDescriptor* GetClassDescriptor() const override;
    // Each value that differs from its default (a resource: each one set), as a string.
    void Serialize(ISerializer* serializer, SerializeCallback* callback) override;

    // By the exact declared name; a property has a value once SetDefaults gave it one.
    using IPropContainer::GetProperty;
    using IPropContainer::SetProperty;
    bool GetProperty(const System::TString& name, void* out) override;
    bool GetProperty(const System::TString& name, System::TString* out) override;
    bool SetProperty(const System::TString& name, const void* value) override;
    bool SetProperty(const System::TString& name, const System::TString& text) override;

    // Keyed by the names as declared.
    PropertyMap GetProperties() override;
    PropertyList GetOrderedProperties() override;
    // Gives each declared property (with the flag, each PRT_PropContainerPtr one) its
    // default text, making its value entry when missing.
    void SetDefaults(bool onlyOwnedPointers) override;
    // The values become a copy of a FlexContainer source's; the declarations stay.
    void CopyProperties(const IPropContainer& source) override;
    // The handle of a declared name (exact case); the path goes no further.
    using IPropContainer::FindProperty;
    PropertyHandle FindProperty(const char* path, const char* fullPath) override;
    void DumpProperties(System::IDataStream& stream, const System::TString& indent,
                        const System::TString& label) override;

private:
    System::TMap<System::TString, System::TString> m_Values;
};

} // namespace CF
