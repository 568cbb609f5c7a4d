// Reflected objects of a class with 20 properties over two levels (ten each, one of them
// an embedded part): creation, copying and destruction of 100 000 objects, and property
// look-up by name and by path. Counters are objects or look-ups per second.
#include "CF/ReflectedClass.h"
#include "Math/Color.h"
#include "Math/Vec3.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "TestSupport/LogCapture.h"

#include <benchmark/benchmark.h>

namespace Bench
{

// Supplies the reflected classes for the object and look-up benchmarks. Piece derives from Body,
// and Body holds a Part by value, so one Piece covers inherited properties, its own and a nested
// one. The object benchmarks create, clone and destroy Pieces in bulk through base pointers,
// pausing the clock round the steps they don't measure. The look-up benchmarks query a single
// Piece by name or by the path "Part.Level". Registration has to come before the first Piece is
// created.
class Part : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Part, CF::IPropContainer, 0xBE4C0001)
public:
    const int& GetLevel() const { return m_Level; }
    void SetLevel(const int& level) { m_Level = level; }

private:
    int m_Level = 0;
};

// The base level, with ten of the twenty properties. Its data is private, so Piece reaches it only
// through these accessors or reflection.
class Body : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Body, CF::IPropContainer, 0xBE4C0002)
public:
// A plain member behind each property.
#define BENCH_ACCESSORS(Type, Name, Member)                                                                  \
    const Type& Get##Name() const                                                                            \
    {                                                                                                        \
        return Member;                                                                                       \
    }                                                                                                        \
    void Set##Name(const Type& value)                                                                        \
    {                                                                                                        \
        Member = value;                                                                                      \
    }
    // The third argument is the storage itself, not a name to paste, so several properties can
    // share an array: A1 reads and writes m_Ints[1].
    BENCH_ACCESSORS(int, A0, m_Ints[0])
    BENCH_ACCESSORS(int, A1, m_Ints[1])
    BENCH_ACCESSORS(int, A2, m_Ints[2])
    BENCH_ACCESSORS(float, A3, m_Floats[0])
    BENCH_ACCESSORS(float, A4, m_Floats[1])
    BENCH_ACCESSORS(bool, A5, m_Flag)
    BENCH_ACCESSORS(Math::Vec3, A6, m_Position)
    BENCH_ACCESSORS(Math::Color, A7, m_Color)
    BENCH_ACCESSORS(System::TString, A8, m_Name)
    const Part& GetA9() const
    {
        return m_Part;
    }
    void SetA9(const Part& part)
    {
        // Copies the values into the embedded part, which stays the same object inside this Body.
        m_Part.CopyFrom(part);
    }

private:
    int m_Ints[3] = {};
    float m_Floats[2] = {};
    bool m_Flag = false;
    Math::Vec3 m_Position;
    Math::Color m_Color;
    System::TString m_Name;
    Part m_Part;
};

// Adds the second ten properties. Its m_Ints and m_Floats are separate from Body's private arrays
// of the same names, so B0 and A0 do not share storage.
class Piece : public Body
{
    CF_DECLARE_CLASS(Piece, Body, 0xBE4C0003)
public:
    BENCH_ACCESSORS(int, B0, m_Ints[0])
    BENCH_ACCESSORS(int, B1, m_Ints[1])
    BENCH_ACCESSORS(unsigned, B2, m_Flags)
    BENCH_ACCESSORS(float, B3, m_Floats[0])
    BENCH_ACCESSORS(float, B4, m_Floats[1])
    BENCH_ACCESSORS(float, B5, m_Floats[2])
    BENCH_ACCESSORS(Math::Vec3, B6, m_Velocity)
    BENCH_ACCESSORS(Math::Vec3, B7, m_Scale)
    BENCH_ACCESSORS(System::TString, B8, m_Label)
    BENCH_ACCESSORS(bool, B9, m_Visible)
#undef BENCH_ACCESSORS

private:
    int m_Ints[2] = {};
    unsigned m_Flags = 0;
    float m_Floats[3] = {};
    Math::Vec3 m_Velocity;
    Math::Vec3 m_Scale;
    System::TString m_Label;
    bool m_Visible = false;
};

CF_IMPLEMENT_CLASS(Part, "Part", 1)

void Part::Describe(CF::ClassBuilder<Part>& c)
{
    // The last argument is the property's registered default, kept apart from the member's own
    // initialiser, which is 0.
    c.Property<CF::PRT_Int>("Level", &Part::GetLevel, &Part::SetLevel, 2);
}

CF_IMPLEMENT_CLASS(Body, "Body", 1)

void Body::Describe(CF::ClassBuilder<Body>& c)
{
    // Here the neutral accessor names get their property names: A0 is found as "Health".
    // Properties such as Team and Position are registered without an explicit default.
    c.Property<CF::PRT_Int>("Health", &Body::GetA0, &Body::SetA0, 100);
    c.Property<CF::PRT_Int>("Armor", &Body::GetA1, &Body::SetA1, 5);
    c.Property<CF::PRT_Int>("Team", &Body::GetA2, &Body::SetA2);
    c.Property<CF::PRT_Float>("Mass", &Body::GetA3, &Body::SetA3, 1.0f);
    c.Property<CF::PRT_Float>("Friction", &Body::GetA4, &Body::SetA4, 0.5f);
    c.Property<CF::PRT_Bool>("Static", &Body::GetA5, &Body::SetA5);
    c.Property<CF::PRT_Vec3>("Position", &Body::GetA6, &Body::SetA6);
    c.Property<CF::PRT_Color>("Color", &Body::GetA7, &Body::SetA7, Math::Color(1, 1, 1, 1));
    c.Property<CF::PRT_String>("Name", &Body::GetA8, &Body::SetA8, "body");
    // Registered as a container, which is what lets the path "Part.Level" go on from this property
    // to one inside it.
    c.Property<CF::PRT_PropContainer>("Part", &Body::GetA9, &Body::SetA9);
}

CF_IMPLEMENT_CLASS(Piece, "Piece", 1)

void Piece::Describe(CF::ClassBuilder<Piece>& c)
{
    // Only Piece's own ten are listed; the other ten come from Body, named as the base in
    // CF_DECLARE_CLASS.
    c.Property<CF::PRT_Int>("Score", &Piece::GetB0, &Piece::SetB0, 10);
    c.Property<CF::PRT_Int>("Lives", &Piece::GetB1, &Piece::SetB1, 3);
    c.Property<CF::PRT_UInt>("Flags", &Piece::GetB2, &Piece::SetB2);
    c.Property<CF::PRT_Float>("Speed", &Piece::GetB3, &Piece::SetB3, 2.0f);
    c.Property<CF::PRT_Float>("Bounce", &Piece::GetB4, &Piece::SetB4);
    c.Property<CF::PRT_Float>("Drag", &Piece::GetB5, &Piece::SetB5, 0.1f);
    c.Property<CF::PRT_Vec3>("Velocity", &Piece::GetB6, &Piece::SetB6);
    c.Property<CF::PRT_Vec3>("Scale", &Piece::GetB7, &Piece::SetB7, Math::Vec3(1, 1, 1));
    c.Property<CF::PRT_String>("Label", &Piece::GetB8, &Piece::SetB8, "piece");
    c.Property<CF::PRT_Bool>("Visible", &Piece::GetB9, &Piece::SetB9, true);
}

} // namespace Bench

namespace
{

// Sizes the lists and scales the rates, so changing it keeps the objects-per-second counters
// right.
constexpr int ObjectCount = 100000;

// Registration logs a line per class: keep it out of the benchmark's output.
void RegisterQuietly()
{
    // The capture lasts until the function returns, so it covers the registration and nothing of
    // the benchmark that follows.
    TestSupport::LogCapture quiet;
    Bench::Piece::RegClass();
}

// Returns owning pointers: whoever calls this must pass the list to DestroyAll.
System::TVector<CF::IPropContainer*> CreateAll()
{
    System::TVector<CF::IPropContainer*> objects;
    // Reserved in one step, so that regrowing the list does not blur the cost of creating objects.
    objects.reserve(ObjectCount);
    for (int i = 0; i < ObjectCount; ++i)
        objects.push_back(Bench::Piece::Inst());
    return objects;
}

void DestroyAll(System::TVector<CF::IPropContainer*>& objects)
{
    for (CF::IPropContainer* object : objects)
        object->Destruct(true);
    // Emptied so that a list kept across passes, such as copies, can be filled again without
    // holding destroyed objects.
    objects.clear();
}

void BM_CreateObjects(benchmark::State& state)
{
    RegisterQuietly();
    for (auto _ : state)
    {
        System::TVector<CF::IPropContainer*> objects = CreateAll();
        // Destruction is left out of the time. The emptied list itself goes out of scope only
        // after timing resumes.
        state.PauseTiming();
        DestroyAll(objects);
        state.ResumeTiming();
    }
    // kIsRate divides the total by the measured time: 20 passes of 100 000 objects in 0.5 s give 4
    // 000 000 per second.
    state.counters["objects/s"] =
        benchmark::Counter(double(state.iterations()) * ObjectCount, benchmark::Counter::kIsRate);
}

void BM_CopyObjects(benchmark::State& state)
{
    RegisterQuietly();
    // Made once before the loop and cloned again on each pass, so the time covers cloning but not
    // the creation of the sources.
    System::TVector<CF::IPropContainer*> originals = CreateAll();
    System::TVector<CF::IPropContainer*> copies;
    copies.reserve(ObjectCount);
    for (auto _ : state)
    {
        for (CF::IPropContainer* original : originals)
            copies.push_back(CF::CloneObject(*original));
        state.PauseTiming();
        DestroyAll(copies);
        state.ResumeTiming();
    }
    DestroyAll(originals);
    state.counters["objects/s"] =
        benchmark::Counter(double(state.iterations()) * ObjectCount, benchmark::Counter::kIsRate);
}

void BM_DestroyObjects(benchmark::State& state)
{
    RegisterQuietly();
    for (auto _ : state)
    {
        // The reverse of BM_CreateObjects: here creation is hidden from the clock and DestroyAll
        // is timed.
        state.PauseTiming();
        System::TVector<CF::IPropContainer*> objects = CreateAll();
        state.ResumeTiming();
        DestroyAll(objects);
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(state.iterations()) * ObjectCount, benchmark::Counter::kIsRate);
}

// Times the full life cycle with no pauses. Up to 200 000 objects are alive at once, yet the
// counter counts originals only, so one unit is an object together with its copy.
void BM_CreateCopyDestroy(benchmark::State& state)
{
    RegisterQuietly();
    System::TVector<CF::IPropContainer*> copies;
    copies.reserve(ObjectCount);
    for (auto _ : state)
    {
        System::TVector<CF::IPropContainer*> objects = CreateAll();
        for (CF::IPropContainer* object : objects)
            copies.push_back(CF::CloneObject(*object));
        // The originals go first, so a clone must not depend on its source still being there.
        DestroyAll(objects);
        DestroyAll(copies);
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(state.iterations()) * ObjectCount, benchmark::Counter::kIsRate);
}

// Names of both levels, so that half the look-ups pass the derived level first.
const char* const Names[] = {"Health", "armor", "TEAM",     "Mass",  "Friction", "Static", "Position",
                             "Color",  "Name",  "Part",     "Score", "Lives",    "Flags",  "Speed",
                             "Bounce", "Drag",  "Velocity", "Scale", "Label",    "Visible"};

void BM_FindPropertyByName(benchmark::State& state)
{
    RegisterQuietly();
    CF::IPropContainer* object = Bench::Piece::Inst();
    // Converted to TString before the loop, so that building the strings is not part of the
    // look-up time.
    const System::TString names[] = {Names[0],  Names[1],  Names[2],  Names[3],  Names[4],
                                     Names[5],  Names[6],  Names[7],  Names[8],  Names[9],
                                     Names[10], Names[11], Names[12], Names[13], Names[14],
                                     Names[15], Names[16], Names[17], Names[18], Names[19]};
    std::size_t next = 0;
    for (auto _ : state)
    {
        CF::PropertyHandle handle = object->FindProperty(names[next]);
        // Keeps the compiler from dropping a look-up whose result is otherwise unused.
        benchmark::DoNotOptimize(handle.Get());
        // Steps through the names in turn and wraps from 19 to 0. The 20 has to match the length
        // of the array.
        next = (next + 1) % 20;
    }
    object->Destruct(true);
    state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FindPropertyByPath(benchmark::State& state)
{
    RegisterQuietly();
    CF::IPropContainer* object = Bench::Piece::Inst();
    // Two steps: "Part" is found on the Piece, where it is inherited from Body, then "Level" on
    // the embedded Part.
    const System::TString path = "Part.Level";
    for (auto _ : state)
    {
        CF::PropertyHandle handle = object->FindProperty(path);
        benchmark::DoNotOptimize(handle.Get());
    }
    object->Destruct(true);
    state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// The first four handle 100 000 objects per pass and report in milliseconds; the look-ups do one
// per pass and keep the library's default of nanoseconds.
BENCHMARK(BM_CreateObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateCopyDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPropertyByName);
BENCHMARK(BM_FindPropertyByPath);
