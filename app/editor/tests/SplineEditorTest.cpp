#include "Vorn/Spline.h"
#include "Vorn/SplineEditor.h"

#include <gtest/gtest.h>

namespace Vorn
{
namespace
{

TEST(SplineEditorTest, CreatedSplinesJoinTheListInOrderAndRemovingForgetsOnlyThatOne)
{
    SplineEditor editor;
    Spline* first = editor.CreateSpline();
    Spline* second = editor.CreateSpline();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(editor.GetSplines().size(), 2u);
    EXPECT_EQ(editor.GetSplines()[0].GetReferenceCount(), 1) << "the editor holds one reference";
    EXPECT_EQ(editor.GetSplines()[0].Get(), first);
    EXPECT_EQ(editor.GetSplines()[1].Get(), second);

    editor.SetCurrentSpline(second);
    editor.RemoveSpline(first);
    ASSERT_EQ(editor.GetSplines().size(), 1u);
    EXPECT_EQ(editor.GetSplines()[0].Get(), second);
    EXPECT_EQ(editor.GetCurrentSpline(), second) << "another spline's removal keeps the current one";
    EXPECT_EQ(editor.FindHandle(first), nullptr);

    editor.RemoveSpline(second);
    EXPECT_TRUE(editor.GetSplines().empty());
    EXPECT_EQ(editor.GetCurrentSpline(), nullptr);
}

TEST(SplineEditorTest, RemovingASplineOutsideTheListChangesNothing)
{
    SplineEditor editor;
    Spline* kept = editor.CreateSpline();
    editor.SetCurrentSpline(kept);
    SplineHandle outside = SplineHandle::Create();

    editor.RemoveSpline(outside.Get());
    editor.RemoveSpline(nullptr);
    EXPECT_EQ(editor.GetSplines().size(), 1u);
    EXPECT_EQ(editor.GetCurrentSpline(), kept);
    EXPECT_EQ(outside.GetReferenceCount(), 1);
    outside.Release();
}

TEST(SplineEditorTest, ASplineHeldByAPieceOutlivesTheEditorsRemoval)
{
    SplineEditor editor;
    Spline* spline = editor.CreateSpline();
    spline->AppendNode()->Position = Math::Vec3(4.0f, 5.0f, 0.0f);
    SplineHandle piece = *editor.FindHandle(spline);
    ASSERT_EQ(piece.GetReferenceCount(), 2);

    editor.RemoveSpline(spline);
    EXPECT_EQ(piece.GetReferenceCount(), 1);
    ASSERT_EQ(piece->GetNodeCount(), 1);
    EXPECT_FLOAT_EQ(piece->Nodes[0].Position.x, 4.0f);
    piece.Release();
}

TEST(SplineEditorTest, ACopyIsANewSplineOfTheListThatEditsApart)
{
    SplineEditor editor;
    Spline* source = editor.CreateSpline();
    source->AppendNode()->Position = Math::Vec3(0.0f, 0.0f, 0.0f);
    source->AppendNode()->Position = Math::Vec3(10.0f, 0.0f, 0.0f);
    source->Decorations.push_back(SplineDecorationInstance());
    source->RebuildCurve();

    Spline* copy = editor.CopySpline(*source);
    ASSERT_NE(copy, source);
    ASSERT_EQ(editor.GetSplines().size(), 2u);
    EXPECT_EQ(editor.GetSplines()[1].Get(), copy);
    ASSERT_EQ(copy->GetNodeCount(), 2);
    EXPECT_EQ(copy->Decorations.size(), 1u);
    EXPECT_FALSE(copy->IsEmpty()) << "the copy's curve is rebuilt";

    copy->Nodes[1].Position = Math::Vec3(20.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(source->Nodes[1].Position.x, 10.0f);
}

} // namespace
} // namespace Vorn
