// An event placed as an invisible line: the local y axis through the event, `Height` long. The bodies among
// its relationships are watched during play; one that crosses the line within `Height`/2 of its centre, to
// the positive side (local x > 0) or back, fires the targets as TriggerOnEnter and TriggerOnExit say, and
// is the firing's one originator. The first sighting of a body only records its side. With TriggerOnce the
// event is spent by its first firing, whatever the direction.
#pragma once

#include "Math/Mat4.h"
#include "System/EntityId.h"
#include "System/TMap.h"
#include "Vorn/ScriptEvent.h"

namespace Vorn
{

class SELineTrigger : public ScriptEvent
{
    CF_DECLARE_CLASS(SELineTrigger, ScriptEvent, 0x450FB8C6)
public:
    // The base update; then the static box in the editor, the crossing test in play.
    void Update(float dt) override;
    // The crossing piece, while a firing runs.
    void GetOriginators(PieceList& out) override;
    // The base, then the inverse of the new world matrix.
    void TransformUpdated() override;
    // The static box, then the base.
    void OnGameStart(IPhysicsWorld* world) override;
    // The base arrows, then the line in magenta and an arrow to the positive side.
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;

    // The box around the line, following `Height`.
    void UpdateStaticBBox();

    const float& GetHeight() const { return m_Height; }
    void SetHeight(const float& height) { m_Height = height; }
    const bool& GetTriggerOnEnter() const { return m_TriggerOnEnter; }
    void SetTriggerOnEnter(const bool& on) { m_TriggerOnEnter = on; }
    const bool& GetTriggerOnExit() const { return m_TriggerOnExit; }
    void SetTriggerOnExit(const bool& on) { m_TriggerOnExit = on; }
    const bool& GetTriggerOnce() const { return m_TriggerOnce; }
    void SetTriggerOnce(const bool& once) { m_TriggerOnce = once; }

private:
    void TestCrossings();

    // Per watched piece: last seen on the positive side.
    System::TMap<System::EntityId, bool> m_Sides;
    Math::Mat4 m_InverseWorld;
    float m_Height = 5.0f;
    bool m_TriggerOnEnter = true;
    bool m_TriggerOnExit = false;
    bool m_TriggerOnce = true;
    bool m_Fired = false;
    Piece* m_CrossingPiece = nullptr;
};

} // namespace Vorn
