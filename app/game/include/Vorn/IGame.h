// The playing level as pieces and pages see it: the physics services of IPhysicsWorld and the rules of
// play (mini-levels, messages, speed, ray casts and forces, the end of the level, callbacks, player
// control, pause). It keeps the end-of-level state that its own operations run: a request ends the level
// at once, a pending end state set by the rules ends it once the remaining delay has run out. Pieces
// reach the concrete game, for its cursor and drawing services, only through GetGame.
#pragma once

#include "System/EntityId.h"
#include "System/TMap.h"
#include "Vorn/IPhysicsWorld.h"
#include "Vorn/LevelContext.h"

#include <cstdint>

namespace Msg
{
class Message;
}
namespace World2D
{
class IShape;
class IWorld2D;
struct ContactInfo;
} // namespace World2D

namespace Vorn
{

class Game;
class IMiniLevelZone;
class VornObject;

// Lets a radial impulse change the velocity it gives one object.
using RadialImpulseCallback = void (*)(VornObject* object, Math::Vec2* velocity, void* data);

// The shapes IGame::RayCastClosest can hit: those of no piece, and those of pieces static for ray casts.
bool StaticRayFilter(World2D::IShape* shape, World2D::IWorld2D* grid, void* data);

class IGame : public IPhysicsWorld
{
public:
    // Hears about the end of the level and about cursor anchoring; every notification is empty here.
    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void OnWin() {}
        virtual void OnLoose() {}
        virtual void OnWinStart() {}
        virtual void OnWaitPlayer() {}
        virtual void OnReplayOver() {}
        virtual void OnAnchorEvent(int /*cursor*/, bool /*held*/) {}
    };

    // The end states.
    static constexpr std::int32_t Playing = 0;
    static constexpr std::int32_t Victory = 1;
    static constexpr std::int32_t Defeat = 2;
    // Milliseconds between a pending end and the end itself, unless the rules set another.
    static constexpr float DefaultEndDelay = 3000.0f;

    // Deletes the callbacks registered as owned.
    virtual ~IGame();

    virtual int GetCurrentMiniLevelId() = 0;
    virtual int GetLastMiniLevelId() { return m_LastMiniLevelId; }
    // The id of the zone that contains the point, -1 when none.
    virtual int GetMiniLevelZoneAt(const Math::Vec2& point) = 0;
    // The zone of that id, or null.
    virtual IMiniLevelZone* GetMiniLevelZone(unsigned id) = 0;
    // Null here; the concrete game answers itself.
    virtual Game* GetGame() { return nullptr; }
    // The coloured batch drawn over the level each frame, which pieces fill with screen overlays (a lost
    // creature's arrow); null here and without one.
    virtual ColoredDrawBatch* GetOverlayBatch() { return nullptr; }
    // To every piece in play; a delay in milliseconds, 0 for at once.
    virtual void PostMessage(System::EntityId sender, const Msg::Message& message, float delay) = 0;
    virtual void SetSpeedFactor(float factor) = 0;
    // The closest shape hit that belongs to no piece or to a piece static for ray casts, ignoring the main
    // shape of `ignore` (may be null); `unused` has no effect.
    virtual bool RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* hit,
                                RigidBody* ignore, float unused) = 0;
    virtual void ApplyRadialImpulse(int notification, const Math::Vec2& centre, const Math::Vec2& rayOrigin,
                                    float radius, float strength, System::EntityId source,
                                    const Math::Vec2& direction, bool occlusion, const Math::Vec2& offset,
                                    const Math::Vec2& scale, RadialImpulseCallback callback, void* data) = 0;
    virtual void ApplyAreaForce(int unused, const Math::Vec2& origin, const Math::Vec2& rayOrigin,
                                float length, float width, float strength, System::EntityId source,
                                const Math::Vec2& direction, bool occlusion, const Math::Vec2& offset,
                                const Math::Vec2& scale) = 0;
    // dt in milliseconds. Here: counts the end delay down and ends the level once it has run out.
    virtual void Update(float dt, bool skipping);
    virtual int GetNumPending(int kind) = 0;
    virtual int AdjustScore(int score) = 0;
    virtual int GetNumAlive() = 0;
    // Owned callbacks are deleted with the game; a callback registered twice keeps its first flag.
    virtual void RegisterCallback(Callback* callback, bool owned);
    // Both end the level at once, and only while nothing has ended it or is about to.
    virtual void RequestDefeat();
    virtual void RequestVictory();
    virtual void ChangeMiniLevel(int id) = 0;
    virtual void SetPlayerControl(bool control) = 0;
    virtual bool HasPlayerControl() = 0;
    virtual void SetGamePause(bool pause) = 0;
    // Tell every callback, in the map's order.
    virtual void OnDefeat();
    virtual void OnVictory();

    std::int32_t GetEndState() const { return m_EndState; }
    std::int32_t GetPendingEndState() const { return m_PendingEndState; }

protected:
    IGame() = default;

    // The rules' way to end the level after a delay (milliseconds).
    void SetPendingEnd(std::int32_t state, float delay)
    {
        m_PendingEndState = state;
        m_RemainingEndDelay = delay;
    }

    System::TMap<Callback*, bool> m_Callbacks;
    int m_LastMiniLevelId = -1;
    float m_EndDelay = DefaultEndDelay;
    std::int32_t m_EndState = Playing;
    std::int32_t m_PendingEndState = Playing;
    float m_RemainingEndDelay = 0.0f;
};

} // namespace Vorn
