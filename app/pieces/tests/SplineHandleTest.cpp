/*
 * Checks how SplineHandle counts the holders of one spline. Copying a handle adds a reference,
 * Release drops one, and the handle whose Release brings the count to zero turns empty. Moving
 * hands the reference over and leaves the source empty.
 */
#include "Vorn/Spline.h"
#include "Vorn/SplineHandle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Vorn
{
namespace
{

TEST(SplineHandleTest, ASplineWithTwoHoldersLivesUntilBothLetGo)
{
    SplineHandle piece = SplineHandle::Create();
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece.GetReferenceCount(), 1);
    piece->AppendNode()->Position = Math::Vec3(1, 2, 0);
    piece->Decorations.push_back(SplineDecorationInstance());

    SplineHandle editor = piece;
    EXPECT_EQ(piece.Get(), editor.Get());
    EXPECT_EQ(editor.GetReferenceCount(), 2);

    // The piece handle keeps the address but no longer owns a reference, so from here the spline
    // is read through the editor handle.
    piece.Release();
    EXPECT_EQ(editor.GetReferenceCount(), 1);
    EXPECT_EQ(piece.Get(), editor.Get()) << "a release above zero leaves the pointer";
    EXPECT_EQ(editor->GetNodeCount(), 1);

    editor.Release();
    EXPECT_EQ(editor.Get(), nullptr);
    EXPECT_FALSE(editor);
    EXPECT_EQ(editor.GetReferenceCount(), 0);
}

TEST(SplineHandleTest, AssigningSharesWithoutReleasingAndEmptyHandlesHoldNothing)
{
    SplineHandle first = SplineHandle::Create();
    SplineHandle second = SplineHandle::Create();
    Spline* const firstSpline = first.Get();
    // Assignment does not release what the target held, so second gives up its own spline first;
    // the count of 2 is then the two holders of firstSpline.
    second.Release();
    second = first;
    EXPECT_EQ(second.Get(), firstSpline);
    EXPECT_EQ(first.GetReferenceCount(), 2);
    second.Release();
    first.Release();
    EXPECT_FALSE(first);

    SplineHandle empty;
    EXPECT_EQ(empty.Get(), nullptr);
    SplineHandle copy = empty;
    copy.Release();
    EXPECT_FALSE(copy);
}

// A handle made or grown from temporaries holds one reference each, so one Release ends its spline.
TEST(SplineHandleTest, HandlesMadeFromTemporariesHoldOneReference)
{
    SplineHandle assigned;
    assigned = SplineHandle::Create();
    EXPECT_EQ(assigned.GetReferenceCount(), 1);

    // Nothing is reserved, so growing to twenty entries relocates the handles; a count still at 1
    // shows that relocation adds no reference.
    std::vector<SplineHandle> list;
    for (int i = 0; i < 20; ++i)
        list.push_back(SplineHandle::Create());
    for (SplineHandle& handle : list)
        EXPECT_EQ(handle.GetReferenceCount(), 1);

    SplineHandle moved = std::move(assigned);
    EXPECT_FALSE(assigned);
    EXPECT_EQ(moved.GetReferenceCount(), 1);
    moved.Release();
    EXPECT_FALSE(moved);
    for (SplineHandle& handle : list)
    {
        handle.Release();
        EXPECT_FALSE(handle);
    }
}

} // namespace
} // namespace Vorn
