// A talk whose speaker is no piece of the level but a global speaker: a creature model shown, animated, in
// a small 3D window in a corner of the screen while the bubble is up, the bubble at fixed screen
// coordinates beside it. Everything else is the talk's. The speaker models and their window are shared by
// all global talks and made once: by Init (the level editor's start-up) and, for what is still missing,
// by every global talk made from its template; ReleaseSpeakers destroys them before the managers they use
// go, and a later start makes them anew.
#pragma once

#include "Vorn/Enumerations.h"
#include "Vorn/SATalk.h"

namespace Entities
{
class AnimatedActor;
}

namespace UI
{
class Window3D;
}

namespace Vorn
{

class SATalkGlobal : public SATalk
{
    CF_DECLARE_CLASS(SATalkGlobal, SATalk, 0x5E04F0C6)
public:
    // Makes the speaker window and models still missing.
    static void Init();
    // The speaker window, made from its template when missing; null when the template gives none.
    static UI::Window3D* GetSpeakerWidget();
    // Makes each speaker's model still missing from its template.
    static void LoadGlobalModels();
    // "SATalkVorn" for TGS_Vorn, empty for any other value.
    static System::TString GetModelTemplateName(int speaker);
    // Null outside 0 to TGS_Last - 1 or when not made.
    static Entities::AnimatedActor* GetGlobalModel(int speaker);
    // Destroys the speaker window and models.
    static void ReleaseSpeakers();

    bool IsRunning() override { return m_Talking; }
    void Execute(ScriptPiece* source) override;
    // The talk's close, then the speaker window goes.
    void CloseBubble() override;
    // At the fixed screen point; not clamped.
    void PlaceBubble(float dt) override;

    // ---- properties

    const SATalkGlobalSpeaker& GetSpeaker() const { return m_Speaker; }
    void SetSpeaker(const SATalkGlobalSpeaker& speaker) { m_Speaker = speaker; }
    const Math::Vec2& GetBubblePointScreenRefPos() const { return m_BubblePointScreenRefPos; }
    void SetBubblePointScreenRefPos(const Math::Vec2& pos) { m_BubblePointScreenRefPos = pos; }
    const Math::Vec2& GetBubblePointScreenPos() const { return m_BubblePointScreenPos; }
    void SetBubblePointScreenPos(const Math::Vec2& pos) { m_BubblePointScreenPos = pos; }

private:
    static UI::Window3D* s_SpeakerWidget;
    static Entities::AnimatedActor* s_GlobalModels[TGS_Last];

    SATalkGlobalSpeaker m_Speaker = TGS_Vorn;
    Math::Vec2 m_BubblePointScreenRefPos{0.0f, 1.0f};
    Math::Vec2 m_BubblePointScreenPos{0.3f, -0.19f};
    bool m_Talking = false;
};

} // namespace Vorn
