// The edit tool dragging every node of a 500-node spline: each step moves them all onto the grid and
// rebuilds the curve, in milliseconds a step.
#include "Vorn/Spline.h"
#include "Vorn/SplineEditor.h"
#include "support/SplineKeys.h"
#include "support/SplineShapes.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int DraggedNodes = 500;
constexpr unsigned char BenchKeyLeftShift = 0x2A;

void DragAllNodes(benchmark::State& state)
{
    SplineToolTest::InstallKeyboard();
    {
        Vorn::SplineEditor editor;
        editor.SetGridStep(Math::Vec2(2.5f, 2.5f));
        Vorn::Spline* spline = editor.CreateSpline();
        spline->SetTransform(Math::Mat4::Identity);
        std::vector<Math::Vec3> points;
        for (int i = 0; i < DraggedNodes; ++i)
            points.emplace_back(5.0f * static_cast<float>(i), (i % 2) * 5.0f, 0.0f);
        PieceTest::ShapeSpline(*spline, points, false);
        editor.SetCurrentSpline(spline);
        editor.SetTool(Vorn::SplineEditor::ToolEdit);

        // Every node selected, then a press on the first one that becomes a drag of them all.
        SplineToolTest::ApplyKey(BenchKeyLeftShift, true);
        for (const Math::Vec3& point : points)
        {
            editor.SetPointer(Math::Vec2(point.x, point.y));
            editor.OnButtonDown(0);
            editor.OnButtonUp(0);
        }
        SplineToolTest::ApplyKey(BenchKeyLeftShift, false);
        if (editor.GetEditTool().GetSelection().size() != DraggedNodes)
            state.SkipWithError("not every node is selected");
        editor.SetPointer(Math::Vec2(0.0f, 0.0f));
        editor.OnButtonDown(0);

        int step = 0;
        for (auto _ : state)
        {
            // Back and forth by more than a cell, so every step moves every node.
            const float x = (++step % 2) * 3.0f;
            editor.SetPointer(Math::Vec2(x, x));
            editor.Update(20.0f);
        }
        if (!editor.GetEditTool().IsDragging())
            state.SkipWithError("the press never became a drag");
        editor.OnButtonUp(0);
        state.SetItemsProcessed(state.iterations() * DraggedNodes);
    }
    SplineToolTest::RemoveKeyboard();
}

} // namespace

BENCHMARK(DragAllNodes)->Unit(benchmark::kMillisecond);
