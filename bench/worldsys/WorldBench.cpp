// The world container on the recording device: a world of 4 681 cells (an octree of depth 4), 100 000
// instances of 20 box models and 8 occluders in each leaf, drawn along a 1 000-frame camera path
// through 50 leaves (20 frames in each), after a first pass that warms the display list up. Reported:
// the time of a Draw (mean over the path, and the worst, which comes with a cell change), per cell
// handed over and per instance queued, the share of it spent queuing into the main list (AddToLayer),
// the allocations per Draw (there should be none) and the loading speed.
#include "DisplayObject.h"

#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/MeshManager.h"
#include "TestSupport/LogCapture.h"
#include "support/WorldRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

std::atomic<unsigned long> g_Allocations{0};

} // namespace

// Counts every allocation of the program; the pairs below give the blocks back to malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    ++g_Allocations;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
#pragma GCC diagnostic pop

namespace
{

constexpr unsigned kDepth = 4;
constexpr float kSize = 256.0f;
constexpr unsigned kInstances = 100000;
constexpr unsigned kModels = 20;
constexpr unsigned kOccludersPerLeaf = 8;
constexpr unsigned kFrames = 1000;
constexpr unsigned kPathCells = 50;

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

struct CellCount
{
    unsigned cells = 0;
};

void CountCell(World::Instance*, unsigned, void* data, const Math::Frustum&, const World::OcclusionVolume*,
               unsigned, unsigned, bool)
{
    ++static_cast<CellCount*>(data)->cells;
}

class WorldScene
{
public:
    WorldScene()
    {
        const std::vector<std::uint8_t> bytes = WorldWriter::WriteWorld(
            WorldWriter::MakeGridWorld(kDepth, kSize, kInstances, kModels, kOccludersPerLeaf));
        const auto start = std::chrono::steady_clock::now();
        m_Rig.Load(bytes);
        m_LoadMBPerSecond =
            static_cast<double>(bytes.size()) / 1e6 / Seconds(std::chrono::steady_clock::now() - start);
        // A path through the leaves along x, in the middle of the world in y and z, looking along +x.
        World::Octree& octree = *m_Rig.World().GetWorld();
        const float leaf = kSize / static_cast<float>(1u << kDepth);
        for (unsigned f = 0; f < kFrames; ++f)
        {
            const float along = static_cast<float>(f) / static_cast<float>(kFrames) * kPathCells * leaf;
            const Math::Vec3 eye(-kSize / 2 + 0.01f + std::min(along, kSize - 0.02f), 0.5f * leaf + 0.01f,
                                 0.5f * leaf + 0.01f);
            m_Path.push_back({eye, FindLeaf(octree, eye)});
        }
        m_Rig.Meshes().Render().Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::Lost);
    }

    struct Step
    {
        Math::Vec3 eye;
        int cell;
    };

    const std::vector<Step>& Path() const { return m_Path; }
    double LoadMBPerSecond() const { return m_LoadMBPerSecond; }
    WorldTest::WorldRig& Rig() { return m_Rig; }

    // The cells with instances that the walk hands over from this camera.
    unsigned CellsHandedOver()
    {
        Engine::WorldContainer& world = m_Rig.World();
        CellCount count;
        world.GetWorld()->GetObjects(New3D::DX8RenderManager::Inst()->GetFrustum(), &CountCell, &count,
                                     nullptr, nullptr, world.GetOcclusionVolumes(),
                                     world.GetOcclusionVolumeCount(), world.GetVisibility().data());
        return count.cells;
    }

    // Queues again what the last Draw queued, as DrawInstance queued it: the time spent in AddToLayer.
    double RequeueSeconds()
    {
        New3D::DX8DisplayList& list = *New3D::DX8DisplayManager::Inst()->GetMainDisplayList();
        const unsigned count = m_Rig.QueuedCount();
        m_Requeue.clear();
        for (unsigned i = 0; i < count; ++i)
        {
            const auto& unit =
                static_cast<const New3D::DisplayUnit&>(*list.GetEntry(New3D::DX8DisplayList::Layer2, i));
            m_Requeue.push_back({unit.GetSubMesh(), unit.GetMatrix()});
        }
        m_Rig.ClearFrame();
        const auto start = std::chrono::steady_clock::now();
        for (const auto& entry : m_Requeue)
            list.AddToLayer(New3D::DX8DisplayList::Layer2, entry.first, entry.second,
                            Engine::WorldContainer::GetSubMeshAABB(entry.first, *entry.second), 0, 0.0f, true,
                            nullptr, 0, New3D::ShadowNone, Math::Vec3(1, 1, 1));
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        m_Rig.ClearFrame();
        return seconds;
    }

private:
    static int FindLeaf(const World::Octree& octree, const Math::Vec3& point)
    {
        int found = -1;
        for (unsigned c = 0; c < octree.GetCellCount(); ++c)
        {
            const World::Cell& cell = octree.GetCell(c);
            if (cell.ChildCount == 0 && cell.Box.Contains(point))
                found = static_cast<int>(c);
        }
        return found;
    }

    TestSupport::LogCapture m_Log; // keeps the loading lines out of the report
    WorldTest::WorldRig m_Rig;
    std::vector<Step> m_Path;
    std::vector<std::pair<const New3D::DX8SubMesh*, const Math::Mat4*>> m_Requeue;
    double m_LoadMBPerSecond = 0.0;
};

void BM_WorldDrawAlongPath(benchmark::State& state)
{
    WorldScene scene;
    Engine::WorldContainer& world = scene.Rig().World();
    // One pass first: the display list's pools grow to the largest frame, once for the program.
    for (const WorldScene::Step& step : scene.Path())
    {
        scene.Rig().PlaceCamera(step.eye, {1, 0, 0});
        world.Draw(step.cell, 0);
        scene.Rig().ClearFrame();
    }
    double total = 0.0, worst = 0.0, requeue = 0.0;
    unsigned long draws = 0, allocations = 0, queued = 0, cells = 0;
    for (auto _ : state)
    {
        double pass = 0.0;
        for (const WorldScene::Step& step : scene.Path())
        {
            scene.Rig().PlaceCamera(step.eye, {1, 0, 0});
            world.Update(0);
            const unsigned long before = g_Allocations;
            const auto start = std::chrono::steady_clock::now();
            world.Draw(step.cell, 0);
            const double seconds = Seconds(std::chrono::steady_clock::now() - start);
            allocations += g_Allocations - before;
            pass += seconds;
            worst = std::max(worst, seconds);
            ++draws;
            queued += scene.Rig().QueuedCount();
            cells += scene.CellsHandedOver();
            requeue += scene.RequeueSeconds();
        }
        state.SetIterationTime(pass);
        total += pass;
    }
    state.counters["ms_per_draw_mean"] = total / static_cast<double>(draws) * 1e3;
    state.counters["ms_per_draw_worst"] = worst * 1e3;
    state.counters["ns_per_cell_handed_over"] = cells ? total / static_cast<double>(cells) * 1e9 : 0.0;
    state.counters["ns_per_instance_queued"] = queued ? total / static_cast<double>(queued) * 1e9 : 0.0;
    state.counters["instances_queued_per_draw"] = static_cast<double>(queued) / static_cast<double>(draws);
    state.counters["share_in_AddToLayer"] = total > 0.0 ? requeue / total : 0.0;
    state.counters["allocations_per_draw"] = static_cast<double>(allocations) / static_cast<double>(draws);
    state.counters["load_MB_per_s"] = scene.LoadMBPerSecond();
}
BENCHMARK(BM_WorldDrawAlongPath)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
