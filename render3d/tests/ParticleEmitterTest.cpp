#include "New3D/DXParticleEmitter.h"
#include "New3D/MaterialManager.h"
#include "System/EnumsManager.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
        ASSERT_NE(desc, nullptr) << e.name;
        EXPECT_EQ(desc->GetName(), e.name);
        EXPECT_EQ(desc->GetEntries().size(), e.values.size());
        for (const auto& [entry, value] : e.values)
        {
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
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
    }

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

void PrintTo(const PaletteCase& c, std::ostream* out)
{
    *out << c.name;
}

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
    const float entries = static_cast<float>(c.entries.size());
    for (std::size_t k = 0; k < c.entries.size(); ++k)
        ExpectColor(emitter.GetColor((static_cast<float>(k) + 0.5f) / entries), c.entries[k]);
    // Outside [0, 1) the first and the last entries.
    ExpectColor(emitter.GetColor(-0.5f), c.entries.front());
    ExpectColor(emitter.GetColor(1.0f), c.entries.back());
    ExpectColor(emitter.GetColor(7.0f), c.entries.back());
    ExpectColor(emitter.GetColor(std::numeric_limits<float>::quiet_NaN()), c.entries.front());
}

INSTANTIATE_TEST_SUITE_P(Keys, PaletteTest, testing::ValuesIn(kPaletteCases),
                         [](const testing::TestParamInfo<PaletteCase>& info)
                         { return std::string(info.param.name); });

TEST_F(ParticleEmitterTest, PaletteEditsTakeEffectThroughTheirHooks)
{
    DXParticleEmitter emitter(nullptr, nullptr, Properties());
    ExpectColor(emitter.GetColor(0.5f), kWhite);
    emitter.GetPropertiesPtr()->colorScale = {{kRed, 0.0f}};
    ExpectColor(emitter.GetColor(0.5f), kWhite);
    emitter.ColorScaleModified();
    ExpectColor(emitter.GetColor(0.5f), kRed);
    emitter.GetPropertiesPtr()->colorScale.push_back({kBlue, 1.0f});
    emitter.GetPropertiesPtr()->paletteSize = 2;
    emitter.PaletteSizeModified();
    ExpectColor(emitter.GetColor(0.9f), Math::Color(0.25f, 0, 0.75f, 1));
}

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
    EXPECT_EQ(ring.GetSize(), 4u);
    EXPECT_FLOAT_EQ(ring.Front().age, 0.2f);

    emitter.GetPropertiesPtr()->maxParticles = 4; // even the same capacity
    emitter.MaxParticlesModified();
    EXPECT_TRUE(ring.IsEmpty());
    ring.PushBack();
    emitter.GetPropertiesPtr()->maxParticles = 0;
    emitter.MaxParticlesModified();
    EXPECT_EQ(ring.PushBack(), nullptr);
    EXPECT_TRUE(ring.IsEmpty());

    emitter.GetPropertiesPtr()->maxParticles = 3;
    emitter.Reset();
    EXPECT_EQ(ring.GetCapacity(), 3u);
}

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
        EXPECT_EQ(infos.RefCount, 1u);
        EXPECT_EQ(infos.Name, "spark");
    }
    System::ResourceInfos infos;
    ASSERT_TRUE(materials->GetResourceInfos(material, &infos));
    EXPECT_EQ(infos.RefCount, 0u);

    ParticleEmitterProperties missing = Properties();
    missing.materialName = "nothing";
    EXPECT_EQ(DXParticleEmitter(nullptr, nullptr, missing).GetMaterial(), 0u); // the default material
}

TEST_F(ParticleEmitterTest, TheCarrierCanBeReplaced)
{
    const Math::Mat4 first, second;
    const Math::Vec3 velocity;
    DXParticleEmitter emitter(&first, &velocity, Properties());
    EXPECT_EQ(emitter.GetTransformationMatrix(), &first);
    emitter.SetMatrixAndVelocity(&second, nullptr);
    EXPECT_EQ(emitter.GetTransformationMatrix(), &second);
}
