// Two actions on the physics of the playing level. SASetVelocity throws the bodies it acts on with one
// velocity, `Velocity` units/s at `VelAngle` degrees from +x (mirrored in x when the piece faces the other
// way), and previews the flight from its own position in the editor. SATimeScale sets the playing game's
// time scale; the last one executed is the current one and runs until another replaces it.
#pragma once

#include "Math/Vec2.h"
#include "Vorn/ScriptAction.h"

namespace Vorn
{

class SASetVelocity : public ScriptAction
{
    CF_DECLARE_CLASS(SASetVelocity, ScriptAction, 0x13E0CD5B)
public:
    // The velocity on every body among the relationships (and originators).
    void Execute(ScriptPiece* source) override;
    // The flight of a body thrown from the piece under the level's gravity, as a red scrolling ribbon.
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool editing) override;

    // The same for every body of one execution.
    Math::Vec2 ComputeVelocity() const;

    const float& GetVelAngle() const { return m_VelAngle; }
    void SetVelAngle(const float& degrees) { m_VelAngle = degrees; }
    const float& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const float& speed) { m_Velocity = speed; }
    const MaterialHandle& GetArrowMaterial() const { return m_ArrowMaterial; }
    void SetArrowMaterial(const MaterialHandle& material) { m_ArrowMaterial = material; }

private:
    float m_VelAngle = 0.0f;
    float m_Velocity = 30.0f;
    MaterialHandle m_ArrowMaterial;
};

class SATimeScale : public ScriptAction
{
    CF_DECLARE_CLASS(SATimeScale, ScriptAction, 0x51C06A8F)
public:
    // A destroyed current action leaves the game's scale as it is.
    ~SATimeScale() override;

    // True while this is the current time-scale action.
    bool IsRunning() override;
    // Becomes the current action and runs (its targets fire once another replaces it), then sets the
    // scale on the page's game; nothing is set without a page or a game.
    void Execute(ScriptPiece* source) override;

    // The current time-scale action, or null.
    static SATimeScale* GetCurrent() { return s_Current; }

    const float& GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(const float& scale) { m_TimeScale = scale; }

private:
    static SATimeScale* s_Current;

    float m_TimeScale = 1.0f;
};

} // namespace Vorn
