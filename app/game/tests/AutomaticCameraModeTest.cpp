// The automatic camera: choosing by priority with a seeded generator 0, blending or cutting, elapsed
// points, retries, the exclusive mode, the default point, the bounds and the point zoom.
#include "Cam/CameraData.h"
#include "System/Random.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/PointOfInterestManager.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace
{

// Gives each test a fresh point manager and camera mode, with random generator 0 seeded the same
// way so that choices repeat. Tests add points through AddPoint(), drive the mode with Update() in
// milliseconds and read the view back through Pose() or GetPose().
class AutomaticCameraModeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Cam::ICameraMode::RegClass();
        Vorn::AutomaticCameraMode::RegClass();
        m_Manager = &Vorn::PointOfInterestManager::CreateInst();
        // The fixture owns what Inst() returns and deletes it in TearDown().
        m_Mode.reset(static_cast<Vorn::AutomaticCameraMode*>(Vorn::AutomaticCameraMode::Inst()));
        Tsrand(1234, 0);
    }
    void TearDown() override
    {
        // The mode goes before the manager because its current point is a record in the manager's
        // pool.
        m_Mode.reset();
        Vorn::PointOfInterestManager::DestroyInst();
    }

    // A record of that priority looking down at (x, y) from `height`.
    Vorn::PointOfInterest* AddPoint(std::uint32_t priority, float x = 0.0f, float y = 0.0f,
                                    float height = 100.0f)
    {
        Vorn::PointOfInterest* point = nullptr;
        // Add() hands the new record back through its reference argument.
        m_Manager->Add(point);
        // The second argument is the entity the position is relative to; 0 means none, so these
        // are world coordinates.
        point->SetPosition(Math::Vec3(x, y, height), 0);
        point->SetLookat(Math::Vec3(x, y, 0.0f), 0);
        point->SetPriority(priority);
        return point;
    }

    // Asks the mode to work the view out now, so a change to the current point can show without an
    // Update() in between. GetPose() reads the pose the mode already holds.
    Cam::CameraData Pose()
    {
        Cam::CameraData pose;
        m_Mode->GetCameraData(&pose, 0.0f, 0.0f);
        return pose;
    }

    PieceTest::PieceRig m_Rig;
    Vorn::PointOfInterestManager* m_Manager = nullptr;
    std::unique_ptr<Vorn::AutomaticCameraMode> m_Mode;
};

TEST_F(AutomaticCameraModeTest, ResetStartsOverTheOriginWithTheBaseProperties)
{
    // Set before Reset() to show that it puts position and look-at back but keeps the field of
    // view and Zmax.
    m_Mode->SetFOV(0.9f);
    m_Mode->SetZmax(300.0f);
    m_Mode->Reset();
    const Cam::CameraData& pose = m_Mode->GetPose();
    EXPECT_EQ(pose.Position, Math::Vec3(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(pose.Lookat, Math::Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(pose.FOV, 0.9f);
    EXPECT_EQ(pose.Zmax, 300.0f);
    EXPECT_EQ(m_Mode->GetCurrentPoint(), nullptr);
    EXPECT_EQ(m_Mode->GetStayTime(), 4000.0f);
    EXPECT_EQ(m_Mode->GetNormalTimeBetweenPoiChange(), 4000.0f);
    EXPECT_TRUE(m_Mode->GetBounds().IsEmpty());
}

// With a highest priority of 4 the lower limit is 2, so 4, 3 and 2 can come up and 1 cannot. With
// a single 1 the half is 0 in whole numbers, and the point must be found even when 0 is drawn.
TEST_F(AutomaticCameraModeTest, ThePriorityDrawnNeverFallsBelowHalfTheHighest)
{
    struct Case
    {
        const char* What;
        std::vector<std::uint32_t> Priorities;
        std::set<std::uint32_t> Chosen; // the priorities ever picked
        size_t Points;                  // the points ever picked
    };
    const Case cases[] = {
        {"4 and 1: the 1 is never chosen", {4, 1}, {4}, 1},
        {"a single 1, even when the draw reaches 0", {1}, {1}, 1},
        {"4, 3, 2 and 1: all but the 1", {4, 3, 2, 1}, {4, 3, 2}, 3},
        {"two of the highest, either of them", {5, 5}, {5}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        m_Manager->Clear();
        // Maps each point of this case to its priority; at() below throws if the mode picks a
        // point that is not among them.
        std::map<Vorn::PointOfInterest*, std::uint32_t> priorities;
        for (std::uint32_t priority : c.Priorities)
            priorities[AddPoint(priority)] = priority;
        std::set<std::uint32_t> chosen;
        std::set<Vorn::PointOfInterest*> points;
        // Many seeds, so that each point that may be chosen turns up at least once. The seeds are
        // fixed, so the sets come out the same on every run.
        for (std::uint32_t seed = 1; seed <= 200; ++seed)
        {
            Tsrand(seed, 0);
            // Drops the point chosen with the previous seed, so each choice starts with none.
            m_Mode->Reset();
            m_Mode->ChoosePointOfInterest();
            ASSERT_NE(m_Mode->GetCurrentPoint(), nullptr);
            chosen.insert(priorities.at(m_Mode->GetCurrentPoint()));
            points.insert(m_Mode->GetCurrentPoint());
        }
        EXPECT_EQ(chosen, c.Chosen);
        EXPECT_EQ(points.size(), c.Points);
    }
}

// The limit is 2 camera heights. From 100 up, a point 150 away is within 200 and is blended to,
// while one 300 away is cut to. NoBlend forces the cut at 150 as well.
TEST_F(AutomaticCameraModeTest, ANearPointIsBlendedToAndAFarOneCutTo)
{
    struct Case
    {
        float Heights; // away, in camera heights of 100
        bool NoBlend;
        bool Blends;
    };
    for (const Case& c : {Case{1.5f, false, true}, Case{3.0f, false, false}, Case{1.5f, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.Heights << (c.NoBlend ? " no blend" : ""));
        m_Manager->Clear();
        // Puts the view back at (0, 0, 100) with no current point, so the distance is measured
        // from the same place in each case.
        m_Mode->Reset();
        Vorn::PointOfInterest* point = AddPoint(2, 100.0f * c.Heights, 0.0f);
        point->NoBlend = c.NoBlend;
        // CanBlendTo() judges distance only: it still says yes for the NoBlend case, and the flag
        // takes effect in SetPointOfInterest().
        EXPECT_EQ(m_Mode->CanBlendTo(point, m_Mode->GetPose(), 2.0f), c.Heights <= 2.0f);
        m_Mode->SetPointOfInterest(point);
        EXPECT_EQ(m_Mode->GetCurrentPoint(), point);
        EXPECT_EQ(m_Mode->GetChangeTimer(), 4000.0f);
        if (c.Blends)
        {
            EXPECT_EQ(m_Mode->GetBlendRemaining(), 1000.0f) << "half the minimum time between changes";
            EXPECT_EQ(m_Mode->GetPose().Position, Math::Vec3(0.0f, 0.0f, 100.0f)) << "not moved yet";
        }
        else
        {
            EXPECT_EQ(m_Mode->GetBlendRemaining(), 0.0f);
            EXPECT_EQ(m_Mode->GetPose().Position, Math::Vec3(100.0f * c.Heights, 0.0f, 100.0f));
            EXPECT_EQ(m_Mode->GetPose().Lookat, Math::Vec3(100.0f * c.Heights, 0.0f, 0.0f));
        }
    }
}

// The point is about 128 from the start, within the limit of 200, so it is blended to over 1000
// ms: four frames of 200 ms stay short of it and the fifth arrives.
TEST_F(AutomaticCameraModeTest, TheBlendEndsOnTheTarget)
{
    Vorn::PointOfInterest* point = AddPoint(2, 120.0f, 40.0f, 80.0f);
    m_Mode->SetPointOfInterest(point);
    float previousX = 0.0f;
    for (int frame = 0; frame < 4; ++frame)
    {
        m_Mode->Update(200.0f);
        const Cam::CameraData pose = Pose();
        EXPECT_GT(pose.Position.x, previousX) << "each frame closer";
        EXPECT_LT(pose.Position.x, 120.0f);
        previousX = pose.Position.x;
    }
    // The target moves meanwhile; the last frame of the blend lands on it all the same.
    point->SetPosition(Math::Vec3(150.0f, 40.0f, 80.0f), 0);
    m_Mode->Update(200.0f);
    const Cam::CameraData pose = Pose();
    EXPECT_EQ(pose.Position, Math::Vec3(150.0f, 40.0f, 80.0f));
    // Only the position was moved, so the look-at ends on its first target.
    EXPECT_EQ(pose.Lookat, Math::Vec3(120.0f, 40.0f, 0.0f));
    m_Mode->Update(20.0f);
    // No Update() follows this change: once the blend is over, the view is read from the point
    // itself.
    point->SetLookat(Math::Vec3(0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(Pose().Lookat, Math::Vec3(0.0f, 0.0f, 0.0f)) << "after the blend the view follows the point";
}

// A point of priority 0 serves as the default. The mode turns to it when the current point ends,
// with a blend of 10000 ms instead of the 1000 ms used between ordinary points.
TEST_F(AutomaticCameraModeTest, AnElapsedPointFallsBackToTheDefault)
{
    Vorn::PointOfInterest* fallback = AddPoint(0, 0.0f, 0.0f, 300.0f);
    Vorn::PointOfInterest* point = AddPoint(5, 400.0f, 0.0f);
    m_Mode->SetPointOfInterest(point);
    // No time left marks the point as elapsed, which the next Update() acts on.
    point->RemainingTime = 0.0f;
    TestSupport::LogCapture log;
    m_Mode->Update(20.0f);
    EXPECT_EQ(log.Text(), "Current PoI has elapsed\nSetting PoI to NULL...\nBlending to default PoI...\n");
    EXPECT_EQ(m_Mode->GetCurrentPoint(), fallback);
    EXPECT_EQ(m_Mode->GetHoldRemaining(), 4000.0f) << "the stay time";
    EXPECT_EQ(m_Mode->GetBlendRemaining(), 10000.0f) << "the blend time";

    // A given-back point stays shown until it ends.
    Vorn::PointOfInterest* other = AddPoint(5, 0.0f, 50.0f);
    m_Mode->SetPointOfInterest(other);
    m_Manager->Remove(other);
    // Read back from the mode, which still refers to the record after Remove().
    Vorn::PointOfInterest* stale = m_Mode->GetCurrentPoint();
    m_Mode->Update(20.0f);
    EXPECT_EQ(m_Mode->GetCurrentPoint(), stale);

    // Without a default the view stays where it is.
    m_Manager->Clear();
    // Ends the shown point by hand. The manager has just been cleared, so there is no default to
    // turn to and the current point becomes null.
    stale->Priority = Vorn::PointOfInterest::Inactive;
    const Cam::CameraData before = Pose();
    m_Mode->Update(20.0f);
    EXPECT_EQ(m_Mode->GetCurrentPoint(), nullptr);
    EXPECT_EQ(Pose().Position, before.Position);
}

TEST_F(AutomaticCameraModeTest, APointWhoseEntityIsGoneEnds)
{
    Entities::SceneEntity* entity = m_Rig.Add(5, "target");
    entity->SetPosition(Math::Vec3(30.0f, 10.0f, 0.0f));
    m_Rig.Manager().Flush();
    Vorn::PointOfInterest* point = AddPoint(2);
    // Both offsets are relative to entity 5 at (30, 10, 0), so the camera belongs at (30, 10,
    // 500). That is over 200 from the start at height 100, hence the cut.
    point->SetPosition(Math::Vec3(0.0f, 0.0f, 500.0f), 5);
    point->SetLookat(Math::Vec3(0.0f, 0.0f, 0.0f), 5);
    m_Mode->SetPointOfInterest(point);
    EXPECT_EQ(m_Mode->GetPose().Position, Math::Vec3(30.0f, 10.0f, 500.0f)) << "cut, relative to the entity";
    m_Rig.Manager().Release(5, true);
    m_Rig.Manager().Flush();
    // The pose is asked for before RemainingTime is read: with the entity gone, the point has no
    // time left and the last pose is kept. The next Update() then reports it as elapsed.
    const Cam::CameraData pose = Pose();
    EXPECT_EQ(point->RemainingTime, 0.0f);
    EXPECT_EQ(pose.Position, Math::Vec3(30.0f, 10.0f, 500.0f)) << "the pose stays";
    TestSupport::LogCapture log;
    m_Mode->Update(20.0f);
    EXPECT_TRUE(log.Contains("Current PoI has elapsed\n"));
}

// The change timer runs down from 4000 to 0, where the choice falls on the same point and the
// timer is not restarted. It then goes on to -200, -300 and -301, and only the last is below the
// retry limit of -300.
TEST_F(AutomaticCameraModeTest, WithNoChangeTheChoiceIsRetriedEvery300Ms)
{
    Vorn::PointOfInterest* low = AddPoint(1);
    m_Mode->SetPointOfInterest(low);
    m_Mode->Update(4000.0f);
    EXPECT_EQ(m_Mode->GetCurrentPoint(), low) << "the only point, chosen again";
    EXPECT_EQ(m_Mode->GetChangeTimer(), 0.0f);
    // With 4 as the highest priority the lower limit is 2, so the point of 1 cannot be drawn again
    // and the outcome does not depend on the seed.
    Vorn::PointOfInterest* high = AddPoint(4, 10.0f, 0.0f);
    m_Mode->Update(200.0f);
    EXPECT_EQ(m_Mode->GetCurrentPoint(), low);
    m_Mode->Update(100.0f);
    EXPECT_EQ(m_Mode->GetCurrentPoint(), low) << "-300 is not below -300";
    m_Mode->Update(1.0f);
    EXPECT_EQ(m_Mode->GetCurrentPoint(), high);
    EXPECT_EQ(m_Mode->GetChangeTimer(), 4000.0f);
}

TEST_F(AutomaticCameraModeTest, TheExclusiveModeOnlyTakesPointsOf1000)
{
    AddPoint(0); // the default
    Vorn::PointOfInterest* shown = AddPoint(5, 10.0f, 0.0f);
    m_Mode->SetPointOfInterest(shown);
    m_Mode->SetExclusiveMode(true);
    EXPECT_EQ(m_Mode->GetCurrentPoint(), shown) << "nothing of 1000: the point stays";
    shown->RemainingTime = 0.0f;
    m_Mode->Update(3000.0f);
    // The default was added first, so it is record 0 of the pool.
    EXPECT_EQ(m_Mode->GetCurrentPoint(), &m_Manager->GetPool()[0]) << "then the default";

    Vorn::PointOfInterest* first = AddPoint(1000, 20.0f, 0.0f);
    AddPoint(1000, 30.0f, 0.0f);
    // Left and entered again, because the point of 1000 is looked for on entering the mode.
    m_Mode->SetExclusiveMode(false);
    m_Mode->SetExclusiveMode(true);
    EXPECT_EQ(m_Mode->GetCurrentPoint(), first) << "the lowest index of 1000";
    EXPECT_TRUE(m_Mode->GetExclusiveMode());
}

TEST_F(AutomaticCameraModeTest, TheLookAtStaysInsideTheBoundsAndThePointZoomDividesTheView)
{
    Vorn::PointOfInterest* point = AddPoint(2, 500.0f, -300.0f, 90.0f);
    point->Zoom = 2.0f;
    m_Mode->SetPointZoom(true);
    // The point is far beyond 200 from the start, so this cuts to it and the pose can be checked
    // at once.
    m_Mode->SetPointOfInterest(point);
    Cam::CameraData pose = Pose();
    EXPECT_EQ(pose.Lookat, Math::Vec3(500.0f, -300.0f, 0.0f)) << "no bounds, no clamp";
    // A zoom of 2 halves the field of view, so it is 1.4 without the zoom.
    EXPECT_FLOAT_EQ(pose.FOV, 0.7f);

    // The look-at is clamped from 500 to 300 in x and from -300 to -200 in y. The camera shifts by
    // the same -200 and +100, which keeps the viewing direction. The height of 0 lies inside the
    // thin z range, so z does not change.
    m_Mode->SetBounds(
        Math::AABB(Math::Vec3(-300.0f, -200.0f, -0.0001f), Math::Vec3(300.0f, 200.0f, 0.0001f)));
    pose = Pose();
    EXPECT_EQ(pose.Lookat, Math::Vec3(300.0f, -200.0f, 0.0f));
    EXPECT_EQ(pose.Position, Math::Vec3(300.0f, -200.0f, 90.0f)) << "moved by the same amount";
}

} // namespace
