// Mesh and immediate drawing to the recording device: 5 000 rigid and 1 000 skinned sub-meshes (three
// 12-bone palettes each), timed as the renderer's own share per draw (the frame less the same device
// calls issued straight to the device); 8 192 quads through a Lit draw batch, per AddPrimitives; and
// particle quads, per quad.
//
// While timing, the recording device is set lost: it still validates and stores every call but logs
// no draws, so its log does not weigh on the renderer's time.
#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/DXParticleEmitter.h"
#include "New3D/DrawBatch.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshFormat.h"
#include "support/RenderRig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The frame loops, their raw counterparts and the reported counters all use these same counts, so
// a change here keeps the subtraction and the per-item division in step.
constexpr unsigned kRigidDraws = 5000;
constexpr unsigned kSkinnedDraws = 1000;
// Also the number of batches: DrawSkinned is given this value for both counts, one batch to a
// palette. With 12 bones each, the scene holds 3 * 12 = 36 bone matrices.
constexpr unsigned kPalettes = 3;
constexpr unsigned kBonesPerPalette = 12;
constexpr unsigned kBatchQuads = 8192;
constexpr unsigned kParticles = 4096;

// Elements differ only in byte offset and usage; the other four fields are the same in both vertex
// layouts of this bench.
New3D::VertexElement Element(std::uint16_t offset, std::uint8_t usage)
{
    return New3D::VertexElement{0, offset, 2, 0, usage, 0};
}

// A plain copy of the bytes without transposing, so it relies on both matrix types keeping their
// 16 floats in the same order.
D3DMATRIX ToDevice(const Math::Mat4& matrix)
{
    D3DMATRIX device;
    std::memcpy(device.m, matrix.m, sizeof(device.m));
    return device;
}

// Converts to floating-point seconds, as SetIterationTime takes them, so fractions of a second
// survive.
double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Runs the work once. The result stays a clock duration, so callers can subtract two of them
// before converting to seconds. The steady clock cannot be set back between the two readings.
template <typename Work> std::chrono::steady_clock::duration Time(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::steady_clock::now() - start;
}

// Holds one set of buffers, palettes and matrices, and offers each kind of mesh frame twice:
// through the renderer and as bare device calls. A change to what one of the pair draws must be
// made in the other too, or the difference no longer shows the renderer's share. The rig is
// declared before the buffers and batches made from its device, so it is destroyed after them.
class MeshScene
{
public:
    MeshScene()
    {
        // Each particle is a quad of two triangles, so 4096 particles need room for 8192. The
        // limit is set before the rig is opened.
        m_Rig.Info().MaxNumParticlesTris = 2 * kParticles;
        m_Rig.Open();
        m_Rig.AddResourceManagers();
        New3D::MaterialSourceData source;
        // BM_ParticleQuads names its emitter's material "bench" as well, so the two strings have
        // to match.
        source.SetName("bench");
        source.flags = New3D::MaterialSourceData::NoTexture;
        // Kept in both forms: the draw batch takes the id, while SetCurrentMaterial takes the
        // pointer.
        m_MaterialId = New3D::MaterialManager::Inst()->CreateMaterial(source);
        m_Material = New3D::MaterialManager::Inst()->QueryInlined(m_MaterialId);

        // Four vertices of 24 bytes, all zero: the bench times calls, so the shape drawn does not
        // matter.
        const std::vector<std::uint8_t> rigidSource(24 * 4, 0);
        const New3D::VertexElement rigid[] = {Element(0, 0), Element(12, 3)};
        m_Rigid = MakeBuffer(rigid, 2, 24, rigidSource);
        const std::vector<std::uint8_t> skinnedSource(52 * 4, 0);
        const New3D::VertexElement skinned[] = {Element(0, 0), Element(12, 1), Element(28, 2), Element(32, 3),
                                                Element(44, 5)};
        m_Skinned = MakeBuffer(skinned, 5, 52, skinnedSource);
        // Two triangles sharing the edge between vertices 1 and 2. They reach vertices 0 to 3, the
        // four that both vertex buffers hold.
        const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        for (unsigned b = 0; b < kPalettes; ++b)
        {
            // The batches have equal indices but separate index buffers, so a skinned draw has a
            // different one to bind for each palette.
            m_Batches.push_back(std::make_unique<New3D::DX8PrimitiveBatch>(m_Rig.Device()));
            m_Batches.back()->Init(D3DPT_TRIANGLELIST, 2, D3DFMT_INDEX16, 6, indices, false);
            // The raw pointer stays good while m_Batches grows, because growth moves the owning
            // pointers and not the batches they own.
            m_BatchPointers.push_back(m_Batches.back().get());
        }
        // Three palettes of one batch each, twelve bones in slots 0 to 11.
        for (unsigned p = 0; p < kPalettes; ++p)
        {
            // A three-word header, then one pair of words per bone, 3 + 2 * 12 = 27 words in all.
            m_PaletteWords.push_back({1, kBonesPerPalette, 2});
            for (unsigned k = 0; k < kBonesPerPalette; ++k)
            {
                // The bone's index in m_Bones comes first, then its slot. For p = 1 and k = 2 the
                // pair is 14, 2.
                m_PaletteWords.back().push_back(p * kBonesPerPalette + k);
                m_PaletteWords.back().push_back(k);
            }
        }
        // The pointers are taken only once all the word lists are complete, since another
        // push_back could move a list's storage and leave its palette pointer dangling.
        for (const std::vector<std::uint32_t>& words : m_PaletteWords)
            m_Palettes.push_back(reinterpret_cast<const New3D::SkinPalette*>(words.data()));
        // Gives each of the 36 bones a rotation of its own; bone 35 gets 0.35 and 0.70 for the
        // first and third angles.
        for (unsigned b = 0; b < kPalettes * kBonesPerPalette; ++b)
            m_Bones.push_back(Math::Mat4::MakeRotation(Math::Vec3(0.01f * b, 0.0f, 0.02f * b)));
        // The rigid frames cycle through these 16 positions, so two draws in a row never have the
        // same world matrix.
        for (unsigned i = 0; i < 16; ++i)
            m_Worlds[i].SetPosition(Math::Vec3(static_cast<float>(i), 0.0f, 0.0f));
        // Set once for the scene: the mesh frames never set a material, so the cost of a material
        // change stays out of their times.
        m_Rig.Renderer().SetCurrentMaterial(m_Material, 1.0f);
        m_Rig.Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::Lost);
    }

    // Passes a batch count of 1, so only the first of the three batches is drawn, the one
    // RawRigidFrame binds.
    void RigidFrame()
    {
        for (unsigned i = 0; i < kRigidDraws; ++i)
            m_Rig.Renderer().DrawRigid(m_Rigid.get(), m_BatchPointers.data(), 1, m_Worlds[i % 16], false);
    }

    // The device calls of RigidFrame, straight to the device.
    void RawRigidFrame()
    {
        IDirect3DDevice8* device = m_Rig.Device();
        for (unsigned i = 0; i < kRigidDraws; ++i)
        {
            // The conversion is done inside the loop, so its cost counts as part of the raw frame
            // and is subtracted with it.
            const D3DMATRIX world = ToDevice(m_Worlds[i % 16]);
            device->SetTransform(D3DTS_WORLD, &world);
            device->SetStreamSource(0, m_Rigid->GetVB(), m_Rigid->GetVertexSize());
            device->SetIndices(m_Batches[0]->GetIB(), 0);
            // Four vertices from 0 and two triangles from index 0, matching the buffers built in
            // the constructor.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
        }
    }

    // Each call draws one sub-mesh with all three palettes, so the time reported per draw covers
    // three device draws and 36 bones.
    void SkinnedFrame()
    {
        for (unsigned i = 0; i < kSkinnedDraws; ++i)
            m_Rig.Renderer().DrawSkinned(m_Skinned.get(), m_BatchPointers.data(), kPalettes,
                                         m_Palettes.data(), kPalettes, m_Bones.data(),
                                         static_cast<unsigned>(m_Bones.size()), false);
    }

    // For each sub-mesh this makes 36 bone transforms and three indexed draws, or 36 000 and 3 000
    // over the frame. The stream is bound once per sub-mesh, the index buffer once per palette.
    void RawSkinnedFrame()
    {
        IDirect3DDevice8* device = m_Rig.Device();
        for (unsigned i = 0; i < kSkinnedDraws; ++i)
        {
            device->SetStreamSource(0, m_Skinned->GetVB(), m_Skinned->GetVertexSize());
            // Lets the indices stored in the vertices choose among the world matrices set below.
            device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
            for (unsigned p = 0; p < kPalettes; ++p)
            {
                for (unsigned k = 0; k < kBonesPerPalette; ++k)
                {
                    // The same mapping as in m_PaletteWords: slot 5 of palette 2 takes bone 2 * 12
                    // + 5 = 29.
                    const D3DMATRIX bone = ToDevice(m_Bones[p * kBonesPerPalette + k]);
                    device->SetTransform(D3DTS_WORLDMATRIX(k), &bone);
                }
                device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS);
                device->SetIndices(m_Batches[p]->GetIB(), 0);
                device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
            }
            // Render states stay on the device until changed, so blending is switched off again
            // for whatever is drawn next.
            device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
            device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
        }
    }

    System::EntityId MaterialId() const { return m_MaterialId; }
    New3D::DX8RenderManager& Renderer() { return m_Rig.Renderer(); }

private:
    // The vertex count follows from the size of the source: 96 bytes at a stride of 24 make 4
    // vertices. The source should be a whole number of strides, as the division drops any
    // remainder.
    std::unique_ptr<New3D::DX8VertexBuffer> MakeBuffer(const New3D::VertexElement* elements,
                                                       std::uint16_t count, std::uint16_t stride,
                                                       const std::vector<std::uint8_t>& source)
    {
        auto buffer = std::make_unique<New3D::DX8VertexBuffer>(m_Rig.Device());
        buffer->Init(elements, count, stride, static_cast<std::uint32_t>(source.size() / stride),
                     source.data(), false);
        return buffer;
    }

    TestSupport::LogCapture m_Log; // keeps the set-up lines out of the report
    RenderTest::RenderRig m_Rig;
    System::EntityId m_MaterialId = 0;
    New3D::DX8Material* m_Material = nullptr;
    std::unique_ptr<New3D::DX8VertexBuffer> m_Rigid;
    std::unique_ptr<New3D::DX8VertexBuffer> m_Skinned;
    std::vector<std::unique_ptr<New3D::DX8PrimitiveBatch>> m_Batches;
    std::vector<const New3D::DX8PrimitiveBatch*> m_BatchPointers;
    std::vector<std::vector<std::uint32_t>> m_PaletteWords;
    // These point into the lists of m_PaletteWords, which must not change once they are taken.
    std::vector<const New3D::SkinPalette*> m_Palettes;
    std::vector<Math::Mat4> m_Bones;
    Math::Mat4 m_Worlds[16];
};

// The two flags turn the count into seconds per item: 5000 draws in a 10 ms iteration show as 2
// us. Where the bench sets manual time, that time is the one divided.
benchmark::Counter PerItem(unsigned items)
{
    return benchmark::Counter(items,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RendererOwnTimePerRigidDraw(benchmark::State& state)
{
    MeshScene scene;
    for (auto _ : state)
    {
        // Both frames are timed within one iteration, so slow drifts in machine speed affect them
        // alike. Only their difference is reported as the iteration's time.
        const auto frame = Time([&] { scene.RigidFrame(); });
        const auto raw = Time([&] { scene.RawRigidFrame(); });
        state.SetIterationTime(Seconds(frame - raw));
    }
    state.counters["draw"] = PerItem(kRigidDraws);
}
BENCHMARK(BM_RendererOwnTimePerRigidDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RendererOwnTimePerSkinnedDraw(benchmark::State& state)
{
    MeshScene scene;
    for (auto _ : state)
    {
        const auto frame = Time([&] { scene.SkinnedFrame(); });
        const auto raw = Time([&] { scene.RawSkinnedFrame(); });
        state.SetIterationTime(Seconds(frame - raw));
    }
    // Divides by sub-meshes, not by the three device draws that each one takes.
    state.counters["draw"] = PerItem(kSkinnedDraws);
}
BENCHMARK(BM_RendererOwnTimePerSkinnedDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

// Quads of one material and transform: every call after the first continues the same run.
void BM_LitBatchAddPrimitives(benchmark::State& state)
{
    MeshScene scene;
    // 6 * 8192 = 49 152 matches the vertices added in one iteration, which is why the batch is
    // reset before the next.
    New3D::DrawBatch<New3D::DXDefaultVertices::Lit> batch(6 * kBatchQuads, 16, 0);
    for (auto _ : state)
    {
        for (unsigned q = 0; q < kBatchQuads; ++q)
        {
            New3D::DXDefaultVertices::Lit* vertices =
                batch.AddPrimitives(scene.MaterialId(), 6, &Math::Mat4::Identity,
                                    New3D::PrimitiveType::TriangleList, 0, nullptr, true);
            // The caller fills the six vertices it was given, so the reported time per call
            // includes writing them.
            for (int v = 0; v < 6; ++v)
                vertices[v] = New3D::DXDefaultVertices::Lit{float(q), float(v), 0, 0, 0, -1, 0, 0};
        }
        benchmark::DoNotOptimize(batch.GetMaterial());
        // Emptying the batch is kept out of the measured time.
        state.PauseTiming();
        batch.Reset();
        state.ResumeTiming();
    }
    state.counters["add_primitives"] = PerItem(kBatchQuads);
}
BENCHMARK(BM_LitBatchAddPrimitives)->Unit(benchmark::kMicrosecond);

// One emitter's particles turned into quads and drawn from the particle batch.
void BM_ParticleQuads(benchmark::State& state)
{
    MeshScene scene;
    New3D::ParticleEmitterProperties properties;
    properties.maxParticles = kParticles;
    properties.materialName = "bench";
    // Red at 0 and blue at 1; the ages set below spread the particles between these two ends.
    properties.colorScale = {{Math::Color(1, 0, 0, 1), 0.0f}, {Math::Color(0, 0, 1, 1), 1.0f}};
    properties.paletteSize = 16;
    // The benchmark argument carries the enum value, so each Arg in the registration is a run with
    // its own orientation.
    properties.orientation = static_cast<New3D::ParticleOrientation>(state.range(0));
    properties.turnTo = New3D::PTT_Point;
    New3D::DXParticleEmitter emitter(nullptr, nullptr, properties);
    for (unsigned k = 0; k < kParticles; ++k)
    {
        New3D::DXParticleEmitter::Particle* particle = emitter.GetParticlesBuffer().PushBack();
        // Lays the particles out in a 64 by 64 grid at depth 5. The second coordinate uses integer
        // division, so k = 130 lands at (2, 2, 5).
        particle->position = Math::Vec3(float(k % 64), float(k / 64), 5.0f);
        particle->velocity = Math::Vec3(1.0f, 0.5f, 0.0f);
        particle->size = Math::Vec2(0.5f, 0.25f);
        // Ages run from 0 to 4095 / 4096, just short of 1. The timed loop has no step that
        // advances them, so each iteration starts from the same particles.
        particle->age = float(k) / kParticles;
    }
    for (auto _ : state)
    {
        scene.Renderer().DrawParticles(&emitter);
        scene.Renderer().FinishParticlesDraw();
    }
    state.counters["quad"] = PerItem(kParticles);
}
BENCHMARK(BM_ParticleQuads)
    ->ArgName("orientation")
    ->Arg(New3D::PO_ScreenAligned)
    ->Arg(New3D::PO_Up)
    ->Unit(benchmark::kMicrosecond);

} // namespace
