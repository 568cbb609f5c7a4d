// The action that makes each linked animated piece play the animation AnimName as its scripted action
// (replacing what it ran) and runs until none of its own relationships has a scripted action left. An
// originator that is not an animated piece is skipped.
#pragma once

#include "System/TString.h"
#include "Vorn/ScriptAction.h"

namespace Vorn
{

class SAPlayAnim : public ScriptAction
{
    CF_DECLARE_CLASS(SAPlayAnim, ScriptAction, 0x1310C5E0)
public:
    static constexpr System::ClassId AnimatedClassId = 0x00981233;

    bool AcceptsRelationship(System::ClassId classId) override;
    // Some relationship still has a scripted action (originators are not asked).
    bool IsRunning() override;
    void Execute(ScriptPiece* source) override;

    const System::TString& GetAnimName() const { return m_AnimName; }
    void SetAnimName(const System::TString& name) { m_AnimName = name; }

private:
    System::TString m_AnimName;
};

} // namespace Vorn
