// Level loading: a static body cut from a 10 000-triangle collision model and cleaned (the point search
// is quadratic), in milliseconds. Play: the step of 500 dynamic bodies (Update and FeedTransform), per body.
#include "Vorn/DynamicBody.h"
#include "Vorn/StaticBody.h"
#include "support/PhysicsScene.h"
#include "support/PieceRig.h"
#include "support/TestGame.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

struct PieceDeleter
{
    void operator()(CF::IPropContainer* piece) const { piece->Destruct(true); }
};

PieceTest::PieceRig& Rig()
{
    static GameTest::EngineSession session;
    static PieceTest::PieceRig rig;
    Vorn::StaticBody::RegClass();
    Vorn::DynamicBody::RegClass();
    return rig;
}

// A ribbon of ground standing across the plane: quad i spans x from i to i + 1 along a wavy y, and z from
// -1 to 1, as two triangles that each cross z = 0.
std::vector<Vorn::StaticBody::Triangle> Ribbon(int triangles)
{
    std::vector<Vorn::StaticBody::Triangle> out;
    for (int i = 0; static_cast<int>(out.size()) < triangles; ++i)
    {
        const float x0 = static_cast<float>(i);
        const float x1 = x0 + 1.0f;
        const float y0 = 3.0f * std::sin(0.1f * x0);
        const float y1 = 3.0f * std::sin(0.1f * x1);
        const Math::Vec3 a(x0, y0, -1), b(x1, y1, -1), c(x1, y1, 1), d(x0, y0, 1);
        out.emplace_back(a, b, c);
        out.emplace_back(a, c, d);
    }
    return out;
}

void SliceModel(benchmark::State& state)
{
    Rig();
    const std::vector<Vorn::StaticBody::Triangle> triangles = Ribbon(10000);
    for (auto _ : state)
    {
        std::unique_ptr<Vorn::StaticBody, PieceDeleter> body(
            static_cast<Vorn::StaticBody*>(Vorn::StaticBody::Inst()));
        for (const Vorn::StaticBody::Triangle& triangle : triangles)
            body->SliceTriangle(triangle);
        body->OptimizeLines();
        benchmark::DoNotOptimize(body->GetLines().GetSize());
    }
}
BENCHMARK(SliceModel)->Unit(benchmark::kMillisecond);

void StepDynamicBodies(benchmark::State& state)
{
    Rig();
    constexpr int Bodies = 500;
    GameTest::TestGame game(Math::Vec2(2048, 2048));
    std::vector<std::unique_ptr<Vorn::DynamicBody, PieceDeleter>> bodies;
    for (int i = 0; i < Bodies; ++i)
    {
        bodies.emplace_back(static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst()));
        Vorn::DynamicBody& body = *bodies.back();
        body.SetShapeType(i % 2 ? Vorn::ST_Rect : Vorn::ST_Circle);
        body.SetSize(Math::Vec2(2, 2));
        body.SetPosition(Math::Vec3(static_cast<float>(i % 25) * 4.0f, static_cast<float>(i / 25) * 4.0f, 0));
        body.SetLinearDrag(0.99f);
        game.AddPiece(&body);
    }
    for (auto _ : state)
    {
        for (auto& body : bodies)
        {
            body->Update(20.0f);
            body->FeedTransform();
        }
    }
    state.counters["per_body"] = benchmark::Counter(Bodies, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
    bodies.clear();
}
BENCHMARK(StepDynamicBodies)->Unit(benchmark::kMicrosecond);

} // namespace
