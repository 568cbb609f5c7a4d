// A frame of 10 000 draws over 50 materials to the recording device: the renderer's own time per
// draw and per material change, and how many device states the frame changes.
//
// While timing, the recording device is set lost: it still validates and stores every call but
// logs no draws, so its log does not weigh on the renderer's time. The states are counted once, on
// a logged frame, as the values that differ from one draw to the next.
#include "New3D/DX8Material.h"
#include "New3D/MaterialManager.h"
#include "support/RenderRig.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr unsigned kDraws = 10000;
constexpr unsigned kMaterials = 50;

template <typename T, std::size_t N>
unsigned CountDifferent(const std::array<T, N>& a, const std::array<T, N>& b)
{
    unsigned count = 0;
    for (std::size_t i = 0; i < N; ++i)
        count += std::memcmp(&a[i], &b[i], sizeof(T)) != 0;
    return count;
}

template <typename T> unsigned Different(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) != 0 ? 1 : 0;
}

unsigned StateChanges(const D3D8::DeviceState& a, const D3D8::DeviceState& b)
{
    unsigned count = CountDifferent(a.renderStates, b.renderStates) + CountDifferent(a.textures, b.textures) +
                     CountDifferent(a.textureTransforms, b.textureTransforms) +
                     CountDifferent(a.world, b.world) + CountDifferent(a.shaderConstants, b.shaderConstants) +
                     Different(a.view, b.view) + Different(a.projection, b.projection) +
                     Different(a.material, b.material) + Different(a.viewport, b.viewport) +
                     Different(a.vertexShader, b.vertexShader);
    for (std::size_t stage = 0; stage < a.stageStates.size(); ++stage)
        count += CountDifferent(a.stageStates[stage], b.stageStates[stage]);
    for (const auto& light : a.lights)
    {
        auto other = b.lights.find(light.first);
        count += other == b.lights.end() || Different(light.second.light, other->second.light) ||
                 light.second.enabled != other->second.enabled;
    }
    return count;
}

class Scene
{
public:
    Scene()
    {
        m_Rig.Open();
        m_Rig.AddResourceManagers();
        New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
        for (unsigned i = 0; i < kMaterials; ++i)
        {
            New3D::MaterialSourceData source;
            source.SetName("bench");
            source.flags = New3D::MaterialSourceData::NoTexture;
            source.shading.diffuseColor = 0xFF000000 | (i * 0x050301);
            source.shading.specularCoef = static_cast<float>(i % 4);
            m_Materials.push_back(materials->QueryInlined(materials->CreateMaterial(source)));
        }
        for (unsigned i = 0; i < 16; ++i)
            m_Worlds[i].SetPosition(Math::Vec3(static_cast<float>(i), 0.0f, 0.0f));
    }

    // Material of draw i: runs of 200 draws per material, or a new material at every draw.
    New3D::DX8Material* MaterialOf(unsigned draw, bool interleaved) const
    {
        return m_Materials[interleaved ? draw % kMaterials : draw / (kDraws / kMaterials)];
    }

    void Frame(bool interleaved)
    {
        New3D::DX8RenderManager& renderer = m_Rig.Renderer();
        for (unsigned i = 0; i < kDraws; ++i)
        {
            renderer.SetCurrentMaterial(MaterialOf(i, interleaved), 1.0f);
            renderer.DrawPrimitive(New3D::PrimitiveType::TriangleList, 2, RenderTest::kLitQuad,
                                   &m_Worlds[i % 16], false);
        }
        renderer.EndFrame();
        renderer.MaterialsUpdate(16.0f);
    }

    // The same device draws without the renderer: the material's first state block applied once.
    void RawFrame()
    {
        IDirect3DDevice8* device = m_Rig.Device();
        m_Rig.Renderer().SetCurrentMaterial(m_Materials[0], 1.0f);
        m_Rig.Renderer().DrawPrimitive(New3D::PrimitiveType::TriangleList, 2, RenderTest::kLitQuad, nullptr,
                                       false);
        for (unsigned i = 0; i < kDraws; ++i)
        {
            D3DMATRIX world;
            std::memcpy(world.m, m_Worlds[i % 16].m, sizeof(world.m));
            device->SetTransform(D3DTS_WORLD, &world);
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, RenderTest::kLitQuad,
                                    sizeof(New3D::DXDefaultVertices::Lit));
        }
        m_Rig.Renderer().EndFrame();
    }

    // Device state changes of one logged frame, counted from draw to draw in chunks of the log.
    unsigned CountStateChanges(bool interleaved)
    {
        m_Rig.Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::Ready);
        m_Rig.Recorder().ClearLog();
        New3D::DX8RenderManager& renderer = m_Rig.Renderer();
        unsigned changes = 0;
        std::shared_ptr<const D3D8::DeviceState> previous;
        for (unsigned i = 0; i < kDraws; ++i)
        {
            renderer.SetCurrentMaterial(MaterialOf(i, interleaved), 1.0f);
            renderer.DrawPrimitive(New3D::PrimitiveType::TriangleList, 2, RenderTest::kLitQuad,
                                   &m_Worlds[i % 16], false);
            if (i % 500 == 499 || i + 1 == kDraws)
            {
                for (const D3D8::LoggedEntry* draw : m_Rig.Draws())
                {
                    if (previous)
                        changes += StateChanges(*previous, *draw->state);
                    previous = draw->state;
                }
                m_Rig.Recorder().ClearLog();
            }
        }
        renderer.EndFrame();
        m_Rig.Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::Lost);
        return changes;
    }

    void StopLogging() { m_Rig.Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::Lost); }

private:
    TestSupport::LogCapture m_Log; // keeps the set-up lines out of the report
    RenderTest::RenderRig m_Rig;
    std::vector<New3D::DX8Material*> m_Materials;
    Math::Mat4 m_Worlds[16];
};

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

template <typename Work> std::chrono::steady_clock::duration Time(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::steady_clock::now() - start;
}

// The whole frame: renderer and recording device together.
void BM_FrameOfDrawsSortedByMaterial(benchmark::State& state)
{
    Scene scene;
    const unsigned changes = scene.CountStateChanges(false);
    scene.StopLogging();
    for (auto _ : state)
        scene.Frame(false);
    state.counters["draw"] = benchmark::Counter(kDraws, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.counters["device_state_changes"] = changes;
}
BENCHMARK(BM_FrameOfDrawsSortedByMaterial)->Unit(benchmark::kMillisecond);

// The frame less the same device draws issued straight to the device.
void BM_RendererOwnTimePerDraw(benchmark::State& state)
{
    Scene scene;
    scene.StopLogging();
    for (auto _ : state)
    {
        const auto frame = Time([&] { scene.Frame(false); });
        const auto raw = Time([&] { scene.RawFrame(); });
        state.SetIterationTime(Seconds(frame - raw));
    }
    state.counters["draw"] = benchmark::Counter(kDraws, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_RendererOwnTimePerDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new material at every draw against runs of one material: the difference over the extra changes.
void BM_RendererOwnTimePerMaterialChange(benchmark::State& state)
{
    Scene scene;
    const unsigned changes = scene.CountStateChanges(true);
    scene.StopLogging();
    for (auto _ : state)
    {
        const auto interleaved = Time([&] { scene.Frame(true); });
        const auto sorted = Time([&] { scene.Frame(false); });
        state.SetIterationTime(Seconds(interleaved - sorted));
    }
    state.counters["material_change"] = benchmark::Counter(
        kDraws - kMaterials, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["device_state_changes"] = changes;
}
BENCHMARK(BM_RendererOwnTimePerMaterialChange)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
