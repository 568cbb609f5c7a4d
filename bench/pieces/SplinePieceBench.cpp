// Spline ground built from a closed spline of 1 250 and of 5 000 nodes round a circle of radius 1 000: the
// fill alone (sampled point by point, each sample prepared for by UpdateSimpleContours, then triangulated),
// the whole mesh generation (fill, border, decorations) and the collision outline, in milliseconds.
#include "CF/TemplateFactory.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePiece.h"
#include "Vorn/SplinePieceFill.h"
#include "Vorn/SplinePieceTemplate.h"
#include "support/BorderModels.h"
#include "support/PieceRig.h"
#include "support/SplineShapes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr float Radius = 1000.0f;

void BM_BuildFill(benchmark::State& state)
{
    Vorn::Spline spline;
    PieceTest::ShapeSpline(spline, PieceTest::CirclePoints(static_cast<int>(state.range(0)), Radius), true);
    Vorn::SplineFillOptions options;
    for (auto _ : state)
    {
        const std::unique_ptr<Vorn::LitDrawBatch> fill = Vorn::BuildSplineFill(spline.Curve, options);
        if (fill->GetMaxVertices() == 0)
            state.SkipWithError("the circle was not filled");
        benchmark::DoNotOptimize(fill.get());
    }
}
BENCHMARK(BM_BuildFill)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

// A spline piece of the jungle ground over the circle, the templates loaded and the managers made.
class CirclePiece
{
public:
    explicit CirclePiece(int nodeCount)
    {
        Vorn::SplinePiece::RegClass();
        Vorn::SplinePieceTemplate::RegClass();
        PieceTest::WriteJungleGround(m_Meshes);
        CF::TemplateFactory::Inst().LoadTemplates("templates/", false, false);
        Vorn::SplinePieceTemplate::LoadAll();
        m_Piece = static_cast<Vorn::SplinePiece*>(Vorn::SplinePiece::Inst());
        m_Piece->SetCloseSpline(true);
        PieceTest::ShapeSpline(*m_Spline.Get(), PieceTest::CirclePoints(nodeCount, Radius), true);
        m_Piece->RebuildCurve(m_Spline, false);
    }
    ~CirclePiece()
    {
        m_Piece->Destruct(true);
        m_Spline.Release();
        Vorn::SplinePiece::ClearStoredSubMeshes();
        CF::TemplateFactory::Inst().ClearTemplates();
    }
    Vorn::SplinePiece& Piece() { return *m_Piece; }

private:
    // As the game ends: the entities go (the pieces' rig) while the meshes and the display are still there.
    RenderTest::MeshRig m_Meshes;
    PieceTest::PieceRig m_Pieces;
    Vorn::SplineHandle m_Spline = Vorn::SplineHandle::Create(); // the editor's reference
    Vorn::SplinePiece* m_Piece = nullptr;
};

void BM_GenerateMesh(benchmark::State& state)
{
    CirclePiece circle(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        circle.Piece().GenerateMesh(true);
        if (circle.Piece().GetSubMeshes().empty())
            state.SkipWithError("no border was built");
    }
}
BENCHMARK(BM_GenerateMesh)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BuildCollisionLines(benchmark::State& state)
{
    CirclePiece circle(static_cast<int>(state.range(0)));
    const CF::ArrayOfVec2s noPoints = circle.Piece().GetPoints();
    const CF::ArrayOfInts noLines = circle.Piece().GetLines();
    for (auto _ : state)
    {
        state.PauseTiming();
        circle.Piece().SetPoints(noPoints);
        circle.Piece().SetLines(noLines);
        state.ResumeTiming();
        circle.Piece().BuildCollisionLines(circle.Piece().GetSpline());
    }
    if (circle.Piece().GetLines().GetSize() == 0)
        state.SkipWithError("no line was built");
}
BENCHMARK(BM_BuildCollisionLines)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
