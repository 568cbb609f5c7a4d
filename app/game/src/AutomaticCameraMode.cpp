/*
 * Drives a camera pose from one point of interest to the next. Update runs the timers and picks
 * points, at random with a leaning to high priorities or by the exclusive priority alone, while
 * GetCameraData moves the stored pose towards the current point and keeps it in bounds. Near
 * points are blended to and far ones are cut to. The pose, the current point and the blend times
 * are shared by both, so GetCameraData changes state and is meant to follow Update.
 */
#include "Vorn/AutomaticCameraMode.h"

#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "System/Log.h"
#include "System/Random.h"
#include "System/TVector.h"
#include "Vorn/PointOfInterestManager.h"

#include <algorithm>

namespace Vorn
{

namespace
{

// Shared by every automatic camera.
System::TVector<PointOfInterest*>& Candidates()
{
    static System::TVector<PointOfInterest*> candidates;
    return candidates;
}

constexpr float RetryMs = 300.0f;
constexpr float MinimumCameraHeight = 10.0f;

// The offset, relative to the entity when one is named; an entity that is gone ends the point.
Math::Vec3 ResolvePoint(PointOfInterest& point, const Math::Vec3& offset, System::EntityId entity)
{
    if (entity == 0)
        return offset;
    if (const Entities::SceneEntity* found = Entities::EntitiesManager::Inst().QueryEntity(entity))
        return offset + GetEntityOrigin(*found);
    // Exactly 0 marks the record as ended. This is written to the pool record itself, so callers
    // must check it again after resolving.
    point.RemainingTime = 0.0f;
    return offset;
}

Math::Vec3 ResolvePosition(PointOfInterest& point)
{
    return ResolvePoint(point, point.PositionOffset, point.PositionEntity);
}

Math::Vec3 ResolveLookat(PointOfInterest& point)
{
    return ResolvePoint(point, point.LookatOffset, point.LookatEntity);
}

// Calls visit on every valid record below the high-water mark, in pool order, until it answers true.
template <typename Visit> void ForEachValid(Visit visit)
{
    PointOfInterestManager* manager = PointOfInterestManager::Inst();
    if (!manager)
        return;
    PointOfInterest* pool = manager->GetPool().data();
    for (std::uint32_t i = 0; i < manager->GetHighWater(); ++i)
        if (pool[i].IsValid() && visit(pool[i]))
            return;
}

} // namespace

CF_IMPLEMENT_CLASS_CUSTOM(AutomaticCameraMode, "AutomaticCameraMode", 1)
CF_GENERATE_SERIALIZE(AutomaticCameraMode)
CF_GENERATE_COPY_FROM(AutomaticCameraMode)

void AutomaticCameraMode::Describe(CF::ClassBuilder<AutomaticCameraMode>& c)
{
    using C = AutomaticCameraMode;
    c.Property<CF::PRT_Float>("StayTime", &C::GetStayTime, &C::SetStayTime, 4000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("BlendTime", &C::GetBlendTime, &C::SetBlendTime, 10000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 30000.0f);
    c.Property<CF::PRT_Float>("MaxBlendDistance", &C::GetMaxBlendDistance, &C::SetMaxBlendDistance, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MinimumTimeBetweenPoiChange", &C::GetMinimumTimeBetweenPoiChange,
                              &C::SetMinimumTimeBetweenPoiChange, 2000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("NormalTimeBetweenPoiChange", &C::GetNormalTimeBetweenPoiChange,
                              &C::SetNormalTimeBetweenPoiChange, 4000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
}

AutomaticCameraMode::AutomaticCameraMode() : Cam::ICameraMode()
{
    // Defaults come first because Reset reads the field of view, up vector and depth range from
    // the properties.
    CF::ClassLevel<AutomaticCameraMode>::ConstructDefaults(*this);
    Reset();
}

AutomaticCameraMode::AutomaticCameraMode(const AutomaticCameraMode& source) : Cam::ICameraMode(source)
{
    CF::ClassLevel<AutomaticCameraMode>::ConstructCopy(*this, source);
    // A copy takes the source's properties but starts with no current point and a fresh pose.
    Reset();
}

void AutomaticCameraMode::Reset()
{
    m_Current = nullptr;
    m_BlendRemaining = 0.0f;
    // From zero, the first choice waits until the timer falls below -300: with 16 ms steps, the
    // 19th update.
    m_ChangeTimer = 0.0f;
    m_Pose.Position = Math::Vec3(0.0f, 0.0f, 100.0f);
    m_Pose.Lookat = Math::Vec3(0.0f, 0.0f, 0.0f);
    m_Pose.Up = GetUp();
    m_Pose.FOV = GetFOV();
    m_Pose.Zmax = GetZmax();
    m_Pose.Zmin = GetZmin();
    m_PointZoom = false;
    m_Exclusive = false;
    Candidates().reserve(16);
}

void AutomaticCameraMode::SetExclusiveMode(bool on)
{
    if (on == m_Exclusive)
        return;
    m_Exclusive = on;
    // Chooses at once instead of waiting for the timer. If no exclusive point is valid, the
    // current one stays.
    ChoosePointOfInterest();
}

// Needs a current point. Resolving either end may end the point when its entity is gone, so
// position and look-at are both put back then and the pose never mixes two points.
void AutomaticCameraMode::ApplyPointOfInterest(Cam::CameraData& pose)
{
    pose.Up = GetUp();
    const Math::Vec3 previousLookat = pose.Lookat;
    pose.Lookat = ResolveLookat(*m_Current);
    if (!m_Current->IsRunning())
    {
        pose.Lookat = previousLookat;
        return;
    }
    const Math::Vec3 previousPosition = pose.Position;
    pose.Position = ResolvePosition(*m_Current);
    if (!m_Current->IsRunning())
    {
        pose.Position = previousPosition;
        pose.Lookat = previousLookat;
        return;
    }
    pose.FOV = GetFOV();
    if (m_PointZoom)
        pose.FOV /= m_Current->Zoom;
}

bool AutomaticCameraMode::CanBlendTo(PointOfInterest* point, const Cam::CameraData& pose, float maxDistance)
{
    const Math::Vec3 position = ResolvePosition(*point);
    const Math::Vec3 lookat = ResolveLookat(*point);
    if (!point->IsValid())
        return false;
    // The farther of the two moves decides, and the reach scales with the lower camera height.
    // With a maximum of 2 and heights 100 and 30, anything beyond 60 is a cut.
    const float distanceSq =
        std::max((position - pose.Position).LengthSq(), (lookat - pose.Lookat).LengthSq());
    const float height = std::max(MinimumCameraHeight, std::min(pose.Position.z, position.z));
    const float reach = maxDistance * height;
    return distanceSq <= reach * reach;
}

void AutomaticCameraMode::ExtendBlend(float timeMs)
{
    // A longer blend already under way is kept. Setting both times makes the next fraction count
    // from this moment.
    if (m_BlendRemaining < timeMs)
        m_BlendRemaining = m_BlendPrevious = timeMs;
}

void AutomaticCameraMode::SetPointOfInterest(PointOfInterest* point)
{
    if (point)
    {
        // Picking the current point again leaves its timers alone, so the next try comes after the
        // short retry delay.
        if (point == m_Current)
            return;
        // Set before the cut below, which applies the current point to the pose.
        m_Current = point;
        m_ChangeTimer = m_NormalChangeTime;
        m_BlendRemaining = 0.0f;
        m_HoldRemaining = 0.0f;
        if (!point->NoBlend && CanBlendTo(point, m_Pose, m_MaxBlendDistance))
        {
            ExtendBlend(m_MinimumChangeTime / 2.0f);
            m_HoldRemaining = 0.0f;
        }
        else
        {
            ApplyPointOfInterest(m_Pose);
        }
        return;
    }

    Tprintf("Setting PoI to NULL...\n");
    PointOfInterest* const ended = m_Current;
    // The difference is the time since the last change. With 4000 normal, 2000 minimum and 1500
    // left on the timer, 2500 ms have passed, so another point is tried at once; a point that
    // ended sooner goes to the default instead.
    if (m_NormalChangeTime - m_ChangeTimer > m_MinimumChangeTime)
        ChoosePointOfInterest();
    if (m_Current != ended)
        return;
    Tprintf("Blending to default PoI...\n");
    PointOfInterestManager* manager = PointOfInterestManager::Inst();
    // Record 0 of the pool serves as the default. When it is free there is no current point, and
    // the pose stays where it is.
    if (!manager || manager->GetPool().empty() || manager->GetPool()[0].Free)
    {
        m_Current = nullptr;
        return;
    }
    // The pose stands still for the stay time before the long blend begins. The change timer is
    // not restarted, so a regular choice may cut this short.
    m_HoldRemaining = m_StayTime;
    m_Current = &manager->GetPool()[0];
    ExtendBlend(m_BlendTime);
}

void AutomaticCameraMode::ChoosePointOfInterest()
{
    bool any = false;
    std::uint32_t highest = 0;
    PointOfInterest* exclusive = nullptr;
    ForEachValid(
        [&](PointOfInterest& point)
        {
            if (m_Exclusive)
            {
                if (point.Priority != PointOfInterest::ExclusivePriority)
                    return false;
                // The first exclusive record in pool order wins, and answering true ends the walk.
                exclusive = &point;
                return true;
            }
            highest = any ? std::max(highest, point.Priority) : point.Priority;
            any = true;
            return false;
        });
    if (m_Exclusive)
    {
        if (exclusive)
            SetPointOfInterest(exclusive);
        return;
    }
    if (!any)
        return;

    // Each step down stops with a chance of 4 in 10, and never below half the highest priority.
    std::uint32_t priority = highest;
    // With a highest of 4 the draw gives 4, 3 or 2 with chances of 40%, 24% and 36%.
    while (priority > highest / 2)
    {
        if (Trand(0) % 10 <= 3)
            break;
        --priority;
    }
    // A highest of 1 can step down to 0, so it is put back; priority 0 is drawn only when nothing
    // higher is valid.
    if (highest > 0 && priority == 0)
        priority = highest;

    System::TVector<PointOfInterest*>& candidates = Candidates();
    candidates.clear();
    // The drawn priority may have no point, so the search climbs until one does. It ends at the
    // highest at the latest: with points at 4 and 1, a draw of 2 climbs to 4.
    while (candidates.empty())
    {
        ForEachValid(
            [&](PointOfInterest& point)
            {
                if (point.Priority == priority)
                    candidates.push_back(&point);
                return false;
            });
        ++priority;
    }
    SetPointOfInterest(candidates[Trand(0) % candidates.size()]);
}

void AutomaticCameraMode::Update(float dtMs)
{
    m_HoldRemaining -= dtMs;
    // The blend time runs only once the hold is over, so a held blend keeps its full length.
    if (m_HoldRemaining <= 0.0f)
        m_BlendRemaining -= dtMs;

    const float before = m_ChangeTimer;
    m_ChangeTimer -= dtMs;
    // Crossing zero triggers one choice. If that leaves the timer unset, the branch below tries
    // again each time it falls past the retry delay.
    if (before > 0.0f && m_ChangeTimer <= 0.0f)
    {
        ChoosePointOfInterest();
    }
    else if (before <= 0.0f && m_ChangeTimer < -RetryMs)
    {
        // Cleared before choosing, since a new point sets the timer to its full value.
        m_ChangeTimer = 0.0f;
        ChoosePointOfInterest();
    }

    // Checked last, so a point just replaced by the timer is not reported as ended.
    if (m_Current && !m_Current->IsRunning())
    {
        Tprintf("Current PoI has elapsed\n");
        SetPointOfInterest(nullptr);
    }
}

void AutomaticCameraMode::GetCameraData(Cam::CameraData* out, float /*aspect*/, float /*fov*/)
{
    if (m_HoldRemaining <= 0.0f && m_Current)
    {
        // Starting from the current pose means a point that ends while being resolved leaves
        // position and look-at unchanged.
        Cam::CameraData target = m_Pose;
        ApplyPointOfInterest(target);
        if (m_BlendRemaining <= 0.0f)
        {
            m_Pose = target;
        }
        else
        {
            // The fraction is the share of the remaining time used since the last call: 1000 to
            // 900 gives 0.1, then 900 to 800 gives 0.11, an even pace towards a still target. A
            // second call without an update gives 0.
            const float t =
                m_BlendPrevious < 0.0001f ? 1.0f : (m_BlendPrevious - m_BlendRemaining) / m_BlendPrevious;
            const Cam::CameraData from = m_Pose;
            Cam::CameraData::Blend(from, target, &m_Pose, t);
            m_BlendPrevious = m_BlendRemaining;
        }
    }

    const Math::Vec3 lookat(m_Pose.Lookat.x, m_Pose.Lookat.y, 0.0f);
    if (!m_Bounds.IsEmpty() && !m_Bounds.Contains(lookat))
    {
        Math::Vec3 clamped = lookat;
        for (int axis = 0; axis < 2; ++axis)
        {
            if (clamped[axis] < m_Bounds.min[axis])
                clamped[axis] = m_Bounds.min[axis];
            else if (clamped[axis] > m_Bounds.max[axis])
                clamped[axis] = m_Bounds.max[axis];
        }
        // Position and look-at shift by the same amount, which keeps the viewing angle: a look-at
        // x of 60 against a limit of 50 moves both by -10. The stored pose is changed, so the next
        // blend starts from inside the bounds.
        m_Pose.Position.x += clamped.x - lookat.x;
        m_Pose.Position.y += clamped.y - lookat.y;
        m_Pose.Lookat = Math::Vec3(clamped.x, clamped.y, m_Pose.Lookat.z);
    }
    *out = m_Pose;
}

} // namespace Vorn
