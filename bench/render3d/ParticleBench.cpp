// 100 emitters of 1 000 particles each: one 20 ms simulation step of them all, and their quads written
// into the particle batch and drawn to the recording device, each per particle.
//
// The emitters run full: a burst every step recycles the oldest slots, as a busy effect does. While
// timing, the recording device is set lost: it still validates and stores every call but logs no draws.
#include "New3D/DXParticleEmitter.h"
#include "New3D/MaterialManager.h"
#include "System/Random.h"
#include "support/RenderRig.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr unsigned kEmitters = 100;
constexpr unsigned kParticlesPerEmitter = 1000;
constexpr unsigned kParticles = kEmitters * kParticlesPerEmitter;
constexpr float kStepMs = 20.0f;

class ParticleScene
{
public:
    ParticleScene()
    {
        m_Rig.Info().MaxNumParticlesTris = 2 * kParticles;
        m_Rig.Open();
        m_Rig.AddResourceManagers();
        New3D::MaterialSourceData source;
        source.SetName("bench");
        source.flags = New3D::MaterialSourceData::NoTexture;
        New3D::MaterialManager::Inst()->CreateMaterial(source);
        Tsrand(1);

        New3D::ParticleEmitterProperties properties;
        properties.positionRange = {{-1, -1, 4}, {1, 1, 6}};
        properties.directionRange = {{-1, 0, -1}, {1, 1, 1}};
        properties.sizeRange = {{0.1f, 0.1f}, {0.3f, 0.3f}};
        properties.acceleration = Math::Vec3(0, -9.8f, 0);
        properties.emissionRate = {50, 50}; // a burst every step
        properties.speedRange = {1, 3};
        properties.countRange = {20, 21};
        properties.tiles = {4, 4};
        properties.animationSpeed = 8.0f;
        properties.randomStartFrame = true;
        properties.lifeTime = 1000.0f; // no particle dies while the benchmark runs
        properties.maxParticles = kParticlesPerEmitter;
        properties.paletteSize = 16;
        properties.colorScale = {{Math::Color(1, 1, 0, 1), 0.0f}, {Math::Color(1, 0, 0, 0), 1.0f}};
        properties.materialName = "bench";
        for (unsigned e = 0; e < kEmitters; ++e)
        {
            m_Emitters.push_back(std::make_unique<New3D::DXParticleEmitter>(nullptr, nullptr, properties));
            while (m_Emitters.back()->GetParticlesBuffer().GetSize() < kParticlesPerEmitter)
                m_Emitters.back()->Update(kStepMs);
        }
        m_Rig.Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::Lost);
    }

    void Step()
    {
        for (const auto& emitter : m_Emitters)
            emitter->Update(kStepMs);
    }

    void Draw()
    {
        for (const auto& emitter : m_Emitters)
            m_Rig.Renderer().DrawParticles(emitter.get());
        m_Rig.Renderer().FinishParticlesDraw();
    }

private:
    TestSupport::LogCapture m_Log; // keeps the set-up lines out of the report
    RenderTest::RenderRig m_Rig;
    std::vector<std::unique_ptr<New3D::DXParticleEmitter>> m_Emitters;
};

benchmark::Counter PerParticle()
{
    return benchmark::Counter(kParticles,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParticleUpdate(benchmark::State& state)
{
    ParticleScene scene;
    for (auto _ : state)
        scene.Step();
    state.counters["particle"] = PerParticle();
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMillisecond);

void BM_ParticleDraw(benchmark::State& state)
{
    ParticleScene scene;
    for (auto _ : state)
        scene.Draw();
    state.counters["particle"] = PerParticle();
}
BENCHMARK(BM_ParticleDraw)->Unit(benchmark::kMillisecond);

} // namespace
