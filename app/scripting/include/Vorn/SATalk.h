// The action that makes a piece speak: during play, with tutorials enabled, it shows a bubble with a
// translated line next to its speaker (its one relationship), keeps it over the speaker while it moves and
// closes it when its time is up, when the player presses the bubble or the skip button (after a short
// guard), when the speaker goes, when another bubble opens, or when the level is won or lost. It may pause
// the game meanwhile. The action runs while its bubble is shown, so its targets fire once it has closed.
// At most one bubble is shown in the whole process. The bubble and the button that invites the player on
// are widgets the action owns, which come with its template.
#pragma once

#include "Math/Vec2.h"
#include "System/TString.h"
#include "Vorn/ScriptAction.h"

namespace Msg
{
class Message;
}

namespace UI
{
class Widget;
}

namespace Vorn
{

class Game;

class SATalk : public ScriptAction
{
    CF_DECLARE_CLASS(SATalk, ScriptAction, 0x40ABB23D)
public:
    // A time limit at or below this is none.
    static constexpr float NoTimeLimit = 0.0001f;
    // Presses and the skip button are refused this long after the bubble opens (ms).
    static constexpr float PressGuardMs = 500.0f;
    // The shortest time limit (ms).
    static constexpr double ShortestTalkMs = 1000.0;

    ~SATalk() override;

    // ---- virtual operations added here, in slot order

    // Takes the bubble (and the button) off the screen and resumes a paused game.
    virtual void CloseBubble();
    // Puts the bubble's tip next to the speaker, inside the safe frame; without a speaker, closes.
    virtual void PlaceBubble(float dt);

    // ---- talking

    // The press at that screen point (fractions) closes the shown bubble at its next update: true when the
    // bubble took it. Presses within the guard time go to the game.
    static bool HandlePointerPress(const Math::Vec2& position);
    // The action whose bubble is shown, or null.
    static SATalk* GetCurrentTalk() { return s_CurrentTalk; }
    // Closes the shown bubble, then shows this one's with its text, sound, button and pause.
    void ShowBubble();
    // Keeps the bubble inside the screen's safe frame; the left and top margins win.
    void ClampToSafeFrame();
    // The handler of the bubble's "OnPointerUnClick": nothing to do.
    bool OnBubbleUnClick(UI::Widget* widget, Msg::Message* message, void* user);
    void onGameFinished_(System::EntityId sender, const Msg::Message& message);

    float GetPressGuardTime() const { return m_PressGuardTime; }
    float GetTalkTimeLeft() const { return m_TalkTimeLeft; }
    System::EntityId GetSpeakerId() const { return m_SpeakerId; }

    // ---- overrides

    // The small-screen layout, then unique widget names.
    void OnInitialized() override;
    // Closes, then destroys both widgets.
    void OnDestructed() override;
    void Update(float dt) override;
    bool UpdateWhenGamePaused() const override { return true; }
    int GetMaxRelationships() override { return 1; }
    bool IsRunning() override { return m_SpeakerId != 0; }
    void Execute(ScriptPiece* source) override;

    // ---- properties

    UI::Widget* const& GetBubbleWidget() const { return m_BubbleWidget; }
    void SetBubbleWidget(UI::Widget* const& widget);
    const Math::Vec2& GetBubblePointPos() const { return m_BubblePointPos; }
    void SetBubblePointPos(const Math::Vec2& pos) { m_BubblePointPos = pos; }
    const Math::Vec2& GetBubblePointBasePos() const { return m_BubblePointBasePos; }
    void SetBubblePointBasePos(const Math::Vec2& pos) { m_BubblePointBasePos = pos; }
    const Math::Vec2& GetBubbleTextPos() const { return m_BubbleTextPos; }
    void SetBubbleTextPos(const Math::Vec2& pos) { m_BubbleTextPos = pos; }
    const Math::Vec2& GetBubbleTextSize() const { return m_BubbleTextSize; }
    void SetBubbleTextSize(const Math::Vec2& size) { m_BubbleTextSize = size; }
    UI::Widget* const& GetButtonAWidget() const { return m_ButtonAWidget; }
    void SetButtonAWidget(UI::Widget* const& widget);
    const Math::Vec2& GetButtonAPos() const { return m_ButtonAPos; }
    void SetButtonAPos(const Math::Vec2& pos) { m_ButtonAPos = pos; }
    const Math::Vec2& GetButtonASize() const { return m_ButtonASize; }
    void SetButtonASize(const Math::Vec2& size) { m_ButtonASize = size; }
    // Seconds.
    const float& GetMaxTalkTime() const { return m_MaxTalkTime; }
    void SetMaxTalkTime(const float& seconds) { m_MaxTalkTime = seconds; }
    const System::TString& GetTextId() const { return m_TextId; }
    void SetTextId(const System::TString& id) { m_TextId = id; }
    const bool& GetPauseGame() const { return m_PauseGame; }
    void SetPauseGame(const bool& pause) { m_PauseGame = pause; }

protected:
    // The concrete game being played, or null (in the editor, or without a page).
    Game* GetPlayingGame() const;
    // Whether a bubble may be shown: a game with tutorials on (else the line is logged) and a bubble.
    bool CanShowBubble();
    bool HasTimeLimit() const { return m_MaxTalkTime > NoTimeLimit; }

    System::EntityId m_SpeakerId = 0;

private:
    static SATalk* s_CurrentTalk;
    static int s_BubbleCount;

    UI::Widget* m_BubbleWidget = nullptr;
    Math::Vec2 m_BubblePointPos{0.5f, 1.0f};
    Math::Vec2 m_BubblePointBasePos{0.5f, 0.5f};
    Math::Vec2 m_BubbleTextPos{0.0f, 0.0f};
    Math::Vec2 m_BubbleTextSize{1.0f, 1.0f};
    UI::Widget* m_ButtonAWidget = nullptr;
    Math::Vec2 m_ButtonAPos{1.0f, 1.0f};
    Math::Vec2 m_ButtonASize{1.0f, 1.0f};
    float m_MaxTalkTime = 0.0f;
    System::TString m_TextId;
    bool m_PauseGame = false;

    bool m_PrevSkipDown = false;
    float m_PressGuardTime = 0.0f;
    float m_TalkTimeLeft = 0.0f;
    void* m_UnClickHandle = nullptr;
    bool m_CloseRequested = false;
};

} // namespace Vorn
