// One camera pass over 5 000 actors on the recording device: 4 000 rigid, 1 000 skinned with 30
// joints, a quarter behind the camera, half casting shadows. Reports the time per actor of the walk
// with its submissions and the entries queued on the main and shadow lists per frame.
#include "Entities/Actor.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "support/ActorRig.h"

#include <benchmark/benchmark.h>

namespace ActorBench
{

constexpr unsigned ActorCount = 5000;
constexpr unsigned SkinnedCount = 1000;

class ActorScene
{
public:
    ActorScene()
    {
        m_Rig.WriteLodSet("skinned30", {EntityTest::SkinnedLevel(30)});
        Entities::EntitiesManager& manager = m_Rig.Manager();
        for (unsigned i = 0; i < ActorCount; ++i)
        {
            auto* actor = static_cast<Entities::Actor*>(Entities::Actor::Inst());
            actor->SetId(i + 1);
            actor->SetModel(System::TString(i < SkinnedCount ? "skinned30" : "rock"));
            actor->SetShadowCast(i % 2 == 0);
            actor->SetShadowReceive(true);
            // Rows in front of the camera; every fourth actor behind it.
            const float x = static_cast<float>(i % 50) - 25.0f;
            const float z = 10.0f + static_cast<float>(i / 50);
            actor->SetPosition(Math::Vec3(x, 0.0f, i % 4 == 3 ? -z : z));
            manager.Register(actor, true, CF::LoadingSessionHolder(), true, 0);
        }
        m_Camera = m_Rig.AddCamera(ActorCount + 1);
        m_Camera->SetDrawShadows(true);
        m_Camera->SetZMax(1000.0f);
    }

    // Returns the entries queued.
    unsigned Frame()
    {
        m_Rig.ClearLists();
        m_Rig.Manager().PostExecute();
        unsigned entries = 0;
        for (unsigned layer = 0; layer < New3D::DX8DisplayList::LayerCount; ++layer)
        {
            const auto l = static_cast<New3D::DX8DisplayList::e_Layer>(layer);
            entries += m_Rig.MainEntries(l) + m_Rig.ShadowEntries(l);
        }
        return entries;
    }

private:
    EntityTest::ActorRig m_Rig;
    Entities::Camera* m_Camera = nullptr;
};

void ActorCameraPass(benchmark::State& state)
{
    unsigned entries = 0;
    {
        // Keeps the set-up lines out of the report.
        TestSupport::LogCapture quiet;
        ActorScene scene;
        scene.Frame();
        for (auto _ : state)
            entries = scene.Frame();
    }
    state.counters["per_actor"] = benchmark::Counter(
        ActorCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["entries_per_frame"] = entries;
}

BENCHMARK(ActorCameraPass)->Unit(benchmark::kMicrosecond);

} // namespace ActorBench
