/*
 * Removes bodies that left the area they may be in, and rope segments that have faded. It works in
 * two stages: a body found outside its box starts to fade, and a later call that finds it at alpha
 * 0 respawns it or posts a kill message and releases it. The same walk moves good creatures into
 * the current mini-level as they enter its zone, which also opens the zone and returns the camera.
 * Releases wait until both walks are over.
 */
#include "CF/ClassDescriptor.h"
#include "Cam/CameraManager.h"
#include "Entities/EntitiesManager.h"
#include "Entities/MessagesManager.h"
#include "Math/AABB2.h"
#include "Msg/Message.h"
#include "System/Log.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/ICreature.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/PieceRoles.h"
#include "Vorn/Rope.h"

#include <algorithm>
#include <limits>

namespace Vorn
{

namespace
{

// The box a body must stay in for a zone: its camera bounds in the plane, z from -10 to 10.
Math::AABB ZoneDeathBox(IMiniLevelZone& zone)
{
    Math::AABB2 bounds;
    zone.GetCameraBounds(bounds, false);
    return Math::AABB(Math::Vec3(bounds.min.x, bounds.min.y, -10.0f),
                      Math::Vec3(bounds.max.x, bounds.max.y, 10.0f));
}

const char* ClassName(const DynamicBody& body)
{
    // An empty name stands in for a missing descriptor, as the result goes straight into a %s.
    const CF::ClassDescriptor* descriptor = body.GetClassDescriptor();
    return descriptor ? descriptor->GetName() : "";
}

// The creature is in the zone once the zone, shrunk by 1.2 times the creature's half size, holds its
// position (half-open).
bool HasEntered(DynamicBody& body, IMiniLevelZone& zone)
{
    Math::AABB2 rect;
    zone.GetRect(rect, false);
    const Math::Vec3 half = body.GetDynamicBBox().GetHalfSize();
    // In a zone from 0 to 20, a creature of half size 1 is in from 1.2 up to, but not at, 18.8.
    // With half size 10 the range would run from 12 to 8, so it could never enter.
    const Math::Vec2 margin(1.2f * half.x, 1.2f * half.y);
    const Math::Vec3 position = body.GetWorldPosition();
    const Math::Vec2 min = rect.min + margin;
    const Math::Vec2 max = rect.max - margin;
    return min.x <= position.x && position.x < max.x && min.y <= position.y && position.y < max.y;
}

// Back from the automatic camera that showed the way to the zone: the scroll mode, zoomed out, over
// 2000 ms; the automatic mode shows every point of interest again. A missing mode is skipped.
void ReturnToScrollCamera(const LevelContext* context)
{
    IPieceOwner* owner = context ? context->PieceOwner : nullptr;
    if (!owner)
        return;
    AutomaticCameraMode* automatic = owner->GetReplayCameraMode();
    GameCameraMode* scroll = owner->GetGameCameraMode();
    if (Cam::CameraManager* cameras = context->Cameras; cameras && automatic && scroll)
    {
        // A mode waiting to take over counts as the one shown, so a switch to the automatic camera
        // that is still pending is turned back too.
        const Cam::ICameraMode* shown =
            cameras->GetPendingMode() ? cameras->GetPendingMode() : cameras->GetCurrentMode();
        if (shown == automatic)
        {
            scroll->SetZoom(0.0f);
            cameras->SetMode(scroll, 2000.0f, true, 1.0f, Cam::CameraManager::DoneDelegate());
        }
    }
    // Done whichever camera is shown, and without a camera manager as well.
    if (automatic)
        automatic->SetExclusiveMode(false);
}

} // namespace

void Game::KillLostPieces()
{
    System::TVector<System::EntityId> released;
    const int current = GetCurrentMiniLevelId();
    IMiniLevelZone* zone = m_CurrentZone;
    // The empty box without a zone is never tested against: it is used only where zone is set.
    const Math::AABB currentBox = zone ? ZoneDeathBox(*zone) : Math::AABB();

    // By index: a kill's events reach the rules while the walk runs.
    for (std::size_t i = 0; i < m_DynamicBodies.size(); ++i)
    {
        DynamicBody* body = m_DynamicBodies[i];
        // A body carried by a parent is passed over, even when faded or outside.
        if (!body->GetKillable() || body->GetParent() != 0)
            continue;

        if (body->GetAlpha() == 0.0f)
        {
            Tprintf("Killing piece %u (%s) because it has completely fade out...\n", body->GetId(),
                    ClassName(*body));
            // Characters do not come back this way, even with the respawn flag set.
            if (body->GetRespawnAfterDestruction() && !body->IsCharacter())
            {
                body->Respawn();
                continue;
            }
            Msg::Message kill(KillMessage);
            kill.SetEvent(false);
            kill.SetIntData(0);
            kill.SetBoolData(false);
            kill.SetVectorData(Math::Vec3::Up);
            kill.SetFloatData(1.0f);
            // The creature is marked lost before the kill message is posted.
            if (body->IsGoodCreature())
            {
                if (ICreature* creature = AsCreature(body))
                    creature->SetLost();
            }
            Entities::MessagesManager::Inst().PostMessage(0, body->GetId(), &kill, 0.0f, 0.0f, false,
                                                          std::numeric_limits<float>::max(), false);
            // The id is kept, not the pointer, and this body gets no box test in this call.
            released.push_back(body->GetId());
            continue;
        }

        enum class BoxKind
        {
            Death,
            Current,
            Piece,
        };
        // Serves the log alone; the box itself decides.
        BoxKind kind = BoxKind::Death;
        // The level's own box applies unless a narrower one is chosen below.
        Math::AABB box = m_DeathBox;
        const int pieceLevel = body->GetMiniLevelId();
        // Null for anything but a good creature. Without a current zone even a good creature is
        // tested like an ordinary piece.
        ICreature* creature = body->IsGoodCreature() ? AsCreature(body) : nullptr;
        if (creature && zone)
        {
            if (pieceLevel == current)
            {
                // Not yet saved, it must stay in its mini-level's view; saved, it travels on.
                if (creature->GetDestinationMiniLevelId() == current)
                {
                    box = currentBox;
                    kind = BoxKind::Current;
                }
            }
            else if (HasEntered(*body, *zone))
            {
                // This call still tests the creature against the level's box; from the next one
                // on, the current zone's box applies if that is its destination.
                body->SetMiniLevelId(current);
                if (!zone->IsActive())
                {
                    // The first creature to arrive opens the mini-level.
                    std::fill(std::begin(m_PlayerValues), std::end(m_PlayerValues), 0.0f);
                    std::fill(std::begin(m_PendingPlayerValues), std::end(m_PendingPlayerValues), 0.0f);
                    std::fill(std::begin(m_PlayerFlags), std::end(m_PlayerFlags), false);
                    zone->SetActive(true);
                    ReturnToScrollCamera(m_Context);
                    ResetSpeed();
                }
            }
        }
        else if (!body->IsPhysicsDisabled() && pieceLevel >= 0)
        {
            // With no zone for the piece's mini-level, the level's box stays in force.
            if (IMiniLevelZone* own = GetMiniLevelZone(static_cast<unsigned>(pieceLevel)))
            {
                box = ZoneDeathBox(*own);
                kind = BoxKind::Piece;
            }
        }

        // Coming back inside does not undo a fade that has begun.
        if (box.Contains(body->GetWorldPosition()))
            continue;
        // Logged only while the body is still fully opaque, so the message is not repeated as it
        // fades.
        if (body->GetAlpha() == 1.0f)
        {
            Tprintf("Killing piece %u (%s) because it is out of DeathAABB...\n", body->GetId(),
                    ClassName(*body));
            if (kind == BoxKind::Current)
                Tprintf("Death AABB from current mini-level %d\n", current);
            else if (kind == BoxKind::Piece)
                Tprintf("Death AABB from piece mini-level %d\n", pieceLevel);
        }
        body->SetFadeSpeed(10.0f);
    }

    // Faded rope segments go; the first one always stays.
    for (Rope* rope : m_Ropes)
    {
        bool destroyed = false;
        RigidBody::ObjectList& segments = rope->GetObjects();
        // Starts at 1, which keeps segment 0 out of reach whatever its alpha.
        for (unsigned k = 1; k < segments.size(); ++k)
        {
            if (segments[k] && rope->GetSegmentAlpha(k) == 0.0f)
            {
                rope->DestroyObject(k);
                destroyed = true;
            }
        }
        // Compacting waits for the end of the loop, since k must keep meaning the same segment for
        // the list and for GetSegmentAlpha.
        if (destroyed)
            rope->CompactObjects();
    }

    // Released last, so that the walk over the bodies does not have them released under it.
    for (System::EntityId id : released)
        Entities::EntitiesManager::Inst().Release(id, true);
}

} // namespace Vorn
