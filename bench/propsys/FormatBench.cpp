// The object formats: 10 000 objects of a class with 20 properties written and read back
// in the binary and the XML format. Counters give bytes and objects per second; the XML
// load also reports the share of its time that TinyXML's own parse takes ("ParserShare":
// our code's share is at most the parser's when it is 0.5 or more).
#include "CF/BinLoader.h"
#include "CF/BinSerializer.h"
#include "CF/ReflectedClass.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "Math/Color.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/MemoryStream.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <chrono>
#include <vector>

namespace Bench
{

// Gives the format benchmarks one reflected object with fields of many kinds. Describe ties each
// accessor pair to a property name, MakeObjects fills instances through the setters, and Write
// passes them one by one to a serializer over a memory block. The read benchmarks load such a
// block back into new instances and destroy these outside the timed part.
class Sample : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Sample, CF::IPropContainer, 0xBE4C0101)
public:
// Getter and setter both use a const reference, even for int and bool, so the member pointers
// handed to Describe have one shape for every type. The name is pasted: SAMPLE_ACCESSORS(int,
// Count) makes GetCount and SetCount over m_Count, so a field must be called m_ plus the property
// name.
#define SAMPLE_ACCESSORS(Type, Name)                                                                         \
    const Type& Get##Name() const                                                                            \
    {                                                                                                        \
        return m_##Name;                                                                                     \
    }                                                                                                        \
    void Set##Name(const Type& value)                                                                        \
    {                                                                                                        \
        m_##Name = value;                                                                                    \
    }
    SAMPLE_ACCESSORS(int, Count)
    SAMPLE_ACCESSORS(int, Level)
    SAMPLE_ACCESSORS(int, Score)
    SAMPLE_ACCESSORS(unsigned, Flags)
    SAMPLE_ACCESSORS(unsigned, Mask)
    SAMPLE_ACCESSORS(float, Speed)
    SAMPLE_ACCESSORS(float, Mass)
    SAMPLE_ACCESSORS(float, Friction)
    SAMPLE_ACCESSORS(bool, Active)
    SAMPLE_ACCESSORS(bool, Visible)
    SAMPLE_ACCESSORS(System::EntityId, Target)
    SAMPLE_ACCESSORS(System::EntityId, Parent)
    SAMPLE_ACCESSORS(Math::Vec2, Offset)
    SAMPLE_ACCESSORS(Math::Vec3, Position)
    SAMPLE_ACCESSORS(Math::Vec3, Velocity)
    SAMPLE_ACCESSORS(Math::Vec3, Scale)
    SAMPLE_ACCESSORS(Math::Color, Tint)
    SAMPLE_ACCESSORS(System::TString, Name)
    SAMPLE_ACCESSORS(System::TString, Group)
    SAMPLE_ACCESSORS(System::TString, Script)
#undef SAMPLE_ACCESSORS

private:
    int m_Count = 0;
    int m_Level = 0;
    int m_Score = 0;
    unsigned m_Flags = 0;
    unsigned m_Mask = 0;
    float m_Speed = 0.0f;
    float m_Mass = 0.0f;
    float m_Friction = 0.0f;
    bool m_Active = false;
    bool m_Visible = false;
    System::EntityId m_Target = 0;
    System::EntityId m_Parent = 0;
    Math::Vec2 m_Offset;
    Math::Vec3 m_Position;
    Math::Vec3 m_Velocity;
    Math::Vec3 m_Scale;
    Math::Color m_Tint;
    System::TString m_Name;
    System::TString m_Group;
    System::TString m_Script;
};

CF_IMPLEMENT_CLASS(Sample, "Sample", 1)

void Sample::Describe(CF::ClassBuilder<Sample>& c)
{
    // The PRT_ tag has to agree with the accessor's type: the unsigned fields use PRT_UInt, the
    // entity ids PRT_EntityId. A new field needs its accessor line, its member and a line here, or
    // it stays unknown to reflection.
    c.Property<CF::PRT_Int>("Count", &Sample::GetCount, &Sample::SetCount);
    c.Property<CF::PRT_Int>("Level", &Sample::GetLevel, &Sample::SetLevel);
    c.Property<CF::PRT_Int>("Score", &Sample::GetScore, &Sample::SetScore);
    c.Property<CF::PRT_UInt>("Flags", &Sample::GetFlags, &Sample::SetFlags);
    c.Property<CF::PRT_UInt>("Mask", &Sample::GetMask, &Sample::SetMask);
    c.Property<CF::PRT_Float>("Speed", &Sample::GetSpeed, &Sample::SetSpeed);
    c.Property<CF::PRT_Float>("Mass", &Sample::GetMass, &Sample::SetMass);
    c.Property<CF::PRT_Float>("Friction", &Sample::GetFriction, &Sample::SetFriction);
    c.Property<CF::PRT_Bool>("Active", &Sample::GetActive, &Sample::SetActive);
    c.Property<CF::PRT_Bool>("Visible", &Sample::GetVisible, &Sample::SetVisible);
    c.Property<CF::PRT_EntityId>("Target", &Sample::GetTarget, &Sample::SetTarget);
    c.Property<CF::PRT_EntityId>("Parent", &Sample::GetParent, &Sample::SetParent);
    c.Property<CF::PRT_Vec2>("Offset", &Sample::GetOffset, &Sample::SetOffset);
    c.Property<CF::PRT_Vec3>("Position", &Sample::GetPosition, &Sample::SetPosition);
    c.Property<CF::PRT_Vec3>("Velocity", &Sample::GetVelocity, &Sample::SetVelocity);
    c.Property<CF::PRT_Vec3>("Scale", &Sample::GetScale, &Sample::SetScale);
    c.Property<CF::PRT_Color>("Tint", &Sample::GetTint, &Sample::SetTint);
    c.Property<CF::PRT_String>("Name", &Sample::GetName, &Sample::SetName);
    c.Property<CF::PRT_String>("Group", &Sample::GetGroup, &Sample::SetGroup);
    c.Property<CF::PRT_String>("Script", &Sample::GetScript, &Sample::SetScript);
}

namespace
{

// Also the count handed to the binary loader and the factor in Report. The fixed output blocks
// must hold this many objects: 64 MiB leaves about 6 710 bytes for each in binary, 128 MiB about
// 13 420 in XML.
constexpr int ObjectCount = 10000;

// Objects whose every property differs from its default, so that all 20 are written.
System::TVector<Sample*> MakeObjects()
{
    // Registration comes before the first Inst. The benchmark library may call a benchmark
    // function several times, so this runs repeatedly within one process.
    Sample::RegClass();
    System::TVector<Sample*> objects;
    for (int i = 0; i < ObjectCount; ++i)
    {
        // Inst hands back a base pointer, hence the cast. The caller owns the objects and ends
        // each with Destruct(true).
        auto* sample = static_cast<Sample*>(Sample::Inst());
        sample->SetCount(i);
        // Cycles through 1 to 7 and so never gives 0: i = 6 gives 7, i = 7 gives 1.
        sample->SetLevel(i % 7 + 1);
        sample->SetScore(-i);
        sample->SetFlags(0xF0u + static_cast<unsigned>(i));
        sample->SetMask(3);
        sample->SetSpeed(0.5f + static_cast<float>(i % 10));
        sample->SetMass(2.25f);
        sample->SetFriction(0.125f);
        sample->SetActive(true);
        sample->SetVisible(true);
        // Shifted by one so that the first object does not get id 0, the member's initial value.
        sample->SetTarget(static_cast<System::EntityId>(i + 1));
        sample->SetParent(7);
        sample->SetOffset(Math::Vec2(1.5f, -2.0f));
        sample->SetPosition(Math::Vec3(static_cast<float>(i), 0.5f, -3.25f));
        sample->SetVelocity(Math::Vec3(0.0f, -9.75f, 1.0f));
        sample->SetScale(Math::Vec3(1.0f, 1.0f, 2.0f));
        sample->SetTint(Math::Color(1.0f, 0.5f, 0.25f, 1.0f));
        // The text runs from "sample 0" to "sample 9999", 8 to 11 characters, so objects differ
        // slightly in written size.
        sample->SetName("sample " + System::TString::FromInt(i));
        sample->SetGroup("crates");
        sample->SetScript("scripts/crate.lua");
        objects.push_back(sample);
    }
    return objects;
}

// Ends loaded objects and empties the list, so that the next Load does not add to pointers already
// destroyed. Lists from MakeObjects have another element type and are ended by loops of their own.
void Destroy(System::TVector<CF::IPropContainer*>& objects)
{
    for (CF::IPropContainer* object : objects)
        object->Destruct(true);
    objects.clear();
}

// Serves both formats, which share the Open, Serialize, Close sequence for an object. The stream
// writes straight into the caller's block, which must already have its full size, since that size
// is the stream's limit. Stream and serializer are new on each call, so output starts at the front
// of the block again.
template <typename Serializer>
std::size_t Write(const System::TVector<Sample*>& objects, std::vector<char>& block)
{
    System::MemoryStream stream(block.data(), block.size(), false);
    Serializer serializer(stream);
    for (Sample* object : objects)
    {
        serializer.Open(object, nullptr);
        object->Serialize(&serializer, nullptr);
        serializer.Close(object);
    }
    // The stream began at 0, so its position is the number of bytes written.
    return static_cast<std::size_t>(stream.Tell());
}

std::vector<char> BinaryFile(const System::TVector<Sample*>& objects)
{
    // Allocated at full size for the stream, then cut to the length Write returns, so that size()
    // is the length of the file.
    std::vector<char> block(64u << 20);
    block.resize(Write<CF::BinSerializer>(objects, block));
    return block;
}

std::vector<char> XMLFile(const System::TVector<Sample*>& objects)
{
    // Write puts nothing around the objects, so the Scene element is added here to enclose them.
    std::vector<char> block(128u << 20);
    const char head[] = "<Scene>\n";
    std::copy(head, head + 8, block.begin());
    // Write starts at the front of the block it is given, so the objects go into a buffer of their
    // own and are then copied in behind the opening tag.
    std::vector<char> body(block.size() - 16);
    const std::size_t length = Write<CF::XMLSerializer>(objects, body);
    std::copy(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length), block.begin() + 8);
    const char tail[] = "</Scene>\n";
    std::copy(tail, tail + 9, block.begin() + 8 + static_cast<std::ptrdiff_t>(length));
    // 8 and 9 are the lengths of the two tags with their line feeds but without the closing null
    // of the arrays. A body of 100 bytes gives a file of 117.
    block.resize(8 + length + 9);
    return block;
}

// Takes the size of one pass and multiplies it by the passes made, so it must be called after the
// loop. Five passes count as 50 000 objects.
void Report(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}

void BM_BinaryWrite(benchmark::State& state)
{
    const System::TVector<Sample*> objects = MakeObjects();
    // Allocated before the loop and reused, so that neither the allocation nor the zeroing of 64
    // MiB is timed.
    std::vector<char> block(64u << 20);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        bytes = Write<CF::BinSerializer>(objects, block);
        benchmark::DoNotOptimize(block.data());
    }
    Report(state, bytes);
    for (Sample* object : objects)
        object->Destruct(true);
}

void BM_BinaryRead(benchmark::State& state)
{
    const System::TVector<Sample*> objects = MakeObjects();
    std::vector<char> file = BinaryFile(objects);
    // The originals only serve to produce the file. They go before the loop, so the loader works
    // without a second set of objects alive.
    for (Sample* object : objects)
        object->Destruct(true);
    System::TVector<CF::IPropContainer*> read;
    for (auto _ : state)
    {
        // A new stream for each pass, so that loading starts at the first byte again.
        System::MemoryStream stream(file.data(), file.size(), false);
        // Write stores no count ahead of the objects, and this call passes the number expected,
        // where the XML load passes 0.
        CF::BinLoader(stream).Load(&read, ObjectCount, CF::LoadingSessionHolder(), false, nullptr);
        state.PauseTiming();
        Destroy(read);
        state.ResumeTiming();
    }
    Report(state, file.size());
}

void BM_XMLWrite(benchmark::State& state)
{
    const System::TVector<Sample*> objects = MakeObjects();
    std::vector<char> block(128u << 20);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        // Measures the objects alone, without the Scene tags, so the byte count is 17 less than
        // the size of the file BM_XMLRead loads.
        bytes = Write<CF::XMLSerializer>(objects, block);
        benchmark::DoNotOptimize(block.data());
    }
    Report(state, bytes);
    for (Sample* object : objects)
        object->Destruct(true);
}

// Keeps two clocks: the library's covers the load alone, while the steady clock times both the
// load and TinyXML's parse, so that one can be divided by the other.
void BM_XMLRead(benchmark::State& state)
{
    const System::TVector<Sample*> objects = MakeObjects();
    std::vector<char> file = XMLFile(objects);
    for (Sample* object : objects)
        object->Destruct(true);
    // TinyXML's own parse, timed aside on the same text.
    std::vector<char> text(file);
    // TinyXML's Parse reads up to a null character. The terminator goes into a copy, so that the
    // loader's stream and the byte count keep the true file size.
    text.push_back('\0');
    using Clock = std::chrono::steady_clock;
    Clock::duration loading{};
    Clock::duration parsing{};
    System::TVector<CF::IPropContainer*> read;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        System::MemoryStream stream(file.data(), file.size(), false);
        CF::XMLLoader(stream).Load(&read, 0, CF::LoadingSessionHolder(), false, nullptr);
        loading += Clock::now() - start;
        // From here to ResumeTiming the work is outside the reported time; the parse below is seen
        // only by the steady clock.
        state.PauseTiming();
        Destroy(read);
        const Clock::time_point parseStart = Clock::now();
        {
            // The inner scope destroys the document before ResumeTiming, which keeps that cost out
            // of the load time as well.
            TiXmlDocument document;
            document.Parse(text.data(), nullptr, TIXML_ENCODING_UNKNOWN);
            parsing += Clock::now() - parseStart; // the document's destruction is not counted
        }
        state.ResumeTiming();
    }
    Report(state, file.size());
    // Both sums cover the same passes, so no division by the pass count is needed: 24 ms of
    // parsing against 40 ms of loading gives 0.6.
    state.counters["ParserShare"] =
        std::chrono::duration<double>(parsing).count() / std::chrono::duration<double>(loading).count();
}

} // namespace

BENCHMARK(BM_BinaryWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XMLWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XMLRead)->Unit(benchmark::kMillisecond);

} // namespace Bench
