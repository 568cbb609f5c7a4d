// Whole scenes stepped from a reset seed must reach the very same bits as when these hashes were recorded:
// every body's pose and velocities and every step's contact count. A change that keeps the pairs, their
// order, the contacts and the joints keeps them; any other change shows here.
#include "System/Deterministic.h"
#include "support/PhysicsScenes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace GameTest
{
namespace
{

constexpr int StepCount = 300;
constexpr int KeptEvery = 25;
constexpr int KeptCount = StepCount / KeptEvery;

// 64-bit FNV-1a over the bytes given.
class Fnv1a
{
public:
    void Add(const void* data, std::size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            m_Hash = (m_Hash ^ bytes[i]) * 0x100000001b3ull;
    }
    void AddReals(const dReal* values, std::size_t count) { Add(values, sizeof(dReal) * count); }
    std::uint64_t Get() const { return m_Hash; }

private:
    std::uint64_t m_Hash = 0xcbf29ce484222325ull;
};

// The bodies in the engine's list order, then the step's contact count.
std::uint64_t HashStep(const Flatland::World& world)
{
    Fnv1a hash;
    for (dBodyID body = dWorldGetFirstBody(world.GetEngineWorld()); body; body = dBodyGetNextInWorld(body))
    {
        hash.AddReals(dBodyGetPosition(body), 3);
        // The rows of the 3 x 4 rotation without their padding.
        const dReal* rotation = dBodyGetRotation(body);
        for (int row = 0; row < 3; ++row)
            hash.AddReals(rotation + row * 4, 3);
        hash.AddReals(dBodyGetLinearVel(body), 3);
        hash.AddReals(dBodyGetAngularVel(body), 3);
    }
    const std::int32_t contacts = world.GetContactCount();
    hash.Add(&contacts, sizeof(contacts));
    return hash.Get();
}

struct Hashes
{
    // After steps 25, 50, ... 300.
    std::array<std::uint64_t, KeptCount> kept{};
    // Each step's hash chained onto the ones before.
    std::uint64_t chain = 0;

    bool operator==(const Hashes& other) const { return kept == other.kept && chain == other.chain; }
};

// As the expected values are written below, to paste after a deliberate change.
std::string Describe(const Hashes& hashes)
{
    std::ostringstream text;
    text << std::hex << std::setfill('0') << "{{";
    for (std::size_t i = 0; i < hashes.kept.size(); ++i)
        text << (i % 3 == 0 ? "\n    " : " ") << "0x" << std::setw(16) << hashes.kept[i] << "ull,";
    text << "},\n  0x" << std::setw(16) << hashes.chain << "ull}";
    return text.str();
}

using SceneBuilder = std::function<std::unique_ptr<PhysicsScene>(const SceneSettings&)>;

Hashes RunScene(const SceneBuilder& build)
{
    const SceneSettings settings;
    System::Deterministic::Reset();
    std::unique_ptr<PhysicsScene> scene = build(settings);
    Hashes hashes;
    Fnv1a chain;
    for (int step = 1; step <= StepCount; ++step)
    {
        scene->Step(settings.stepSeconds);
        const std::uint64_t hash = HashStep(scene->GetWorld());
        chain.Add(&hash, sizeof(hash));
        if (step % KeptEvery == 0)
            hashes.kept[step / KeptEvery - 1] = hash;
    }
    hashes.chain = chain.Get();
    return hashes;
}

struct SceneCase
{
    const char* name;
    SceneBuilder build;
    Hashes expected;
};

void PrintTo(const SceneCase& scene, std::ostream* out)
{
    *out << scene.name;
}

class StepHashTest : public ::testing::TestWithParam<SceneCase>
{
};

TEST_P(StepHashTest, StepsReachTheRecordedBits)
{
    const Hashes actual = RunScene(GetParam().build);
    EXPECT_TRUE(actual == GetParam().expected) << "now " << Describe(actual);
}

// Recorded from the passes and the engine build before they were made faster; the same in the normal and
// the sanitizer build.
const SceneCase Scenes[] = {
    {"Pyramid",
     BuildPyramid,
     {{0xe5deeb040d8480cdull, 0xde09bfbccae0b306ull, 0x4daa27361618da2cull, 0x9b4e89f8cd676805ull,
       0x14bfd76f16f17d65ull, 0xe63d773025f72fc4ull, 0x799997d85a5274d3ull, 0xa66e1d68615f34f6ull,
       0x93fc47f6658bed83ull, 0x889b572453323b96ull, 0x84c2ddf54de0486dull, 0x065ec9ac321bf9e8ull},
      0x9c26dec515e4cb48ull}},
    {"CircleBin",
     BuildCircleBin,
     {{0x0679831ab23066e5ull, 0x963725cc80b421c2ull, 0x9f60237e3287feb0ull, 0xa7fbbac8047783d2ull,
       0xce1c7c728ab972d9ull, 0x572db2fd6dc739a1ull, 0xf9f2a9077d7b1536ull, 0x67d097c6f46de36dull,
       0x2a6fa15e9111430full, 0x9c0661a362dbbbe8ull, 0x15d1c463c919a10eull, 0x5a2f5293d3765425ull},
      0x572489307015e816ull}},
    {"Mixed",
     BuildMixedScene,
     {{0xab59f4f6fe99da8aull, 0x2c19f59fdebaaf68ull, 0x349fbab11dfe3334ull, 0xb3dcc96299b390eaull,
       0xa8881cf629ff033bull, 0xcd5db9897fe0ee73ull, 0x3521e511a16dc480ull, 0x666a3915884d347dull,
       0x02d24b747579983bull, 0x9764d7c3038e1564ull, 0xb961a9bf14af5a80ull, 0x5d65863e921dac32ull},
      0x9997151325b11106ull}},
};

INSTANTIATE_TEST_SUITE_P(Scenes, StepHashTest, ::testing::ValuesIn(Scenes),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

} // namespace
} // namespace GameTest
