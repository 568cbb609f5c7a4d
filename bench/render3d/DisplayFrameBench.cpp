// A frame of the display lists on the recording device: 2 000 mesh instances of three sub-meshes
// each, half of them skinned with 20 joints, all casting and receiving, queued into the main list
// (tested against the frustum through their boxes) and into the shadow-caster list, then sorted and
// drawn with the shadow passes. Reported per frame: queuing (which prepares the instances), sorting
// the layers' keys, drawing (which sorts again), and the device state changes between consecutive
// draws.
//
// The two models are written by the mesh writer and loaded by the mesh manager. Before each frame the
// instances are posed (placed, joints back to the bind pose), so queuing prepares them anew. While
// timing, the recording device is set lost: it still takes every call but logs no draws, so its log
// does not weigh on the renderer's time.
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/MeshInstance.h"
#include "support/DisplayScene.h"
#include "support/MeshRig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr unsigned kInstances = 2000;
constexpr unsigned kSubMeshes = 3;
constexpr unsigned kJoints = 20;

using New3D::DX8DisplayList;

New3D::VertexElement Element(std::uint16_t offset, std::uint8_t usage)
{
    return New3D::VertexElement{0, offset, 2, 0, usage, 0};
}

// A level of three one-triangle sub-meshes in the unit box, each with its own material; skinned
// ones have a palette over the skeleton's 20 joints.
MeshWriter::LevelDesc Model(bool skinned)
{
    MeshWriter::LevelDesc level;
    level.bounds.Min = Math::Vec4(-1.0f, -1.0f, -1.0f, 1.0f);
    level.bounds.Max = Math::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    if (skinned)
        level.skeleton = RenderTest::SkeletonImage(RenderTest::ChainSkeleton(kJoints));
    const float positions[3][3] = {{-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (unsigned s = 0; s < kSubMeshes; ++s)
    {
        New3D::MeshMaterialRecord material{};
        material.Source.SetName(("part" + std::to_string(s)).c_str());
        material.LocalName =
            System::FourCC(static_cast<std::uint32_t>('P' | 'R' << 8 | 'T' << 16 | ('0' + s) << 24));
        level.materials.push_back(material);

        MeshWriter::SubMeshDesc subMesh;
        subMesh.bounds = level.bounds;
        subMesh.name = material.LocalName;
        subMesh.materialNumber = s;
        MeshWriter::VertexBufferDesc& vertices = subMesh.vertices;
        vertices.vertexCount = 3;
        if (skinned)
        {
            vertices.elements = {
                Element(0, New3D::VertexUsagePosition), Element(12, New3D::VertexUsageBlendWeights),
                Element(28, New3D::VertexUsageBlendIndices), Element(32, New3D::VertexUsageNormal),
                Element(44, New3D::VertexUsageTexCoord)};
            vertices.stride = 52;
        }
        else
        {
            vertices.elements = {Element(0, New3D::VertexUsagePosition),
                                 Element(12, New3D::VertexUsageNormal)};
            vertices.stride = 24;
        }
        vertices.data.assign(std::size_t(3) * vertices.stride, 0);
        for (int v = 0; v < 3; ++v)
            std::memcpy(&vertices.data[std::size_t(v) * vertices.stride], positions[v], 12);

        MeshWriter::BatchDesc batch;
        batch.primitiveCount = 1;
        batch.indexCount = 3;
        const std::uint16_t indices[3] = {0, 1, 2};
        batch.indices.assign(reinterpret_cast<const std::uint8_t*>(indices),
                             reinterpret_cast<const std::uint8_t*>(indices) + sizeof(indices));
        subMesh.batches.push_back(batch);
        if (skinned)
        {
            MeshWriter::PaletteDesc palette;
            palette.batchCount = 1;
            palette.bonesPerVertex = 2;
            for (std::uint32_t bone = 0; bone < kJoints; ++bone)
                palette.entries.push_back({bone, bone});
            subMesh.palettes.push_back(palette);
        }
        level.subMeshes.push_back(subMesh);
    }
    return level;
}

class DisplayScene
{
public:
    DisplayScene()
    {
        RenderTest::PlaceCamera(m_Rig.Render().Renderer(), 400.0f);
        m_Manager = New3D::DX8DisplayManager::CreateInst();
        m_Manager->CreateDepthShadowMap();
        m_Manager->SetCastShadow(true);
        m_Manager->SetShadowLightDirection(Math::Vec3(-0.5f, -0.5f, -0.3f));
        m_Manager->SetSceneAABB(Math::AABB({-225, -55, -10}, {225, 55, 10}));
        for (unsigned s = 0; s < kSubMeshes; ++s)
            m_Rig.WriteTexture("part" + std::to_string(s));
        m_Rig.WriteLodSet("rigid", {Model(false)});
        m_Rig.WriteLodSet("skinned", {Model(true)});
        New3D::MeshManager& meshes = m_Rig.Meshes();
        for (const char* name : {"rigid", "skinned"})
            meshes.Load(name, nullptr, 0, nullptr, 0);
        const System::EntityId models[2] = {meshes.GetResourceIdFromName("rigid"),
                                            meshes.GetResourceIdFromName("skinned")};
        for (unsigned i = 0; i < kInstances; ++i)
        {
            m_Instances.push_back(meshes.QueryInlined(meshes.Instanciate(models[i % 2])));
            m_Worlds.emplace_back();
            m_Worlds.back().SetPosition(Math::Vec3(float(i % 50) * 4.0f - 100.0f,
                                                   float(i / 50 % 8) * 4.0f - 16.0f,
                                                   30.0f + float(i / 400) * 20.0f));
        }
        New3D::LightData sun;
        sun.Diffuse = 0xFFFFFFFF;
        m_Manager->GetMainDisplayList()->SetLights(&sun, 1, Math::Color(0.3f, 0.3f, 0.3f, 1.0f), sun);
    }

    // What the game does before queuing: each instance placed, its joints back to the bind pose.
    void Pose()
    {
        for (unsigned i = 0; i < kInstances; ++i)
        {
            m_Instances[i]->SetBind();
            m_Instances[i]->SetTransform(m_Worlds[i], 0);
        }
    }

    void Queue()
    {
        DX8DisplayList* main = m_Manager->GetMainDisplayList();
        New3D::DX8ShadowDisplayList* casters = m_Manager->GetShadowDisplayList();
        const Math::AABB bounds({-1, -1, -1}, {1, 1, 1});
        const Math::Vec3 scale(1.0f, 1.0f, 1.0f);
        for (unsigned i = 0; i < kInstances; ++i)
        {
            const Math::Mat4& world = m_Worlds[i];
            const float depth = world.GetPosition().z;
            Math::AABB box = bounds.Transformed(world);
            main->AddToLayer(DX8DisplayList::Layer2, *m_Instances[i], depth, &box, world, 0u,
                             New3D::ShadowCastReceive, nullptr, scale);
            casters->AddToLayer(DX8DisplayList::Layer2, *m_Instances[i], depth, nullptr, world, 0u,
                                New3D::ShadowCastReceive, nullptr, scale);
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
        m_Rig.Render().Renderer().StartFrame();
        m_Manager->Draw();
        m_Rig.Render().Renderer().EndFrame();
    }
    void Clear() { m_Manager->Clear(); }

    // One logged frame: the render and stage states, textures and transforms that differ between
    // consecutive draws.
    unsigned CountStateChanges()
    {
        Pose();
        Queue();
        m_Rig.Render().Recorder().ClearLog();
        Draw();
        Clear();
        unsigned changes = 0;
        const D3D8::DeviceState* previous = nullptr;
        for (const auto* draw : m_Rig.Render().Draws())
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
        m_Rig.Render().Recorder().ClearLog();
        return changes;
    }

    void StopLogging() { m_Rig.Render().Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::Lost); }
    bool Ok() const { return m_Rig.Ok(); }

private:
    TestSupport::LogCapture m_Log; // keeps the set-up lines out of the report
    RenderTest::MeshRig m_Rig;
    New3D::DX8DisplayManager* m_Manager = nullptr;
    std::vector<New3D::MeshInstance*> m_Instances; // the mesh manager's
    std::vector<Math::Mat4> m_Worlds;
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
    if (!scene.Ok())
    {
        state.SkipWithError("the recording device did not open");
        return;
    }
    const unsigned changes = scene.CountStateChanges();
    scene.StopLogging();
    const Phase phase = static_cast<Phase>(state.range(0));
    for (auto _ : state)
    {
        scene.Pose();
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
