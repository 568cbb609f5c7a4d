// Editing a level of 2 000 crates on the editor page, in microseconds: picking the piece under the pointer,
// one step of dragging 200 selected crates on the grid, and one drawn frame with the grid on, 200 crates
// selected and one hovered.
#include "Entities/Camera.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "support/EditorRig.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int CrateCount = 2000;
constexpr int SelectedCount = 200;
constexpr int RowLength = 100;
constexpr float Spacing = 2.5f;

// The crates in rows of a hundred, a grid step apart, each with a pick box a little smaller than its
// place; the first 200 selected when asked.
void FillLevel(EditorTest::EditorRig& rig, bool select)
{
    for (int i = 0; i < CrateCount; ++i)
    {
        Vorn::Piece* crate = rig.AddCrate(Spacing * static_cast<float>(i % RowLength),
                                          Spacing * static_cast<float>(i / RowLength), 1.0f, 1.0f);
        if (select && i < SelectedCount)
            rig.Page().Select(crate);
    }
}

void PickPiece(benchmark::State& state)
{
    TestSupport::LogCapture quiet;
    EditorTest::EditorRig rig;
    FillLevel(rig, false);
    // The pointer sweeps the level, over a crate or between them.
    int step = 0;
    for (auto _ : state)
    {
        const float x = 0.7f * static_cast<float>(step % 350);
        const float y = 0.45f * static_cast<float>(step % 110);
        benchmark::DoNotOptimize(
            rig.Page().PickPiece(Math::Vec3(x, y, 200.0f), Math::Vec3(0.0f, 0.0f, -1.0f), Math::Vec2(x, y)));
        ++step;
    }
}

void DragSelection(benchmark::State& state)
{
    TestSupport::LogCapture quiet;
    EditorTest::EditorRig rig;
    FillLevel(rig, true);
    rig.Page().SetPointerPosition(Math::Vec3(0.0f, 0.0f, 0.0f));
    rig.Page().StartSelectionDrag(false);
    // Back and forth across grid points, so that every step moves the 200.
    int step = 0;
    for (auto _ : state)
    {
        const float x = (step % 2 == 0) ? 3.0f : 0.4f;
        rig.Page().SetPointerPosition(Math::Vec3(x, 0.0f, 0.0f));
        rig.Page().UpdateEditMode(20.0f);
        ++step;
    }
    state.SetItemsProcessed(state.iterations() * SelectedCount);
}

void DrawFrame(benchmark::State& state)
{
    TestSupport::LogCapture quiet;
    EditorTest::EditorRig rig;
    FillLevel(rig, true);
    Entities::Camera* camera = rig.AddCamera(Math::Vec3(0.0f, 0.0f, 200.0f));
    Msg::Message grid;
    grid.SetIntData(0x24);
    rig.Page().OnKeyPress(nullptr, &grid, nullptr);
    rig.Page().SetHoveredPiece(rig.Page().GetPieces().back());
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    for (auto _ : state)
    {
        drawer.Clear();
        rig.Page().CameraUpdate(*camera, 0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(drawer.GetShapes().size()));
}

BENCHMARK(PickPiece)->Unit(benchmark::kMicrosecond);
BENCHMARK(DragSelection)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawFrame)->Unit(benchmark::kMicrosecond);

} // namespace
