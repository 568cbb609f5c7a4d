// What the object-format tests share: classes that exercise the formats, writers and
// readers of whole objects, and a builder of hand-made binary records.
#pragma once

#include "TestClasses.h"

#include "CF/ArrayProperty.h"
#include "CF/ILoader.h"
#include "CF/SerializeCallback.h"
#include "Math/Mat3.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace PropTest
{

// Registers the classes below, the test classes and the array classes (which a cleared
// class factory has forgotten).
void RegisterFormatClasses();

// A class id of 16 and a three-letter name, with one integer.
class Dot : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Dot, CF::IPropContainer, 16)
public:
    const int& GetA() const { return m_A; }
    void SetA(const int& a) { m_A = a; }

private:
    int m_A = 0;
};

// An owner of one integer array.
class Hill : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Hill, CF::IPropContainer, 0x7E570601)
public:
    const CF::ArrayOfInts& GetP() const { return m_P; }
    void SetP(const CF::ArrayOfInts& p) { m_P.CopyFrom(p); }

private:
    CF::ArrayOfInts m_P;
};

// A Gadget (one property of every kind) with a 3x3 matrix and arrays besides.
class Crate : public Gadget
{
    CF_DECLARE_CLASS(Crate, Gadget, 0x7E570602)
public:
    const Math::Mat3& GetOrientation() const { return m_Orientation; }
    void SetOrientation(const Math::Mat3& orientation) { m_Orientation = orientation; }
    const CF::ArrayOfBools& GetSwitches() const { return m_Switches; }
    void SetSwitches(const CF::ArrayOfBools& switches) { m_Switches.CopyFrom(switches); }
    const CF::ArrayOfVec3s& GetPoints() const { return m_Points; }
    void SetPoints(const CF::ArrayOfVec3s& points) { m_Points.CopyFrom(points); }
    const CF::ArrayOfStrings& GetLabels() const { return m_Labels; }
    void SetLabels(const CF::ArrayOfStrings& labels) { m_Labels.CopyFrom(labels); }
    const CF::ArrayOfPropContainerPtrs& GetParts() const { return m_Parts; }
    void SetParts(const CF::ArrayOfPropContainerPtrs& parts) { m_Parts.CopyFrom(parts); }

    CF::ArrayOfBools& Switches() { return m_Switches; }
    CF::ArrayOfVec3s& Points() { return m_Points; }
    CF::ArrayOfStrings& Labels() { return m_Labels; }
    CF::ArrayOfPropContainerPtrs& Parts() { return m_Parts; }

private:
    Math::Mat3 m_Orientation;
    CF::ArrayOfBools m_Switches;
    CF::ArrayOfVec3s m_Points;
    CF::ArrayOfStrings m_Labels;
    CF::ArrayOfPropContainerPtrs m_Parts;
};

// Reads a "Parent" custom record, as scene entities do, and counts its custom-data calls.
class Anchor : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Anchor, CF::IPropContainer, 0x7E570603)
public:
    const int& GetSize() const { return m_Size; }
    void SetSize(const int& size) { m_Size = size; }
    void SerializeIn(CF::ILoader* loader) override;
    void FinalizeDeserialization(System::IDataStream& stream, int size) override;

    System::EntityId Parent = 0;
    bool HadParent = false;
    int SerializeInCalls = 0;
    // The sizes FinalizeDeserialization was called with, and what it read.
    System::TVector<int> CustomDataSizes;
    System::TString CustomData;

private:
    int m_Size = 0;
};

// A callback that writes defaults too, and names a template for objects of one class.
class TemplateNaming : public CF::SerializeCallback
{
public:
    TemplateNaming(System::ClassId classId, const char* templateName)
        : m_ClassId(classId), m_Name(templateName)
    {
    }
    bool ShouldSerialize(CF::IPropContainer*, const CF::IPropertyJoinDesc*) override { return true; }
    System::TString GetTemplateName(CF::IPropContainer* object) override
    {
        return object->GetClassId() == m_ClassId ? m_Name : System::TString();
    }

private:
    System::ClassId m_ClassId;
    System::TString m_Name;
};

// A new Crate (the caller's) with a value in every property, a Widget child, arrays and parts: one of
// everything the formats write. Its mesh is "rock", which needs a FakeMeshManager. XML writes vector,
// colour and matrix components with six decimals: every value here is exact at six decimals.
Crate* MakeCrate();

// One object written as callers write it: Open, the object's Serialize, Close.
System::TString WriteBinary(CF::IPropContainer& object, CF::SerializeCallback* callback = nullptr);
// The object's element inside a "Scene" root.
System::TString WriteXML(CF::IPropContainer& object, CF::SerializeCallback* callback = nullptr);
// The first object the bytes hold, or null; `swap` sets the stream's swap flag.
CF::IPropContainer* ReadBinary(const System::TString& bytes, bool swap = false);
CF::IPropContainer* ReadXML(const System::TString& text);

// "Name=text" lines for every property of the object, in order: objects compare by their
// text.
std::string ValueTexts(CF::IPropContainer& object);

// Hand-made binary data, in the machine's byte order or, with `otherOrder`, reversed as
// a machine of the other order writes it.
class Bytes
{
public:
    explicit Bytes(bool otherOrder = false) : m_OtherOrder(otherOrder) {}

    Bytes& Word(std::uint32_t word);
    Bytes& Half(std::uint16_t half);
    // Four characters, as the format writes its tags.
    Bytes& Tag(const char* tag);
    Bytes& Text(const System::TString& text);
    Bytes& Raw(const System::TString& bytes);
    // A property record whose size field is computed, unless one is given.
    Bytes& Record(std::uint32_t type, const System::TString& name, const System::TString& value,
                  const char* closing, std::int64_t size = -1);
    // An object header: "OCLA", the name, the class id.
    Bytes& Header(const System::TString& name, std::uint32_t classId);

    const System::TString& Data() const { return m_Data; }

private:
    Bytes& Append(const void* bytes, std::size_t count);

    bool m_OtherOrder;
    System::TString m_Data;
};

// The 4 bytes of an integer, and so on, in the machine's byte order.
System::TString WordBytes(std::uint32_t word);

} // namespace PropTest
