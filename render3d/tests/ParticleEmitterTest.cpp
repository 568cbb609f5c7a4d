/*
 * Checks a particle emitter from its effect properties to the particles in its ring. The first
 * half covers what is derived from the properties: palette, emission time, capacity, tiles and
 * material, with the hooks that have to be called after an edit. The second half steps Update in
 * milliseconds and predicts its particles by reseeding random generator 0 and repeating the draws
 * in the same order. That generator is global state, so the emitter must finish its step before a
 * replay begins. The last test feeds in out-of-range effect data and expects finite, bounded
 * results.
 */
#include "New3D/DXParticleEmitter.h"
#include "New3D/MaterialManager.h"
#include "System/EnumsManager.h"
#include "System/Random.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using New3D::DXParticleEmitter;
using New3D::ParticleEmitterProperties;

namespace
{

const Math::Color kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1);

void ExpectColor(const Math::Color& got, const Math::Color& expected)
{
    EXPECT_FLOAT_EQ(got.r, expected.r);
    EXPECT_FLOAT_EQ(got.g, expected.g);
    EXPECT_FLOAT_EQ(got.b, expected.b);
    EXPECT_FLOAT_EQ(got.a, expected.a);
}

ParticleEmitterProperties Properties(std::uint32_t maxParticles = 8)
{
    ParticleEmitterProperties properties;
    properties.maxParticles = maxParticles;
    properties.materialName = "spark";
    return properties;
}

} // namespace

// Uses no fixture and makes no registration call: the enumerations have to be in the registry
// before the test body starts.
TEST(ParticleEnumerations, AreRegisteredWhenTheLibraryIsLoaded)
{
    struct
    {
        std::uint32_t id;
        const char* name;
        std::vector<std::pair<const char*, int>> values;
    } const enums[] = {
        {0xC7BD2654, "ParticleCoordinateSystem", {{"PCS_Relative", 0}, {"PCS_Absolute", 1}}},
        {0x28AD107E, "ParticleDirection", {{"PD_NormalizedVelocity", 0}, {"PD_Velocity", 1}}},
        {0x41064125, "ParticleOrientation", {{"PO_ScreenAligned", 0}, {"PO_Up", 1}, {"PO_Right", 2}}},
        {0x79CC5059, "ParticleTurnTo", {{"PTT_Screen", 0}, {"PTT_Point", 1}}},
    };
    const System::EnumsManager& registry = System::EnumsManager::Inst();
    for (const auto& e : enums)
    {
        const System::EnumDesc* desc = registry.GetEnum(e.id);
        // Stops the test on a missing enumeration, since the lines below dereference the
        // description.
        ASSERT_NE(desc, nullptr) << e.name;
        EXPECT_EQ(desc->GetName(), e.name);
        // The loop below only looks up expected entries; comparing the counts also catches an
        // extra one.
        EXPECT_EQ(desc->GetEntries().size(), e.values.size());
        for (const auto& [entry, value] : e.values)
        {
            // Starts at -1, which no entry uses, so a failed lookup can't pass for the value 0.
            int found = -1;
            EXPECT_TRUE(registry.FindValue(e.id, entry, found)) << entry;
            EXPECT_EQ(found, value) << entry;
        }
    }
}

namespace
{

class ParticleEmitterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // rig that didn't open.
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
    }

    // Declared first, so the capture already runs while the folder and the rig are constructed,
    // and it still runs while they are destroyed.
    TestSupport::LogCapture m_Log;
    RenderTest::DataFolder m_Data;
    RenderTest::RenderRig m_Rig;
};

struct PaletteCase
{
    const char* name;
    std::vector<Math::ColorKey> keys;
    std::uint32_t size;
    std::vector<Math::Color> entries;
};

// Found by the test framework through argument-dependent lookup; a failing case is then printed by
// its name instead of as raw bytes.
void PrintTo(const PaletteCase& c, std::ostream* out)
{
    *out << c.name;
}

// In KeysInsideTheLife the four samples fall at 0.125, 0.375, 0.625 and 0.875. The first two lie
// before the red key, 0.625 is halfway between 0.5 and 0.75 and mixes both colours equally, and
// the last lies past the blue key.
const PaletteCase kPaletteCases[] = {
    // Entries sample the keys at (k + 0.5) / size.
    {"TwoKeysTwoEntries", {{kRed, 0.0f}, {kBlue, 1.0f}}, 2, {{0.75f, 0, 0.25f, 1}, {0.25f, 0, 0.75f, 1}}},
    {"OneKey",
     {{Math::Color(0.2f, 0.4f, 0.6f, 0.8f), 0.5f}},
     3,
     std::vector<Math::Color>(3, {0.2f, 0.4f, 0.6f, 0.8f})},
    // Before the first key its colour, after the last key the last colour.
    {"KeysInsideTheLife", {{kRed, 0.5f}, {kBlue, 0.75f}}, 4, {kRed, kRed, {0.5f, 0, 0.5f, 1}, kBlue}},
    {"ThreeKeys",
     {{kRed, 0.0f}, {Math::Color(0, 1, 0, 1), 0.5f}, {kBlue, 1.0f}},
     4,
     {{0.75f, 0.25f, 0, 1}, {0.25f, 0.75f, 0, 1}, {0, 0.75f, 0.25f, 1}, {0, 0.25f, 0.75f, 1}}},
    // Effect data without keys or entries gives one white entry.
    {"NoKeys", {}, 4, {kWhite}},
    {"NoEntries", {{kRed, 0.0f}}, 0, {kWhite}},
};

class PaletteTest : public ParticleEmitterTest, public testing::WithParamInterface<PaletteCase>
{
};

} // namespace

TEST_P(PaletteTest, SamplesTheColourKeys)
{
    const PaletteCase& c = GetParam();
    ParticleEmitterProperties properties = Properties();
    properties.colorScale.assign(c.keys.begin(), c.keys.end());
    properties.paletteSize = c.size;
    DXParticleEmitter emitter(nullptr, nullptr, properties);
    // Divides by the number of entries expected, not the size asked for, because the cases without
    // keys or entries shrink to one. Adding 0.5 aims at the middle of an entry, away from the
    // borders where rounding could pick a neighbour.
    const float entries = static_cast<float>(c.entries.size());
    for (std::size_t k = 0; k < c.entries.size(); ++k)
        ExpectColor(emitter.GetColor((static_cast<float>(k) + 0.5f) / entries), c.entries[k]);
    // Outside [0, 1) the first and the last entries.
    ExpectColor(emitter.GetColor(-0.5f), c.entries.front());
    ExpectColor(emitter.GetColor(1.0f), c.entries.back());
    ExpectColor(emitter.GetColor(7.0f), c.entries.back());
    // NaN fails every ordered comparison, so a plain range check can let it through to an index;
    // it has to end at the first entry.
    ExpectColor(emitter.GetColor(std::numeric_limits<float>::quiet_NaN()), c.entries.front());
}

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Keys, PaletteTest, testing::ValuesIn(kPaletteCases),
                         [](const testing::TestParamInfo<PaletteCase>& info)
                         { return std::string(info.param.name); });

TEST_F(ParticleEmitterTest, PaletteEditsTakeEffectThroughTheirHooks)
{
    DXParticleEmitter emitter(nullptr, nullptr, Properties());
    ExpectColor(emitter.GetColor(0.5f), kWhite);
    emitter.GetPropertiesPtr()->colorScale = {{kRed, 0.0f}};
    // Still white: editing the properties alone doesn't rebuild the palette.
    ExpectColor(emitter.GetColor(0.5f), kWhite);
    emitter.ColorScaleModified();
    ExpectColor(emitter.GetColor(0.5f), kRed);
    emitter.GetPropertiesPtr()->colorScale.push_back({kBlue, 1.0f});
    emitter.GetPropertiesPtr()->paletteSize = 2;
    // Only the size hook is called although a key was added as well, so this hook must resample
    // the current keys. With two entries, 0.9 falls into the second, sampled at 0.75.
    emitter.PaletteSizeModified();
    ExpectColor(emitter.GetColor(0.9f), Math::Color(0.25f, 0, 0.75f, 1));
}

// Zero, negative and NaN times are all stored back as -1. Whether the emitter starts active
// depends on isEmitting alone, as the pairs with equal times show.
TEST_F(ParticleEmitterTest, ANonPositiveEmissionTimeMeansWithoutEnd)
{
    struct
    {
        float emissionTime;
        bool isEmitting;
        float readBack;
        bool active;
    } const cases[] = {
        {0.0f, true, -1.0f, true},   {-5.0f, true, -1.0f, true},
        {2.0f, true, 2.0f, true},    {2.0f, false, 2.0f, false},
        {0.0f, false, -1.0f, false}, {std::numeric_limits<float>::quiet_NaN(), true, -1.0f, true}};
    for (const auto& c : cases)
    {
        ParticleEmitterProperties properties = Properties();
        properties.emissionTime = c.emissionTime;
        properties.isEmitting = c.isEmitting;
        DXParticleEmitter emitter(nullptr, nullptr, properties);
        EXPECT_EQ(emitter.GetProperties().emissionTime, c.readBack) << c.emissionTime;
        EXPECT_EQ(emitter.IsActive(), c.active) << c.emissionTime << ", emitting " << c.isEmitting;
    }

    DXParticleEmitter emitter(nullptr, nullptr, Properties());
    emitter.GetPropertiesPtr()->isEmitting = false;
    emitter.IsEmittingModified();
    EXPECT_FALSE(emitter.IsActive());
    // isEmitting changes here without its own hook; EmissionTimeModified must pick it up too, and
    // must also write the -1 back into the properties.
    emitter.GetPropertiesPtr()->isEmitting = true;
    emitter.GetPropertiesPtr()->emissionTime = 0.0f;
    emitter.EmissionTimeModified();
    EXPECT_TRUE(emitter.IsActive());
    EXPECT_EQ(emitter.GetProperties().emissionTime, -1.0f);
}

TEST_F(ParticleEmitterTest, ANewCapacityDropsEveryParticle)
{
    DXParticleEmitter emitter(nullptr, nullptr, Properties(4));
    System::CircularBuffer<DXParticleEmitter::Particle>& ring = emitter.GetParticlesBuffer();
    EXPECT_EQ(ring.GetCapacity(), 4u);
    EXPECT_TRUE(ring.IsEmpty());
    for (int k = 0; k < 6; ++k)
        ring.PushBack()->age = 0.1f * k;
    // Six pushes into four places overwrite the two oldest, so the front is the third particle,
    // with age 0.2.
    EXPECT_EQ(ring.GetSize(), 4u);
    EXPECT_FLOAT_EQ(ring.Front().age, 0.2f);

    emitter.GetPropertiesPtr()->maxParticles = 4; // even the same capacity
    emitter.MaxParticlesModified();
    EXPECT_TRUE(ring.IsEmpty());
    ring.PushBack();
    emitter.GetPropertiesPtr()->maxParticles = 0;
    emitter.MaxParticlesModified();
    // With no capacity PushBack returns null, so whoever pushes has to check the result before
    // writing to it.
    EXPECT_EQ(ring.PushBack(), nullptr);
    EXPECT_TRUE(ring.IsEmpty());

    emitter.GetPropertiesPtr()->maxParticles = 3;
    // Reset also applies a changed maxParticles, without a call of the capacity hook.
    emitter.Reset();
    EXPECT_EQ(ring.GetCapacity(), 3u);
}

// Both counts come from data, so they are capped before memory is reserved for them: 65536
// particles and 4096 palette entries, each with a warning that names the count asked for and the
// count kept.
TEST_F(ParticleEmitterTest, CountsFromEffectDataAreBounded)
{
    ParticleEmitterProperties properties = Properties(0xFFFFFFFF);
    properties.paletteSize = 0x7FFFFFFF;
    properties.colorScale = {{kRed, 0.0f}};
    DXParticleEmitter emitter(nullptr, nullptr, properties);
    EXPECT_EQ(emitter.GetParticlesBuffer().GetCapacity(), 65536u);
    EXPECT_TRUE(
        m_Log.Contains("WARNING> A particle emitter asks for 4294967295 particles, it keeps 65536\n"));
    EXPECT_TRUE(
        m_Log.Contains("WARNING> A particle emitter asks for 2147483647 palette entries, it keeps 4096\n"));
    ExpectColor(emitter.GetColor(0.99f), kRed);
}

// Each component is raised to 1 on its own, and NaN counts as 1 too. Fractions above 1 stay as
// they are, such as 1.5.
TEST_F(ParticleEmitterTest, TilesBelowOneCountAsOne)
{
    struct
    {
        Math::Vec2 tiles, used;
    } const cases[] = {{{4, 2}, {4, 2}},
                       {{0, -3}, {1, 1}},
                       {{0.5f, 1.5f}, {1, 1.5f}},
                       {{std::numeric_limits<float>::quiet_NaN(), 2}, {1, 2}}};
    for (const auto& c : cases)
    {
        ParticleEmitterProperties properties = Properties();
        properties.tiles = c.tiles;
        const DXParticleEmitter emitter(nullptr, nullptr, properties);
        EXPECT_EQ(emitter.GetTiles(), c.used);
    }
}

TEST_F(ParticleEmitterTest, HoldsOneInstanceOfItsMaterial)
{
    m_Data.Write("spark.mat", "<MATERIAL/>");
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    System::EntityId material = 0;
    {
        const DXParticleEmitter emitter(nullptr, nullptr, Properties());
        material = emitter.GetMaterial();
        ASSERT_NE(material, 0u);
        System::ResourceInfos infos;
        ASSERT_TRUE(materials->GetResourceInfos(material, &infos));
        // The count must be exactly 1: the emitter takes one reference in its constructor and
        // gives it back in its destructor. The inner scope ends the emitter's life so that the
        // second half can see the count return to 0.
        EXPECT_EQ(infos.RefCount, 1u);
        EXPECT_EQ(infos.Name, "spark");
    }
    System::ResourceInfos infos;
    // With a count of 0 the material is still known to the manager, so its infos can be read after
    // the emitter is gone.
    ASSERT_TRUE(materials->GetResourceInfos(material, &infos));
    EXPECT_EQ(infos.RefCount, 0u);

    ParticleEmitterProperties missing = Properties();
    missing.materialName = "nothing";
    EXPECT_EQ(DXParticleEmitter(nullptr, nullptr, missing).GetMaterial(), 0u); // the default material
}

// The emitter hands back the very address it was given, so it refers to the caller's matrix and
// doesn't copy it. The matrix has to live as long as the emitter uses it.
TEST_F(ParticleEmitterTest, TheCarrierCanBeReplaced)
{
    const Math::Mat4 first, second;
    const Math::Vec3 velocity;
    DXParticleEmitter emitter(&first, &velocity, Properties());
    EXPECT_EQ(emitter.GetTransformationMatrix(), &first);
    emitter.SetMatrixAndVelocity(&second, nullptr);
    EXPECT_EQ(emitter.GetTransformationMatrix(), &second);
}

namespace
{

// The fixture and the replays must start from the same seed, or their draws have nothing in
// common.
constexpr std::uint32_t kSeed = 0x5EED1234;

void ExpectVec3(const Math::Vec3& got, const Math::Vec3& expected)
{
    EXPECT_FLOAT_EQ(got.x, expected.x);
    EXPECT_FLOAT_EQ(got.y, expected.y);
    EXPECT_FLOAT_EQ(got.z, expected.z);
}

void ExpectVec2(const Math::Vec2& got, const Math::Vec2& expected)
{
    EXPECT_FLOAT_EQ(got.x, expected.x);
    EXPECT_FLOAT_EQ(got.y, expected.y);
}

bool IsFinite(const DXParticleEmitter::Particle& p)
{
    // Lists the floating point fields only; frame is an integer and can't hold NaN or infinity.
    const float values[] = {p.position.x, p.position.y, p.position.z, p.velocity.x,
                            p.velocity.y, p.velocity.z, p.size.x,     p.size.y,
                            p.uv.x,       p.uv.y,       p.age};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

// The documented draws of generator 0, replayed from the seed: u = (draw mod 10000) / 10000, a Vec3
// range drawn z, y, x and a Vec2 range y, x.
class Replay
{
public:
    // Reseeds the global generator, so a Replay may only be made once the emitter has taken its
    // draws; made earlier, the two would share one sequence.
    explicit Replay(std::uint32_t seed) { Tsrand(seed, 0); }

    std::uint32_t Draw() { return Trand(0); }
    float Value(float min, float max)
    {
        // Takes a draw even when min equals max, which keeps the sequence in step for fixed
        // ranges. The factor runs from 0 to 0.9999, so a range of 2 to 50 starts at 2 and stays
        // just below 50.
        return min + static_cast<float>(Draw() % 10000) / 10000.0f * (max - min);
    }
    Math::Vec3 Value(const New3D::Vec3Range& r)
    {
        // Drawn into named locals because C++ leaves the evaluation order of function arguments
        // open. Only x is drawn inside the constructor call, so z, y, x is certain.
        const float z = Value(r.min.z, r.max.z);
        const float y = Value(r.min.y, r.max.y);
        return Math::Vec3(Value(r.min.x, r.max.x), y, z);
    }
    Math::Vec2 Value(const New3D::Vec2Range& r)
    {
        const float y = Value(r.min.y, r.max.y);
        return Math::Vec2(Value(r.min.x, r.max.x), y);
    }
    // A particle at its birth, without a carrier.
    DXParticleEmitter::Particle Birth(const ParticleEmitterProperties& properties, std::uint32_t cells = 1)
    {
        // The statements follow the order of the draws: position, direction, speed, size, then the
        // start frame. Moving one shifts every later value.
        DXParticleEmitter::Particle p;
        p.position = Value(properties.positionRange);
        p.velocity = Value(properties.directionRange).Normalized();
        p.velocity *= Value(properties.speedRange.min, properties.speedRange.max);
        p.size = Value(properties.sizeRange);
        // A fixed start frame takes no draw, so the condition is part of the sequence.
        if (properties.randomStartFrame)
            p.frame = Draw() % cells;
        return p;
    }
};

// A stream whose every component draws from a range of its own, so that a swapped draw shows.
ParticleEmitterProperties Stream(std::uint32_t maxParticles = 64)
{
    ParticleEmitterProperties properties = Properties(maxParticles);
    properties.positionRange = {{1, 2, 3}, {5, 12, 103}};
    properties.directionRange = {{0.5f, 1, -2}, {1, 4, 2}};
    properties.sizeRange = {{1, 10}, {2, 30}};
    properties.speedRange = {3, 7};
    properties.emissionRate = {10, 10}; // one burst every 100 ms
    properties.countRange = {1, 1};
    properties.lifeTime = 10.0f;
    return properties;
}

class ParticleUpdateTest : public ParticleEmitterTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first and the seed last, so draws made while the rig opens can't
        // shift the sequence.
        ParticleEmitterTest::SetUp();
        Tsrand(kSeed, 0);
    }
};

} // namespace

TEST_F(ParticleUpdateTest, ABurstDrawsRateCountThenEachParticleInOrder)
{
    ParticleEmitterProperties properties = Stream();
    properties.emissionRate = {2, 50};
    properties.countRange = {2, 6};
    properties.tiles = {4, 2};
    properties.randomStartFrame = true;
    DXParticleEmitter emitter(nullptr, nullptr, properties);
    // The countdown to the first burst starts at 0, so any step longer than 0 emits at once.
    emitter.Update(16.0f);
    // Takes the draw that follows the update, before Replay reseeds the generator. The replay's
    // next draw must match it at the end, which pins the number of draws as well as their values.
    const std::uint32_t afterUpdate = Trand(0);

    Replay replay(kSeed);
    replay.Value(2, 50); // the rate
    // The count range 2 to 6 excludes its maximum, so the draw is reduced modulo 4 and gives 2 to
    // 5 particles.
    const unsigned count = 2 + replay.Draw() % 4;
    const System::CircularBuffer<DXParticleEmitter::Particle>& ring = emitter.GetParticlesBuffer();
    ASSERT_EQ(ring.GetSize(), count);
    for (unsigned k = 0; k < count; ++k)
    {
        SCOPED_TRACE(k);
        const DXParticleEmitter::Particle expected = replay.Birth(properties, 8);
        ExpectVec3(ring[k].position, expected.position);
        ExpectVec3(ring[k].velocity, expected.velocity);
        ExpectVec2(ring[k].size, expected.size);
        EXPECT_EQ(ring[k].frame, expected.frame);
        // Four columns and two rows: frame 6 lies in column 2 of row 1, which gives (0.5, 0.5).
        ExpectVec2(ring[k].uv, Math::Vec2(float(expected.frame % 4) / 4, float(expected.frame / 4) / 2));
        EXPECT_EQ(ring[k].age, 0.0f); // born after the step
    }
    EXPECT_EQ(replay.Draw(), afterUpdate); // no draw more or less
}

TEST_F(ParticleUpdateTest, TheCountdownIsSetNotAddedTo)
{
    // 100 ms between bursts, steps of 60 ms: bursts at steps 1, 3 and 5 (an added countdown would give
    // 1, 2 and 4).
    DXParticleEmitter emitter(nullptr, nullptr, Stream());
    std::vector<unsigned> sizes;
    for (int step = 0; step < 5; ++step)
    {
        emitter.Update(60.0f);
        sizes.push_back(emitter.GetParticlesBuffer().GetSize());
    }
    // The countdown reaches -60 at step 1 and is set to 100, then runs 40, -20 with the second
    // burst, 40, -20 with the third. The life time of 10 seconds keeps aged particles from
    // disturbing the sizes.
    EXPECT_EQ(sizes, (std::vector<unsigned>{1, 1, 2, 2, 3}));

    // Reset starts the countdown at 0 again; a step of 0 does not cross it.
    emitter.Reset();
    emitter.Update(0.0f);
    EXPECT_TRUE(emitter.GetParticlesBuffer().IsEmpty());
    emitter.Update(1.0f);
    EXPECT_EQ(emitter.GetParticlesBuffer().GetSize(), 1u);
}

// A maximum at or below the minimum gives the minimum, and a negative count gives no particles.
TEST_F(ParticleUpdateTest, CountRangesGiveMinUpToMaxExcluded)
{
    struct
    {
        std::int32_t min, max;
        std::set<unsigned> sizes;
    } const cases[] = {{3, 3, {3}}, {2, 5, {2, 3, 4}}, {4, 1, {4}}, {0, 0, {0}}, {-3, -1, {0}}};
    for (const auto& c : cases)
    {
        ParticleEmitterProperties properties = Stream();
        properties.countRange = {c.min, c.max};
        std::set<unsigned> sizes;
        // One update shows one size, so 64 seeds are tried to meet every value of a range. Each
        // needs a new emitter, because only the first step is certain to burst.
        for (std::uint32_t seed = 1; seed <= 64; ++seed)
        {
            Tsrand(seed, 0);
            DXParticleEmitter emitter(nullptr, nullptr, properties);
            emitter.Update(1.0f);
            sizes.insert(emitter.GetParticlesBuffer().GetSize());
        }
        EXPECT_EQ(sizes, c.sizes) << c.min << ".." << c.max;
    }
}

TEST_F(ParticleUpdateTest, AFullRingKeepsTheLastEmitted)
{
    ParticleEmitterProperties properties = Stream(4);
    properties.countRange = {6, 6};
    DXParticleEmitter emitter(nullptr, nullptr, properties);
    emitter.Update(1.0f);

    Replay replay(kSeed);
    replay.Draw(); // the rate; a count range of one value draws nothing
    std::vector<DXParticleEmitter::Particle> born;
    for (int k = 0; k < 6; ++k)
        born.push_back(replay.Birth(properties));
    const System::CircularBuffer<DXParticleEmitter::Particle>& ring = emitter.GetParticlesBuffer();
    ASSERT_EQ(ring.GetSize(), 4u);
    // Six are born and four places exist, so the ring holds the births 2 to 5, oldest first.
    for (unsigned k = 0; k < 4; ++k)
        ExpectVec3(ring[k].position, born[k + 2].position);
}

TEST_F(ParticleUpdateTest, ParticlesMoveUnderTheAccelerationAndAge)
{
    ParticleEmitterProperties properties = Stream();
    properties.positionRange = {{1, 1, 1}, {1, 1, 1}};
    properties.directionRange = {{2, 0, 0}, {2, 0, 0}};
    properties.speedRange = {2, 2};
    properties.acceleration = Math::Vec3(0, -10, 0);
    properties.lifeTime = 0.5f;
    DXParticleEmitter emitter(nullptr, nullptr, properties);
    emitter.Update(1.0f);
    // Emission stops here because 125 ms steps would cross the 100 ms countdown, and new particles
    // would keep the ring from emptying.
    emitter.GetPropertiesPtr()->isEmitting = false;
    emitter.IsEmittingModified();

    const DXParticleEmitter::Particle& p = emitter.GetParticlesBuffer().Front();
    // The direction (2, 0, 0) is normalized before the speed of 2 is applied, so the velocity is 2
    // and not 4.
    ExpectVec3(p.velocity, Math::Vec3(2, 0, 0));
    emitter.Update(125.0f);
    // The new velocity moves it: v = (2, -1.25, 0), then p += v x 0.125.
    ExpectVec3(p.velocity, Math::Vec3(2, -1.25f, 0));
    ExpectVec3(p.position, Math::Vec3(1.25f, 0.84375f, 1));
    // Age is a share of the life: 0.125 s of 0.5 s is 0.25. These steps are exact in binary, so
    // the fourth one reaches 1 without rounding.
    EXPECT_EQ(p.age, 0.25f);
    for (int step = 0; step < 2; ++step)
        emitter.Update(125.0f);
    EXPECT_FALSE(emitter.GetParticlesBuffer().IsEmpty());
    // Reaching age 1 drops it within the same step.
    emitter.Update(125.0f);
    EXPECT_TRUE(emitter.GetParticlesBuffer().IsEmpty());
}

// Removal starts at the front and stops at the first particle that is still young enough, so the
// 1.5 waits behind the 0.5. Once the front passes 1, both leave in the same step, and the last one
// ages from 0.25 to 0.251.
TEST_F(ParticleUpdateTest, AgedParticlesLeaveFromTheOldestEndOnly)
{
    ParticleEmitterProperties properties = Stream();
    properties.isEmitting = false;
    properties.lifeTime = 1.0f;
    DXParticleEmitter emitter(nullptr, nullptr, properties);
    System::CircularBuffer<DXParticleEmitter::Particle>& ring = emitter.GetParticlesBuffer();
    for (float age : {0.5f, 1.5f, 0.25f})
        ring.PushBack()->age = age;
    emitter.Update(0.0f);
    ASSERT_EQ(ring.GetSize(), 3u); // an aged particle behind a younger one stays
    ring.Front().age = 0.9995f;
    emitter.Update(1.0f);
    ASSERT_EQ(ring.GetSize(), 1u);
    EXPECT_FLOAT_EQ(ring.Front().age, 0.251f);
}

TEST_F(ParticleUpdateTest, ATimedEmitterStopsAndItsParticlesAgeOut)
{
    ParticleEmitterProperties properties = Stream();
    properties.emissionTime = 2.0f;
    properties.emissionRate = {1, 1};
    properties.lifeTime = 1.5f;
    DXParticleEmitter emitter(nullptr, nullptr, properties);
    // emissionTime and lifeTime are in seconds while Update takes milliseconds, so this step uses
    // up half of the emission time.
    emitter.Update(1000.0f); // a burst
    EXPECT_TRUE(emitter.IsActive());
    emitter.Update(999.0f);
    EXPECT_TRUE(emitter.IsActive());
    emitter.Update(1.0f); // 2000 ms in all: stopped before the countdown would burst
    EXPECT_FALSE(emitter.IsActive());
    EXPECT_EQ(emitter.GetParticlesBuffer().GetSize(), 1u);
    // The particle was born at the end of the first step and has lived 1000 ms since; another 1000
    // ms passes its life of 1500 ms. Particles keep aging after the emitter has stopped.
    emitter.Update(1000.0f);
    EXPECT_TRUE(emitter.GetParticlesBuffer().IsEmpty());
    EXPECT_FALSE(emitter.IsActive());
    emitter.Reset();
    EXPECT_TRUE(emitter.IsActive());
}

// The steps bring the age to 0.05, 0.15, 0.25, 0.35 and 0.45, midway between frame changes, so
// rounding can't tip the truncation. At 0.15 the frame is 1 + 3 = 4, which is column 0 of row 2
// and gives (0, 1); at 0.45 the modulo returns it to 3.
TEST_F(ParticleUpdateTest, TheAtlasFrameRunsOnFromTheStartCellUnreduced)
{
    ParticleEmitterProperties properties = Stream();
    properties.isEmitting = false;
    properties.tiles = {2, 2};
    properties.lifeTime = 1.0f;
    properties.animationSpeed = 10.0f; // 10 frames over the life
    DXParticleEmitter emitter(nullptr, nullptr, properties);
    System::CircularBuffer<DXParticleEmitter::Particle>& ring = emitter.GetParticlesBuffer();
    DXParticleEmitter::Particle* p = ring.PushBack();
    p->frame = 3;
    // (trunc(age x 10) mod 4) + 3, then column f mod 2 and row f div 2 (f may pass the last row).
    struct
    {
        float stepMs;
        Math::Vec2 uv;
    } const steps[] = {
        {50, {0.5f, 0.5f}}, {100, {0, 1}}, {100, {0.5f, 1}}, {100, {0, 1.5f}}, {100, {0.5f, 0.5f}}};
    for (const auto& step : steps)
    {
        emitter.Update(step.stepMs);
        ExpectVec2(ring.Front().uv, step.uv);
    }
}

TEST_F(ParticleUpdateTest, RandomStartFramesReachEveryCell)
{
    ParticleEmitterProperties properties = Stream(512);
    properties.tiles = {4, 2};
    properties.randomStartFrame = true;
    properties.countRange = {256, 256};
    DXParticleEmitter emitter(nullptr, nullptr, properties);
    emitter.Update(1.0f);
    std::set<std::uint32_t> frames;
    const System::CircularBuffer<DXParticleEmitter::Particle>& ring = emitter.GetParticlesBuffer();
    for (unsigned k = 0; k < ring.GetSize(); ++k)
    {
        frames.insert(ring[k].frame);
        // A whole number after scaling by the tile count means that uv sits on the corner of a
        // cell.
        EXPECT_EQ(ring[k].uv.x * 4, std::trunc(ring[k].uv.x * 4));
        EXPECT_EQ(ring[k].uv.y * 2, std::trunc(ring[k].uv.y * 2));
    }
    // 256 particles share eight cells, enough for each cell to turn up with this seed.
    EXPECT_EQ(frames, (std::set<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ParticleUpdateTest, TheCarrierPlacesAbsoluteParticlesOnly)
{
    Math::Mat4 carrier = Math::Mat4::MakeRotation(Math::Vec3(0, 0, 1.0f));
    carrier.SetPosition(Math::Vec3(10, 20, 30));
    const Math::Vec3 carrierVelocity(0, 0, 5);
    ParticleEmitterProperties properties = Stream();
    struct
    {
        New3D::ParticleCoordinateSystem system;
        bool inherit;
    } const cases[] = {
        {New3D::PCS_Absolute, false}, {New3D::PCS_Absolute, true}, {New3D::PCS_Relative, true}};
    // Every pass reseeds before its emitter updates, because the draws of the previous pass have
    // moved the generator on.
    for (const auto& c : cases)
    {
        properties.coordinateSystem = c.system;
        properties.inheritVelocity = c.inherit;
        Tsrand(kSeed, 0);
        DXParticleEmitter emitter(&carrier, &carrierVelocity, properties);
        emitter.Update(1.0f);
        Replay replay(kSeed);
        // Skips the rate; the count range {1, 1} takes no draw, so the birth follows directly.
        replay.Draw();
        const DXParticleEmitter::Particle born = replay.Birth(properties);
        const DXParticleEmitter::Particle& p = emitter.GetParticlesBuffer().Front();
        // Relative particles stay in the carrier's space: neither its matrix nor its velocity is
        // applied, even with inheritVelocity set.
        if (c.system == New3D::PCS_Relative)
        {
            ExpectVec3(p.position, born.position);
            ExpectVec3(p.velocity, born.velocity);
            continue;
        }
        // The position is transformed as a point and takes the carrier's translation; the velocity
        // is transformed as a vector and only turns. The carrier's velocity is added after that
        // turn, so it counts as already being in the outer space.
        ExpectVec3(p.position, carrier.TransformPoint(born.position));
        ExpectVec3(p.velocity,
                   carrier.TransformVector(born.velocity) + (c.inherit ? carrierVelocity : Math::Vec3()));
    }
}

// Effect files can give any of these; each still gives finite particles.
TEST_F(ParticleUpdateTest, EffectDataOutOfRangeStaysSound)
{
    {
        SCOPED_TRACE("an emission rate of 0 or less bursts once, with the same draws, then no more");
        for (float rate : {0.0f, -4.0f})
        {
            ParticleEmitterProperties properties = Stream();
            properties.emissionRate = {rate, rate};
            properties.countRange = {2, 9};
            properties.lifeTime = 100.0f;
            DXParticleEmitter emitter(nullptr, nullptr, properties);
            emitter.Update(1.0f);
            Replay replay(kSeed);
            replay.Draw();
            const unsigned count = 2 + replay.Draw() % 7;
            const DXParticleEmitter::Particle born = replay.Birth(properties);
            ASSERT_EQ(emitter.GetParticlesBuffer().GetSize(), count);
            ExpectVec3(emitter.GetParticlesBuffer().Front().position, born.position);
            // 50 seconds are half of the 100 second life, so nothing ages out and an unchanged
            // size proves that no further burst came.
            for (int step = 0; step < 50; ++step)
                emitter.Update(1000.0f);
            EXPECT_EQ(emitter.GetParticlesBuffer().GetSize(), count);
            // The fixture seeds only the first pass; the second rate needs the same start for its
            // draws to match.
            Tsrand(kSeed, 0);
        }
    }
    {
        SCOPED_TRACE("a life time of 0 or less ends particles at their first step");
        for (float lifeTime : {0.0f, -1.0f})
        {
            ParticleEmitterProperties properties = Stream();
            properties.lifeTime = lifeTime;
            properties.animationSpeed = 5.0f;
            DXParticleEmitter emitter(nullptr, nullptr, properties);
            // A step of 0 doesn't cross the countdown, so the burst comes with the next step and
            // its particle is still there at age 0.
            emitter.Update(0.0f);
            emitter.Update(1.0f);
            ASSERT_EQ(emitter.GetParticlesBuffer().GetSize(), 1u);
            EXPECT_TRUE(IsFinite(emitter.GetParticlesBuffer().Front()));
            emitter.GetPropertiesPtr()->isEmitting = false;
            emitter.IsEmittingModified();
            // Even a step of 0 ends the particle, where a division by the life time could have
            // given NaN, which never compares as old enough.
            emitter.Update(0.0f);
            EXPECT_TRUE(emitter.GetParticlesBuffer().IsEmpty());
        }
    }
    {
        SCOPED_TRACE("tiles below 1 count as 1");
        ParticleEmitterProperties properties = Stream();
        properties.tiles = {0, -2};
        properties.randomStartFrame = true;
        properties.animationSpeed = 7.0f;
        DXParticleEmitter emitter(nullptr, nullptr, properties);
        emitter.Update(1.0f);
        emitter.Update(500.0f);
        const DXParticleEmitter::Particle& p = emitter.GetParticlesBuffer().Front();
        // One cell is left, so a random start frame modulo 1 is 0.
        EXPECT_EQ(p.frame, 0u);
        ExpectVec2(p.uv, Math::Vec2(0, 0));
    }
    {
        SCOPED_TRACE("a capacity of 0 adds nothing");
        ParticleEmitterProperties properties = Stream(0);
        properties.countRange = {5, 5};
        DXParticleEmitter emitter(nullptr, nullptr, properties);
        // Five pushes find no place; the emitter has to cope with the null that PushBack returns
        // for each.
        emitter.Update(1.0f);
        EXPECT_TRUE(emitter.GetParticlesBuffer().IsEmpty());
    }
    {
        SCOPED_TRACE("a zero birth direction gives a zero velocity");
        ParticleEmitterProperties properties = Stream();
        properties.directionRange = {{0, 0, 0}, {0, 0, 0}};
        DXParticleEmitter emitter(nullptr, nullptr, properties);
        // Normalizing a zero vector would divide by its length of 0, so the velocity has to come
        // out as zero and not as NaN.
        emitter.Update(1.0f);
        emitter.Update(10.0f);
        const DXParticleEmitter::Particle& p = emitter.GetParticlesBuffer().Front();
        ExpectVec3(p.velocity, Math::Vec3(0, 0, 0));
        EXPECT_TRUE(IsFinite(p));
    }
    {
        SCOPED_TRACE("a huge or negative animation speed");
        // Converting a float to an integer type that can't hold it is undefined in C++, so huge
        // and infinite speeds must be dealt with before the frame is truncated. The start frame is
        // 0, so uv has to stay below 1, inside the atlas.
        for (float speed : {-3.0f, 1e30f, std::numeric_limits<float>::infinity()})
        {
            ParticleEmitterProperties properties = Stream();
            properties.tiles = {4, 2};
            properties.animationSpeed = speed;
            DXParticleEmitter emitter(nullptr, nullptr, properties);
            emitter.Update(1.0f);
            emitter.Update(100.0f);
            const DXParticleEmitter::Particle& p = emitter.GetParticlesBuffer().Front();
            EXPECT_TRUE(IsFinite(p)) << speed;
            EXPECT_LT(p.uv.x, 1.0f) << speed;
            EXPECT_LT(p.uv.y, 1.0f) << speed;
        }
    }
}
