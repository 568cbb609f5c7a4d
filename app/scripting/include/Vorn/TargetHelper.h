// A script piece placed where launched bodies should land. Linked to launchers (ropes, bouncers, bombs) as
// its relationships, it adds itself to each one's list when play starts; a launcher then bends a throw
// towards the helper that needs the least bending, within the helper's `SnapTolerance`. It fires nothing.
#pragma once

#include "Math/Vec2.h"
#include "System/TVector.h"
#include "Vorn/ScriptPiece.h"

namespace Vorn
{

class TargetHelper : public ScriptPiece
{
    CF_DECLARE_CLASS(TargetHelper, ScriptPiece, 0x51C6843E)
public:
    using HelperList = System::TVector<TargetHelper*>;

    // The helper among `helpers` whose best solution (Math::Ballistic) deviates least from `velocity`, its
    // factor at most the helper's tolerance; null when none does. `gravity` is the downward acceleration.
    // `result`, when not null, receives the chosen solution and is left untouched when none is chosen.
    static TargetHelper* FindBestTarget(const Math::Vec2& origin, const Math::Vec2& velocity, float gravity,
                                        const HelperList& helpers, Math::Vec2* result);

    // Only launchers (the rope, the bouncer, the bomb and their kin).
    bool AcceptsRelationship(System::ClassId classId) override;
    // The script piece's part, then registration with each launcher among the relationships.
    void OnLevelLoaded() override;
    // The layer "Gameplay": shown and hidden with the gameplay pieces.
    int GetRenderingLayer() const override;

    const float& GetSnapTolerance() const { return m_SnapTolerance; }
    void SetSnapTolerance(const float& tolerance) { m_SnapTolerance = tolerance; }

private:
    float m_SnapTolerance = 0.5f;
};

} // namespace Vorn
