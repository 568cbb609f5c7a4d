// Queries and casts of the shape grid over the default level area (600 by 400), filled
// with n small circles, boxes and lines at random places.
#include "World2D/Circle.h"
#include "World2D/ContactInfo.h"
#include "World2D/Line.h"
#include "World2D/Quad.h"
#include "World2D/World2DGrid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

using Math::Vec2;

// Fills a grid with shapes and prepares the segments that the benchmarks below query it with.
// RunGrid builds one per run, untimed, and passes it to the benchmark's lambda with a running
// index; Start, End and Shape wrap that index, so it may grow without limit. The seed is fixed, so
// every benchmark meets the same shapes and segments at a given count. The count must be at least
// 1, since Shape takes a remainder by it.
class FilledGrid
{
public:
    explicit FilledGrid(int shapeCount) : m_Grid(Vec2(600, 400)), m_Random(11)
    {
        for (int i = 0; i < shapeCount; ++i)
        {
            const Vec2 position = RandomPoint();
            World2D::IShape* shape = nullptr;
            switch (i % 3)
            {
            case 0:
                shape = new World2D::Circle(nullptr, 0.5f + Unit() * 2.0f);
                break;
            case 1:
                shape = new World2D::Quad(nullptr, Vec2(0.5f + Unit() * 2.0f, 0.5f + Unit()));
                break;
            default:
                shape = new World2D::Line(nullptr, position, position + Vec2(Unit() * 8 - 4, Unit() * 8 - 4));
                break;
            }
            shape->SetPosition(position, RandomDirection());
            // The grid gets a plain pointer, already positioned; ownership goes to m_Shapes on the
            // next line.
            m_Grid.AddShape(shape);
            m_Shapes.emplace_back(shape);
        }
        // Drawn ahead so that random numbers cost nothing in the timed loop. Segments are 10 to 70
        // long, and an end may fall outside the level area.
        for (int i = 0; i < 256; ++i)
        {
            const Vec2 from = RandomPoint();
            m_Starts.push_back(from);
            m_Ends.push_back(from + RandomDirection() * (10.0f + Unit() * 60.0f));
        }
    }

    World2D::World2DGrid& Grid() { return m_Grid; }
    const Vec2& Start(size_t i) const { return m_Starts[i % m_Starts.size()]; }
    const Vec2& End(size_t i) const { return m_Ends[i % m_Ends.size()]; }
    // 7919 shares no factor with the counts used (1 000, 10 000, 100 000), so every shape comes up
    // once per round, in scattered order: with 1 000 shapes, 0, 919, 838.
    World2D::IShape* Shape(size_t i) const { return m_Shapes[(i * 7919) % m_Shapes.size()].get(); }

private:
    float Unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_Random); }
    // Covers the grid's 600 by 400 area, centred on the origin.
    Vec2 RandomPoint() { return Vec2(Unit() * 600 - 300, Unit() * 400 - 200); }
    Vec2 RandomDirection()
    {
        const float angle = Unit() * 6.2831853f;
        return Vec2(std::cos(angle), std::sin(angle));
    }

    World2D::World2DGrid m_Grid;
    // Declared after m_Grid and so destroyed before it: the grid still exists while its shapes are
    // deleted.
    std::vector<std::unique_ptr<World2D::IShape>> m_Shapes;
    std::vector<Vec2> m_Starts;
    std::vector<Vec2> m_Ends;
    std::mt19937 m_Random;
};

template <typename Query> void RunGrid(benchmark::State& state, Query query)
{
    FilledGrid filled(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
        query(filled, i++);
    state.SetComplexityN(state.range(0));
}

void BM_BoxQuery(benchmark::State& state)
{
    World2D::ShapeList found;
    RunGrid(state,
            [&](FilledGrid& f, size_t i)
            {
                f.Grid().GetCloseShapes(Math::AABB2(f.Start(i), f.Start(i) + Vec2(10, 10)), found);
                benchmark::DoNotOptimize(found.data());
            });
}

void BM_ShapeQuery(benchmark::State& state)
{
    World2D::ShapeList found;
    RunGrid(state,
            [&](FilledGrid& f, size_t i)
            {
                f.Grid().GetCloseShapes(f.Shape(i), found);
                benchmark::DoNotOptimize(found.data());
            });
}

void BM_SegmentQuery(benchmark::State& state)
{
    World2D::ShapeList found;
    RunGrid(state,
            [&](FilledGrid& f, size_t i)
            {
                f.Grid().GetCloseShapes(f.Start(i), f.End(i), found);
                benchmark::DoNotOptimize(found.data());
            });
}

void BM_OrientedBoxQuery(benchmark::State& state)
{
    World2D::ShapeList found;
    RunGrid(state,
            [&](FilledGrid& f, size_t i)
            {
                // The box follows the segment: from (0, 0) to (30, 40) it has centre (15, 20),
                // length 50 and direction (0.6, 0.8). Segments are about 10 long or more, so the
                // division never meets zero.
                const Vec2 d = f.End(i) - f.Start(i);
                const float length = d.Length();
                f.Grid().GetCloseShapes((f.Start(i) + f.End(i)) / 2.0f, Vec2(length, 6.0f), d / length,
                                        found);
                benchmark::DoNotOptimize(found.data());
            });
}

void BM_MoveShape(benchmark::State& state)
{
    // This one changes the grid as it runs: shapes gather on the 256 start points. RunGrid fills a
    // new grid for each run, so nothing carries over.
    RunGrid(state, [&](FilledGrid& f, size_t i) { f.Shape(i)->SetPosition(f.Start(i), Vec2(1, 0)); });
}

void BM_RayCastClosest(benchmark::State& state)
{
    World2D::ContactInfo hit;
    RunGrid(state,
            [&](FilledGrid& f, size_t i)
            {
                benchmark::DoNotOptimize(
                    f.Grid().RayCastClosest(f.Start(i), f.End(i), &hit, nullptr, nullptr, nullptr));
            });
}

void BM_SphereCastClosest(benchmark::State& state)
{
    World2D::ContactInfo hit;
    RunGrid(state,
            [&](FilledGrid& f, size_t i)
            {
                benchmark::DoNotOptimize(
                    f.Grid().SphereCastClosest(f.Start(i), f.End(i), 1.5f, &hit, nullptr, nullptr, nullptr));
            });
}

// Three sizes a factor of ten apart let Complexity() fit a growth curve to the count given to
// SetComplexityN.
#define GRID_BENCHMARK(name) BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()
GRID_BENCHMARK(BM_BoxQuery);
GRID_BENCHMARK(BM_ShapeQuery);
GRID_BENCHMARK(BM_SegmentQuery);
GRID_BENCHMARK(BM_OrientedBoxQuery);
GRID_BENCHMARK(BM_MoveShape);
GRID_BENCHMARK(BM_RayCastClosest);
GRID_BENCHMARK(BM_SphereCastClosest);

} // namespace
