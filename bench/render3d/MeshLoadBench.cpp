// Mesh loading and posing on the recording device: LoadLods of a three-level skinned set of about
// 20 MB from a scratch data folder and LoadLod of its level 0 over memory, both in bytes per second;
// SetAnimation and Prepare of 1 000 instances of a 40-joint skeleton, per instance.
#include "Anim/AnimationBuffer.h"
#include "New3D/Loading.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "System/MemoryAllocator.h"
#include "System/RefCountedMemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "support/MeshRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr unsigned kJoints = 40;
constexpr unsigned kInstances = 1000;
// Below 65 536, so 16-bit indices reach the last vertex, 59 999. One sub-mesh takes 3.12 MB of
// vertices and 0.12 MB of indices; the six in the set come to about 19.4 MB.
constexpr std::uint32_t kVerticesPerSubMesh = 60000;
constexpr unsigned kPalettes = 3;
// Three palettes of 12 use joints 0 to 35, within the 40 of the skeleton.
constexpr unsigned kBonesPerPalette = 12;

New3D::VertexElement Element(std::uint16_t offset, std::uint8_t usage)
{
    return New3D::VertexElement{0, offset, 2, 0, usage, 0};
}

// A skinned sub-mesh of separate triangles: position, weights, blend indices, normal, texture
// coordinates (52 bytes a vertex), three palettes of 12 bones, one batch each.
MeshWriter::SubMeshDesc SkinnedSubMesh(unsigned index)
{
    MeshWriter::SubMeshDesc subMesh;
    // Packs the characters from the lowest byte up, so index 1 gives S, U, B, 1. The index has to
    // stay below 10 for the last character to be a digit.
    subMesh.name =
        System::FourCC(static_cast<std::uint32_t>('S' | 'U' << 8 | 'B' << 16 | ('0' + index) << 24));
    // Refers to the single material that SkinnedLevel adds.
    subMesh.materialNumber = 0;
    // The offsets leave 12, 16, 4, 12 and 8 bytes for the elements, which add up to the stride of
    // 52.
    subMesh.vertices.elements = {
        Element(0, New3D::VertexUsagePosition), Element(12, New3D::VertexUsageBlendWeights),
        Element(28, New3D::VertexUsageBlendIndices), Element(32, New3D::VertexUsageNormal),
        Element(44, New3D::VertexUsageTexCoord)};
    subMesh.vertices.stride = 52;
    subMesh.vertices.vertexCount = kVerticesPerSubMesh;
    subMesh.vertices.data.resize(std::size_t(52) * kVerticesPerSubMesh);
    for (std::uint32_t v = 0; v < kVerticesPerSubMesh; ++v)
    {
        const float values[13] = {float(v % 100), float(v / 100), 0, 0.6f, 0.4f, 0, 0, 0, 0, -1, 0, 0, 0};
        std::uint8_t* vertex = &subMesh.vertices.data[std::size_t(52) * v];
        // The vertex is put together in three pieces, as the blend indices are bytes between
        // floats: seven floats (position and weights), four slot bytes, then five floats starting
        // at values[7] (normal and texture coordinates). That is 28 + 4 + 20 = 52 bytes.
        std::memcpy(vertex, values, 28);
        // Slots are positions within a palette, not joint numbers, and wrap at 12: vertex 11 uses
        // slots 11 and 0. The weights 0.6 and 0.4 belong to these two; the last two slots have
        // weight 0.
        const std::uint8_t slots[4] = {std::uint8_t(v % kBonesPerPalette),
                                       std::uint8_t((v + 1) % kBonesPerPalette), 0, 0};
        std::memcpy(vertex + 28, slots, 4);
        std::memcpy(vertex + 32, values + 7, 20);
    }
    const std::uint32_t perBatch = kVerticesPerSubMesh / kPalettes;
    for (unsigned p = 0; p < kPalettes; ++p)
    {
        MeshWriter::BatchDesc batch;
        batch.primitiveCount = perBatch / 3;
        batch.indexCount = perBatch;
        batch.indices.resize(std::size_t(2) * perBatch);
        for (std::uint32_t i = 0; i < perBatch; ++i)
        {
            // Each batch has its own run of 20 000 vertices, so no vertex is drawn with two
            // palettes. The largest value, 2 * 20 000 + 19 999 = 59 999, fits 16 bits.
            const std::uint16_t vertex = static_cast<std::uint16_t>(p * perBatch + i);
            // The indices are stored as raw bytes, hence the copy of two bytes at a time.
            std::memcpy(&batch.indices[std::size_t(2) * i], &vertex, 2);
        }
        subMesh.batches.push_back(batch);
        MeshWriter::PaletteDesc palette;
        palette.batchCount = 1;
        palette.bonesPerVertex = 2;
        for (std::uint32_t slot = 0; slot < kBonesPerPalette; ++slot)
            palette.entries.push_back({(p * kBonesPerPalette + slot) % kJoints, slot});
        subMesh.palettes.push_back(palette);
    }
    return subMesh;
}

// The display distance grows with the number of sub-meshes: 30, 20 and 10 for the three levels
// that SetUp builds, the most detailed one first.
MeshWriter::LevelDesc SkinnedLevel(unsigned subMeshes, const std::vector<std::uint8_t>& skeleton)
{
    MeshWriter::LevelDesc level;
    level.displayDistance = 10.0f * subMeshes;
    // The braces zero the fields that are not set below.
    New3D::MeshMaterialRecord material{};
    material.Source.SetName("skin");
    material.LocalName = System::FourCC("SKIN");
    level.materials.push_back(material);
    level.skeleton = skeleton;
    for (unsigned s = 0; s < subMeshes; ++s)
        level.subMeshes.push_back(SkinnedSubMesh(s));
    return level;
}

// The library calls SetUp and TearDown around each run of a benchmark, outside the timed loop, so
// writing the files does not count towards the load times.
class MeshLoad : public benchmark::Fixture
{
public:
    void SetUp(benchmark::State& state) override
    {
        m_Rig = std::make_unique<RenderTest::MeshRig>();
        if (!m_Rig->Ok())
        {
            state.SkipWithError("the recording device did not open");
            return;
        }
        // The same name as the material's in SkinnedLevel; the two have to stay equal.
        m_Rig->WriteTexture("skin");
        const std::vector<std::uint8_t> skeleton =
            RenderTest::SkeletonImage(RenderTest::ChainSkeleton(kJoints));
        m_Levels = {SkinnedLevel(3, skeleton), SkinnedLevel(2, skeleton), SkinnedLevel(1, skeleton)};
        // SetUp can run more than once on the same fixture, so the sum has to start again from
        // zero.
        m_Bytes = 0;
        // Adds up the serialized sizes of the three levels, the byte count that LoadLodsFromFiles
        // reports for one load.
        for (const MeshWriter::LevelDesc& level : m_Levels)
            m_Bytes += MeshWriter::WriteLevel(level).size();
        m_Rig->WriteLodSet("hero", m_Levels);
        m_Log.Clear();
    }

    void TearDown(benchmark::State&) override { m_Rig.reset(); }

protected:
    std::unique_ptr<RenderTest::MeshRig> m_Rig;
    std::vector<MeshWriter::LevelDesc> m_Levels;
    std::size_t m_Bytes = 0;
    TestSupport::LogCapture m_Log; // keeps the loading lines out of the report
};

BENCHMARK_DEFINE_F(MeshLoad, LoadLodsFromFiles)(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The container is destroyed at the end of each pass, so the time covers freeing the set
        // as well as loading it.
        std::unique_ptr<New3D::LodContainer> container(New3D::Loading::LoadLods("hero"));
        benchmark::DoNotOptimize(container.get());
        // Clears the lines of this load so that the captured log does not grow with the number of
        // iterations.
        m_Log.Clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m_Bytes));
}
BENCHMARK_REGISTER_F(MeshLoad, LoadLodsFromFiles)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(MeshLoad, LoadLodOverMemory)(benchmark::State& state)
{
    // Serialized once, before the timing starts; the loop only parses the result.
    const std::vector<std::uint8_t> bytes = MeshWriter::WriteLevel(m_Levels[0]);
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    void* block = large.Allocate(bytes.size(), 32);
    std::memcpy(block, bytes.data(), bytes.size());
    auto* stream = new System::RefCountedMemoryStream(block, bytes.size(), large, false);
    for (auto _ : state)
    {
        // The load before has moved the read position, so each pass must go back to the start of
        // the one stream they share.
        stream->Seek(0, System::IDataStream::SeekStart);
        std::unique_ptr<New3D::Mesh> mesh(New3D::Loading::LoadLod(stream, nullptr));
        benchmark::DoNotOptimize(mesh.get());
    }
    stream->Release();
    // Counts only the level held in memory, not m_Bytes, which covers all three.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_REGISTER_F(MeshLoad, LoadLodOverMemory)->Unit(benchmark::kMillisecond);

// 1 000 instances of one 40-joint set, each posed from a buffer that turns and moves every channel.
void BM_SetAnimationAndPrepare(benchmark::State& state)
{
    // Declared first and so destroyed last: the mesh refers to this skeleton, and the instances to
    // the container declared after it.
    RenderTest::SkeletonBlock skeleton(RenderTest::ChainSkeleton(kJoints));
    New3D::LodContainer container;
    container.SetNumLods(1);
    auto* mesh = new New3D::Mesh;
    mesh->SetSkeleton(skeleton.Get());
    container.SetLod(0, mesh);
    std::vector<std::unique_ptr<New3D::MeshInstance>> instances;
    for (unsigned i = 0; i < kInstances; ++i)
    {
        instances.push_back(std::make_unique<New3D::MeshInstance>(0));
        instances.back()->SetLodContainer(&container);
    }
    auto buffer = std::make_unique<Anim::AnimationBuffer>();
    buffer->Clear();
    for (unsigned c = 0; c < kJoints; ++c)
    {
        const float angle = 0.05f * float(c);
        // A unit quaternion about the third axis, turning by twice the angle: channel 10 has angle
        // 0.5 and so turns by 1 radian.
        buffer->GetQuats()[c] = Math::Quat(0, 0, std::sin(angle), std::cos(angle));
        buffer->GetTrans()[c] = Math::Vec3(0.1f * float(c), 0, 0);
        // A channel's value and its bit are set together, the bit marking that the buffer holds a
        // value for it.
        buffer->GetQuatsBitField().Set(c);
        buffer->GetTransBitField().Set(c);
    }
    for (auto _ : state)
    {
        for (auto& instance : instances)
        {
            // The buffer is set anew before each Prepare, so both calls are paid for by every
            // instance in every iteration.
            instance->SetAnimation(buffer.get());
            instance->Prepare();
        }
        // Uses the last instance's result so that the compiler cannot treat the posing as
        // unneeded.
        benchmark::DoNotOptimize(instances.back()->GetTransforms());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kInstances));
    // Seconds per instance, shown with its prefix (us).
    state.counters["per_instance"] = benchmark::Counter(
        double(kInstances), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetAnimationAndPrepare)->Unit(benchmark::kMicrosecond);

} // namespace
