// A frame of the display lists on the recording device: 2 000 objects of three sub-meshes each, half
// of them skinned with 20 joints, all casting and receiving, queued into the main list (tested
// against the frustum through their boxes) and into the shadow-caster list, then sorted and drawn with
// the shadow passes. Reported per frame: queuing, sorting the layers' keys, drawing (which sorts
// again), and the device state changes between consecutive draws.
//
// The objects queue their sub-meshes directly through the sub-mesh form, with their own world or bone
// matrices. While timing, the recording device is set lost: it still takes every call but logs no
// draws, so its log does not weigh on the renderer's time.
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/MaterialManager.h"
#include "support/DisplayScene.h"
#include "support/RenderRig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr unsigned kObjects = 2000;
constexpr unsigned kSubMeshes = 3;
constexpr unsigned kJoints = 20;

using New3D::DX8DisplayList;

class DisplayScene
{
public:
    DisplayScene()
    {
        m_Rig.Open();
        m_Rig.AddResourceManagers();
        RenderTest::PlaceCamera(m_Rig.Renderer(), 400.0f);
        m_Manager = New3D::DX8DisplayManager::CreateInst();
        m_Manager->CreateDepthShadowMap();
        m_Manager->SetCastShadow(true);
        m_Manager->SetShadowLightDirection(Math::Vec3(-0.5f, -0.5f, -0.3f));
        m_Manager->SetSceneAABB(Math::AABB({-225, -55, -10}, {225, 55, 10}));
        for (unsigned s = 0; s < kSubMeshes; ++s)
        {
            m_Rigid.push_back(RenderTest::MakeSubMesh(m_Rig.Device()));
            m_Skinned.push_back(RenderTest::MakeSubMesh(m_Rig.Device(), kJoints));
            m_Materials.push_back(std::make_unique<RenderTest::TestMaterial>(s + 1, 0x100 * (s + 1)));
        }
        m_Matrices.resize(kObjects * kJoints);
        for (unsigned o = 0; o < kObjects; ++o)
        {
            const Math::Vec3 position(float(o % 50) * 4.0f - 100.0f, float(o / 50 % 8) * 4.0f - 16.0f,
                                      30.0f + float(o / 400) * 20.0f);
            for (unsigned j = 0; j < kJoints; ++j)
                m_Matrices[o * kJoints + j].SetPosition(position + Math::Vec3(0.0f, 0.1f * j, 0.0f));
        }
        New3D::LightData sun;
        sun.Diffuse = 0xFFFFFFFF;
        m_Manager->GetMainDisplayList()->SetLights(&sun, 1, Math::Color(0.3f, 0.3f, 0.3f, 1.0f), sun);
    }

    void Queue()
    {
        DX8DisplayList* main = m_Manager->GetMainDisplayList();
        New3D::DX8ShadowDisplayList* casters = m_Manager->GetShadowDisplayList();
        const Math::AABB bounds({-1, -1, -1}, {1, 1, 1});
        const Math::Vec3 scale(1.0f, 1.0f, 1.0f);
        for (unsigned o = 0; o < kObjects; ++o)
        {
            const Math::Mat4* matrices = &m_Matrices[o * kJoints];
            const auto& subMeshes = o % 2 ? m_Skinned : m_Rigid;
            const float depth = matrices[0].GetPosition().z;
            for (unsigned s = 0; s < kSubMeshes; ++s)
            {
                const Math::AABB box = bounds.Transformed(matrices[0]);
                main->AddToLayer(DX8DisplayList::Layer2, subMeshes[s].get(), matrices, &box, 0, depth, true,
                                 m_Materials[s]->Get(), 0u, New3D::ShadowCastReceive, scale);
                casters->AddToLayer(DX8DisplayList::Layer2, subMeshes[s].get(), matrices, nullptr, 0, depth,
                                    true, m_Materials[s]->Get(), 0u, New3D::ShadowCastReceive, scale);
            }
        }
    }

    // What Draw sorts: the keys of every layer of both lists.
    void Sort()
    {
        for (const DX8DisplayList* list : {m_Manager->GetMainDisplayList(),
                                           static_cast<DX8DisplayList*>(m_Manager->GetShadowDisplayList())})
        {
            for (int layer = 0; layer < DX8DisplayList::LayerCount; ++layer)
            {
                const auto& keys = list->GetKeys(static_cast<DX8DisplayList::e_Layer>(layer));
                if (!keys.empty())
                    benchmark::DoNotOptimize(
                        m_Sorter.Sort(keys.data(), static_cast<unsigned>(keys.size()), System::RADIX_UNSIGNED)
                            .GetRanks());
            }
        }
    }

    void Draw()
    {
        m_Rig.Renderer().StartFrame();
        m_Manager->Draw();
        m_Rig.Renderer().EndFrame();
    }
    void Clear() { m_Manager->Clear(); }

    // One logged frame: the render and stage states, textures and transforms that differ between
    // consecutive draws.
    unsigned CountStateChanges()
    {
        Queue();
        m_Rig.Recorder().ClearLog();
        Draw();
        Clear();
        unsigned changes = 0;
        const D3D8::DeviceState* previous = nullptr;
        for (const auto* draw : m_Rig.Draws())
        {
            const D3D8::DeviceState& state = *draw->state;
            if (previous)
            {
                for (std::size_t s = 0; s < state.renderStates.size(); ++s)
                    changes += state.renderStates[s] != previous->renderStates[s];
                for (std::size_t t = 0; t < state.stageStates.size(); ++t)
                {
                    for (std::size_t s = 0; s < state.stageStates[t].size(); ++s)
                        changes += state.stageStates[t][s] != previous->stageStates[t][s];
                    changes += state.textures[t] != previous->textures[t];
                }
                for (std::size_t w = 0; w < state.world.size(); ++w)
                    changes += std::memcmp(&state.world[w], &previous->world[w], sizeof(D3DMATRIX)) != 0;
                changes += std::memcmp(&state.view, &previous->view, sizeof(D3DMATRIX)) != 0;
                changes += std::memcmp(&state.projection, &previous->projection, sizeof(D3DMATRIX)) != 0;
                changes += state.streamSource != previous->streamSource;
                changes += state.indices != previous->indices;
                changes += state.vertexShader != previous->vertexShader;
                changes += state.renderTarget != previous->renderTarget;
            }
            previous = &state;
        }
        m_Rig.Recorder().ClearLog();
        return changes;
    }

    void StopLogging() { m_Rig.Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::Lost); }

private:
    TestSupport::LogCapture m_Log; // keeps the set-up lines out of the report
    RenderTest::RenderRig m_Rig;
    New3D::DX8DisplayManager* m_Manager = nullptr;
    std::vector<std::unique_ptr<New3D::DX8SubMesh>> m_Rigid, m_Skinned;
    std::vector<std::unique_ptr<RenderTest::TestMaterial>> m_Materials;
    std::vector<Math::Mat4> m_Matrices;
    System::RadixSort m_Sorter;
};

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

template <typename Work> double Time(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return Seconds(std::chrono::steady_clock::now() - start);
}

enum Phase
{
    Queuing,
    Sorting,
    Drawing
};

void BM_DisplayListFrame(benchmark::State& state)
{
    DisplayScene scene;
    const unsigned changes = scene.CountStateChanges();
    scene.StopLogging();
    const Phase phase = static_cast<Phase>(state.range(0));
    for (auto _ : state)
    {
        double seconds = Time([&] { scene.Queue(); });
        if (phase == Sorting)
            seconds = Time([&] { scene.Sort(); });
        else if (phase == Drawing)
            seconds = Time([&] { scene.Draw(); });
        scene.Clear();
        state.SetIterationTime(seconds);
    }
    state.counters["state_changes_per_frame"] = changes;
}
BENCHMARK(BM_DisplayListFrame)
    ->ArgName("phase_queue0_sort1_draw2")
    ->Arg(Queuing)
    ->Arg(Sorting)
    ->Arg(Drawing)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
