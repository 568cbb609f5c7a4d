/*
 * Exercises an animated piece from naming its group and animation, through initialisation, to
 * destruction and cloning. The fixture loads a pack with one group, "G", holding one animation,
 * "loop". The names are only settings: the piece has a loop to play after OnInitialized, and gives
 * it up in OnDestructed.
 */
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Vorn/StaticAnimated.h"
#include "support/AnimTestKit.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Vorn::StaticAnimated;

using AnimatedPtr = PieceTest::Owned<StaticAnimated>;

class StaticAnimatedTest : public testing::Test
{
protected:
    StaticAnimatedTest()
    {
        StaticAnimated::RegClass();
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(
            m_Animations.LoadPack("p.all", {{"G", {AnimTest::SwingAnimation("loop", 30, 2, 0.5f, true)}}}));
    }

    // Leaves OnInitialized to the test, so settings and running state can be checked apart.
    AnimatedPtr NewPiece(const char* group, const char* name)
    {
        AnimatedPtr piece(static_cast<StaticAnimated*>(StaticAnimated::Inst()));
        piece->SetAnimGroup(group);
        piece->SetDefaultAnimName(name);
        return piece;
    }

    // Declared first, so it is built before the animations and destroyed after them.
    PieceTest::PieceRig m_Rig;
    AnimTest::ManagerRig m_Animations;
};

TEST_F(StaticAnimatedTest, TheGroupPropertyReadsTheNameOfTheGroupFound)
{
    AnimatedPtr piece(static_cast<StaticAnimated*>(StaticAnimated::Inst()));
    EXPECT_EQ(piece->GetAnimGroup(), "");
    struct Row
    {
        const char* Written;
        const char* Read;
    };
    // The order matters: the unknown name is written over a group that was found, so an empty read
    // shows that "G" was dropped. SetProperty still returns true for it.
    for (const Row& row : {Row{"G", "G"}, Row{"Nowhere", ""}})
    {
        SCOPED_TRACE(row.Written);
        EXPECT_TRUE(piece->SetProperty(System::TString("AnimGroup"), System::TString(row.Written)));
        System::TString text;
        EXPECT_TRUE(piece->GetProperty(System::TString("AnimGroup"), &text));
        EXPECT_EQ(text, row.Read);
    }
}

TEST_F(StaticAnimatedTest, AnAnimationNameGivesALoopAndNoNameNone)
{
    AnimatedPtr still = NewPiece("G", "");
    still->OnInitialized();
    EXPECT_EQ(still->GetAnimation(), nullptr);
    // The callback is in place even for a piece with nothing to play.
    EXPECT_EQ(still->GetAnimationCallback(), &StaticAnimated::AnimationCallback);
    AnimatedPtr moving = NewPiece("G", "loop");
    moving->OnInitialized();
    ASSERT_NE(moving->GetAnimation(), nullptr);
    EXPECT_NE(moving->GetAnimation()->GetAnimation(), nullptr);
}

TEST_F(StaticAnimatedTest, CopiesStartAtDifferentPointsOfTheLoop)
{
    AnimatedPtr first = NewPiece("G", "loop");
    AnimatedPtr second = NewPiece("G", "loop");
    first->OnInitialized();
    second->OnInitialized();
    const float a = first->GetAnimation()->GetNormalizedTime();
    const float b = second->GetAnimation()->GetNormalizedTime();
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 1.0f);
    // Both pieces have identical settings, so the difference can only come from the starting point
    // each one is given.
    EXPECT_NE(a, b);
}

TEST_F(StaticAnimatedTest, DestructionLetsGoOfTheLoop)
{
    AnimatedPtr piece = NewPiece("G", "loop");
    piece->OnInitialized();
    piece->OnDestructed();
    EXPECT_EQ(piece->GetAnimation(), nullptr);
    // A copy never shares the loop.
    piece->OnInitialized();
    // The original is initialised again first, so there is a live loop that the clone could have
    // shared. The names are copied, so the clone can build its own.
    AnimatedPtr copy(static_cast<StaticAnimated*>(piece->Clone()));
    EXPECT_EQ(copy->GetAnimation(), nullptr);
    EXPECT_EQ(copy->GetDefaultAnimName(), "loop");
    EXPECT_EQ(copy->GetAnimGroup(), "G");
}

} // namespace
