/*
 * Checks the loading of the animation pack at start-up, once with a pack of two groups written
 * through the test rig and once with no pack at all. Both tests read the outcome from the captured
 * log, from group lookups by name and from the allocator that the manager is left with.
 */
#include "Anim/AnimGroup.h"
#include "System/MemoryAllocator.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/MyApp.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

namespace
{

const char* const Pack = "animations/anims.all";

TEST(AnimationPack, ThePacksGroupsAreFoundByNameAfterTheLoad)
{
    AnimTest::ManagerRig rig;
    rig.WriteFile(
        Pack, Anim::WriteAnimationFile({{"Walker", {AnimTest::SwingAnimation("walk", 30, 2, 0.3f, true)}},
                                        {"Flyer", {AnimTest::SwingAnimation("fly", 20, 1, 0.1f, false)}}}));
    // Created before the load so that its log lines are caught.
    TestSupport::LogCapture log;
    MyApp::LoadAnimationPack(Pack, false);
    EXPECT_FALSE(log.Contains("WARNING>")) << log.Text();
    Anim::AnimGroup* walker = rig.Manager().QueryGroup("Walker", false);
    Anim::AnimGroup* flyer = rig.Manager().QueryGroup("Flyer", false);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(flyer, nullptr);
    EXPECT_EQ(walker->GetNumAnimations(), 1u);
    // The load must leave allocator 0 in place; the other test expects the same with the flag true
    // and the file missing.
    EXPECT_EQ(&rig.Manager().GetAnimUncompressionAllocator(), &System::MemoryAllocator::GetAllocator(0));
}

TEST(AnimationPack, AMissingPackIsOneWarningAndStartUpGoesOn)
{
    AnimTest::ManagerRig rig;
    TestSupport::LogCapture log;
    MyApp::LoadAnimationPack(Pack, true);
    // The count is exact, so a repeated warning fails as well as a missing one.
    EXPECT_EQ(log.Count("WARNING> No animation binary file found 'animations/anims.all', no animations "
                        "loaded...\n"),
              1)
        << log.Text();
    EXPECT_EQ(rig.Manager().QueryGroup("Walker", false), nullptr);
    EXPECT_EQ(&rig.Manager().GetAnimUncompressionAllocator(), &System::MemoryAllocator::GetAllocator(0))
        << "whatever the load gave";
}

} // namespace
