// One fixed step of a scene of n entities, half in wide sibling lists (roots of 100 children), half in
// deep chains (50 levels), each with a controller that moves its entity and reads its world transform:
// pre-pass, update, transform and camera passes. The time per entity per step should stay flat as n
// grows (the complexity fit is reported as well).
#include "Entities/IController.h"
#include "support/SceneRig.h"

#include <benchmark/benchmark.h>

namespace EntityBench
{

// Moves its entity along x a little each step and reads where it ends up in the world.
class MoverController : public Entities::IController
{
    CF_DECLARE_CLASS(MoverController, Entities::IController, 0x7E57BE01)
public:
    void Control(float dtMs) override
    {
        Entities::SceneEntity* entity = GetControlled();
        Math::Mat4 transform = entity->GetTransform();
        transform.m[3][0] += dtMs * 0.0001f;
        entity->SetTransform(transform);
        m_Sum += entity->GetConcatTransform().m[3][0];
    }

private:
    float m_Sum = 0.0f;
};

CF_IMPLEMENT_CLASS(MoverController, "MoverController", 1)

void MoverController::Describe(CF::ClassBuilder<MoverController>&) {}

constexpr unsigned WideChildren = 99;
constexpr unsigned ChainDepth = 50;

class BenchScene
{
public:
    explicit BenchScene(unsigned count)
    {
        MoverController::RegClass();
        Entities::EntitiesManager& manager = m_Rig.Manager();
        System::EntityId id = 1;
        unsigned made = 0;
        // Wide lists: a root and its children.
        while (made < count / 2)
        {
            const System::EntityId root = id;
            Add(id++, 0);
            ++made;
            for (unsigned i = 0; i < WideChildren && made < count / 2; ++i, ++made)
                Add(id++, root);
        }
        // Deep chains: each entity the only child of the one before.
        while (made < count)
        {
            System::EntityId parent = 0;
            for (unsigned depth = 0; depth < ChainDepth && made < count; ++depth, ++made)
            {
                Add(id, parent);
                parent = id++;
            }
        }
        auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
        camera->SetId(id);
        camera->SetPosition(Math::Vec3(0, 0, -100));
        manager.Register(camera, true, CF::LoadingSessionHolder(), true, 0);
        manager.Flush();
    }

    void Step()
    {
        m_Rig.Step(20.0f);
        m_Rig.Manager().PostExecute();
    }

private:
    void Add(System::EntityId id, System::EntityId parent)
    {
        auto* entity = static_cast<Entities::SceneEntity*>(Entities::SceneEntity::Inst());
        entity->SetId(id);
        entity->SetParent(parent);
        if (parent != 0)
            entity->SetFlags(0);
        entity->AddController(static_cast<MoverController*>(MoverController::Inst()), false);
        m_Rig.Manager().Register(entity, true, CF::LoadingSessionHolder(), false, 0);
    }

    EntityTest::SceneRig m_Rig;
};

void SceneStep(benchmark::State& state)
{
    const unsigned count = static_cast<unsigned>(state.range(0));
    {
        // Keeps the set-up lines out of the report.
        TestSupport::LogCapture quiet;
        BenchScene scene(count);
        for (auto _ : state)
            scene.Step();
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_entity"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

BENCHMARK(SceneStep)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

} // namespace EntityBench
