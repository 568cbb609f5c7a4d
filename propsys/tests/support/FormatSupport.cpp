/*
 * Shared helpers for the format tests. They register the classes, describe the small test classes
 * and build a well-filled Crate; they also write and read objects through in-memory streams, and
 * Bytes puts together binary data by hand. Registration has to come before an object is created or
 * read. The objects returned by MakeCrate, ReadBinary and ReadXML are the caller's to destroy.
 */
#include "FormatSupport.h"

#include "StringStream.h"

#include "CF/BinLoader.h"
#include "CF/BinSerializer.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "System/MemoryStream.h"

#include <algorithm>

namespace PropTest
{

// Fixtures call this before each test, so it runs many times in one process and every registration
// must stand being repeated. The array classes are needed because arrays are stored as nested
// objects with a class of their own.
void RegisterFormatClasses()
{
    RegisterTestClasses();
    CF::ArrayOfBools::RegClass();
    CF::ArrayOfInts::RegClass();
    CF::ArrayOfEnums::RegClass();
    CF::ArrayOfUInts::RegClass();
    CF::ArrayOfFloats::RegClass();
    CF::ArrayOfClassIds::RegClass();
    CF::ArrayOfEntityIds::RegClass();
    CF::ArrayOfColors::RegClass();
    CF::ArrayOfVec2s::RegClass();
    CF::ArrayOfVec3s::RegClass();
    CF::ArrayOfVec4s::RegClass();
    CF::ArrayOfMat3s::RegClass();
    CF::ArrayOfMat4s::RegClass();
    CF::ArrayOfStrings::RegClass();
    CF::ArrayOfPropContainerPtrs::RegClass();
    Dot::RegClass();
    Hill::RegClass();
    Crate::RegClass();
    Anchor::RegClass();
}

CF_IMPLEMENT_CLASS(Dot, "Dot", 1)

void Dot::Describe(CF::ClassBuilder<Dot>& c)
{
    c.Property<CF::PRT_Int>("A", &Dot::GetA, &Dot::SetA);
}

CF_IMPLEMENT_CLASS(Hill, "Hill", 1)

void Hill::Describe(CF::ClassBuilder<Hill>& c)
{
    // An array is described as an embedded object, so its elements are reached by paths such as
    // P[0].
    c.Property<CF::PRT_PropContainer>("P", &Hill::GetP, &Hill::SetP);
}

CF_IMPLEMENT_CLASS(Crate, "Crate", 1)

void Crate::Describe(CF::ClassBuilder<Crate>& c)
{
    c.Property<CF::PRT_Mat3>("Orientation", &Crate::GetOrientation, &Crate::SetOrientation);
    c.Property<CF::PRT_PropContainer>("Switches", &Crate::GetSwitches, &Crate::SetSwitches);
    c.Property<CF::PRT_PropContainer>("Points", &Crate::GetPoints, &Crate::SetPoints);
    c.Property<CF::PRT_PropContainer>("Labels", &Crate::GetLabels, &Crate::SetLabels);
    c.Property<CF::PRT_PropContainer>("Parts", &Crate::GetParts, &Crate::SetParts);
}

CF_IMPLEMENT_CLASS(Anchor, "Anchor", 1)

void Anchor::Describe(CF::ClassBuilder<Anchor>& c)
{
    c.Property<CF::PRT_Int>("Size", &Anchor::GetSize, &Anchor::SetSize);
}

// Counts its calls and keeps the loader's answer in HadParent, so a test can tell a missing Parent
// from one that was read.
void Anchor::SerializeIn(CF::ILoader* loader)
{
    ++SerializeInCalls;
    HadParent = loader->SerializeInCustom("Parent", &Parent, CF::PRT_EntityId);
}

void Anchor::FinalizeDeserialization(System::IDataStream& stream, int size)
{
    // Recorded even when the size is 0, so tests can see that the call came although there was
    // nothing to read.
    CustomDataSizes.push_back(size);
    if (size > 0)
    {
        // Sized first, since the read goes straight into the buffer. Taking exactly size bytes
        // leaves the stream just behind the custom data.
        CustomData.resize(static_cast<std::size_t>(size));
        stream.Read(CustomData.data(), CustomData.size());
    }
}

// Fills a Crate with values that are easy to get wrong. The fractions are sums of powers of two,
// exact as floats, so values can be compared for equality after a round trip.
Crate* MakeCrate()
{
    auto* crate = static_cast<Crate*>(Crate::Inst());
    crate->SetActive(false);
    crate->SetCount(-9);
    crate->SetMode(Mode_Fly);
    // The top bit is set: a format that went through a signed number without converting back would
    // give -16.
    crate->SetFlags(0xFFFFFFF0u);
    crate->SetSpeed(0.375f);
    crate->SetKind(Widget::StaticClassId);
    crate->SetTarget(42);
    crate->SetTint(Math::Color(0.5f, 0.25f, 0.125f, 1.0f));
    crate->SetOffset(Math::Vec2(1.5f, -2.0f));
    crate->SetPosition(Math::Vec3(0.5f, -0.75f, 8.0f));
    crate->SetPlane(Math::Vec4(1.0f, 2.0f, 3.0f, 0.5f));
    Math::Mat4 transform;
    // The cells set have no equal counterpart across the diagonal, so swapping rows and columns
    // would show.
    transform(0, 1) = 0.25f;
    transform(2, 0) = -3.0f;
    transform(3, 0) = 5.0f;
    transform(3, 2) = 0.125f;
    crate->SetTransform(transform);
    crate->SetName("a <crate> & \"its\" 'name'");
    crate->SetProp_String("Mesh", "rock");
    crate->SetProp_Int("Settings.Volume", 11);
    auto* child = static_cast<Widget*>(Widget::Inst());
    child->SetLabel("kid");
    child->SetSpeed(2.5f);
    crate->SetChild(child);

    Math::Mat3 orientation;
    orientation(0, 1) = 0.5f;
    orientation(2, 2) = -1.0f;
    crate->SetOrientation(orientation);
    // SetElement takes the address of the value, and a bool element is passed as an unsigned char.
    const unsigned char on = 1;
    const unsigned char off = 0;
    crate->Switches().Resize(3);
    crate->Switches().SetElement(0, &on);
    crate->Switches().SetElement(1, &off);
    crate->Switches().SetElement(2, &on);
    crate->Points().Resize(2);
    crate->Points().SetElementString(0, "(1,2,3)");
    crate->Points().SetElementString(1, "(0.5,0,-1.25)");
    crate->Labels().Resize(2);
    crate->Labels().SetElementString(0, "first");
    crate->Labels().SetElementString(1, "second <one>");
    auto* part = static_cast<Dot*>(Dot::Inst());
    part->SetA(6);
    // Element 1 is left as Resize made it, between two objects of different classes. Here the
    // object pointer itself is passed, not its address.
    crate->Parts().Resize(3);
    crate->Parts().SetElement(0, part);
    crate->Parts().SetElement(2, Settings::Inst());
    return crate;
}

// Open, Serialize and Close belong together, in this order and on the same object. The text is
// taken after Close so that the end of the object is in it.
System::TString WriteBinary(CF::IPropContainer& object, CF::SerializeCallback* callback)
{
    CF::StringStream stream(1u << 26);
    CF::BinSerializer serializer(stream);
    serializer.Open(&object, callback);
    object.Serialize(&serializer, callback);
    serializer.Close(&object);
    return stream.Text();
}

System::TString WriteXML(CF::IPropContainer& object, CF::SerializeCallback* callback)
{
    CF::StringStream stream(1u << 26);
    // The serializer writes only the Class element, so the root is added around it by hand. The
    // lengths 8 and 9 count the line break but not the terminating zero.
    stream.Write("<Scene>\n", 8);
    CF::XMLSerializer serializer(stream);
    serializer.Open(&object, callback);
    object.Serialize(&serializer, callback);
    serializer.Close(&object);
    stream.Write("</Scene>\n", 9);
    return stream.Text();
}

// Gives null when no object could be read: the result of Load is dropped and the pointer starts as
// null. Pass swap for data built in the other byte order.
CF::IPropContainer* ReadBinary(const System::TString& bytes, bool swap)
{
    System::TString copy = bytes;
    System::MemoryStream stream(copy.data(), copy.size(), swap);
    CF::BinLoader loader(stream);
    CF::IPropContainer* object = nullptr;
    loader.Load(&object, CF::LoadingSessionHolder(), false);
    return object;
}

CF::IPropContainer* ReadXML(const System::TString& text)
{
    System::TString copy = text;
    System::MemoryStream stream(copy.data(), copy.size(), false);
    CF::XMLLoader loader(stream);
    CF::IPropContainer* object = nullptr;
    loader.Load(&object, CF::LoadingSessionHolder(), false);
    return object;
}

// One "Name=value" line for each property, in a fixed order, so two objects can be compared by
// comparing strings.
std::string ValueTexts(CF::IPropContainer& object)
{
    std::string texts;
    // Held in a local, since a temporary would be gone before the loop starts.
    CF::PropertyList properties = object.GetOrderedProperties();
    for (CF::IPropertyDesc* property : properties->Properties)
    {
        System::TString text;
        property->GetValueString(text);
        texts += System::TString(property->GetName()) + "=" + text + "\n";
    }
    return texts;
}

// Reverses the field as one unit in the other byte order, so it must be called once for each
// number. On a little-endian machine 0x01020304 gives 04 03 02 01, or 01 02 03 04 when reversed.
Bytes& Bytes::Append(const void* bytes, std::size_t count)
{
    System::TString field(static_cast<const char*>(bytes), count);
    if (m_OtherOrder)
        std::reverse(field.begin(), field.end());
    m_Data += field;
    return *this;
}

Bytes& Bytes::Word(std::uint32_t word)
{
    return Append(&word, sizeof(word));
}

Bytes& Bytes::Half(std::uint16_t half)
{
    return Append(&half, sizeof(half));
}

// Needs at least four characters. In the other order "OCLA" is stored as "ALCO".
Bytes& Bytes::Tag(const char* tag)
{
    // A tag is a 32-bit number whose first byte, in the writer's order, is its first letter.
    return Append(tag, 4);
}

Bytes& Bytes::Text(const System::TString& text)
{
    // The length is a 16-bit number, so the text must stay below 65536 bytes. Only the length
    // follows the byte order; the characters are added as they are.
    Half(static_cast<std::uint16_t>(text.size()));
    m_Data += text;
    return *this;
}

Bytes& Bytes::Raw(const System::TString& bytes)
{
    m_Data += bytes;
    return *this;
}

Bytes& Bytes::Record(std::uint32_t type, const System::TString& name, const System::TString& value,
                     const char* closing, std::int64_t size)
{
    Word(type);
    // A size of 0 or more is written as given, which lets a test state a wrong one. Otherwise it
    // is computed: for "Speed" with a 4-byte value, 4 + 2 + 5 + 4 + 4 = 19 of the record's 23
    // bytes, one of the two leading words being left out.
    Word(static_cast<std::uint32_t>(size >= 0 ? size : 4 + 2 + name.size() + value.size() + 4));
    Text(name);
    // Added unchanged, so the caller must supply the value in the byte order of the rest.
    m_Data += value;
    return Tag(closing);
}

Bytes& Bytes::Header(const System::TString& name, std::uint32_t classId)
{
    Tag("OCLA");
    Text(name);
    return Word(classId);
}

// Gives the bytes in the machine's own order, whatever order a Bytes object is using.
System::TString WordBytes(std::uint32_t word)
{
    return System::TString(reinterpret_cast<const char*>(&word), sizeof(word));
}

} // namespace PropTest
