// The action that takes control away from the player (PCA_Remove) or gives it back (PCA_Restore) for a
// scripted sequence. The scripts' view of control is process-wide, so the game's control counter moves at
// most once each way. While a mini-level is in play and control is off, the skip watch shows
// "/GameUI/Skip" and starts the game's skip on a press of Page Down; control's return hides it and stops
// the skip. The watch runs once per step of the entities manager, for the first action updated in it.
// Each copy (every such piece of a level) starts the scripts believing the player has control.
#pragma once

#include "Vorn/Enumerations.h"
#include "Vorn/ScriptAction.h"

namespace Msg
{
class Message;
}

namespace Vorn
{

class IPieceOwner;

class SAPlayerControl : public ScriptAction
{
    CF_DECLARE_CLASS(SAPlayerControl, ScriptAction, 0x5C0E645B)
public:
    int GetMaxRelationships() override { return 0; }
    // A removing action runs while control is on, any other while it is off.
    bool IsRunning() override;
    // Removes or restores control once; PCA_Last changes nothing. The game is left alone without a page
    // or a concrete game.
    void Execute(ScriptPiece* source) override;
    // The action's update, then, during play, the step's skip watch when this action claims it armed.
    void Update(float dt) override;

    // Shows or hides the skip widget as control went since the last watch; with a page, stops the skip
    // when control came back and, while it is off, starts it on a fresh press of Page Down.
    static void WatchSkip(IPieceOwner* owner);
    // Whether the player has control, as the script actions know it.
    static bool GetControl() { return s_Control; }

    bool IsMiniLevelInPlay() const { return m_MiniLevelInPlay; }

    const PlayerControlAction& GetAction() const { return m_Action; }
    void SetAction(const PlayerControlAction& action) { m_Action = action; }

private:
    void OnStartMiniLevel(System::EntityId sender, const Msg::Message& message);
    void OnNextMiniLevel(System::EntityId sender, const Msg::Message& message);
    IPieceOwner* GetOwner() const;

    static bool s_Control;
    static bool s_PreviousControl;
    static bool s_SkipKeyHeld;
    static unsigned s_LastWatchedStep;

    PlayerControlAction m_Action = PCA_Remove;
    bool m_MiniLevelInPlay = false;
};

} // namespace Vorn
