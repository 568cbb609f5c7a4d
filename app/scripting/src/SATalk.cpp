/*
 * Shows a speech bubble next to a speaker and closes it on a time limit, a dismissal or the end of
 * the game. Execute picks the speaker and calls ShowBubble; Update then keeps the bubble at the
 * speaker and decides when to call CloseBubble, which lifts the pause and takes the widgets off
 * the screen. One talk at a time is current, held in s_CurrentTalk, so a new one closes the old.
 * Pointer presses only leave a request that the next Update acts on. Times are in milliseconds
 * except MaxTalkTime, which is in seconds.
 */
#include "Vorn/SATalk.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Localization/LocaleManager.h"
#include "New3D/DX8RenderManager.h"
#include "System/Log.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/Game.h"
#include "Vorn/GameManager.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/RigidBody.h"

#include <algorithm>
#include <cstdio>

namespace Vorn
{

namespace
{

const System::TString SparkleSound("SOUNDS/objects/cutscene/sparkle");
const System::TString CloseSound("SOUNDS/UI/delete");
const System::TString DialogKeyPrefix("#dialogs:");
// The small-screen layout of the bubble.
const Math::Vec2 SmallScreenBubbleSize(0.75f, 0.45f);
const Math::Vec2 SmallScreenBubblePosition(-0.75f, -0.45f);
const Math::Vec2 SmallScreenTextScale(0.83f, 0.83f);
// How far from the speaker's centre, in radii, the bubble's tip points.
constexpr float TipRadii = 0.9f;

} // namespace

SATalk* SATalk::s_CurrentTalk = nullptr;
int SATalk::s_BubbleCount = 0;

CF_IMPLEMENT_CLASS_CUSTOM(SATalk, "SATalk", 1)
CF_GENERATE_SERIALIZE(SATalk)
CF_GENERATE_COPY_FROM(SATalk)

void SATalk::Describe(CF::ClassBuilder<SATalk>& c)
{
    using T = SATalk;
    const Math::Vec2 zero(0.0f, 0.0f), one(1.0f, 1.0f);
    c.Property<CF::PRT_PropContainerPtr>("BubbleWidget", &T::GetBubbleWidget, &T::SetBubbleWidget)
        .AddMeta<CF::MetaInheritsFrom>(UI::Widget::StaticClassId);
    c.Property<CF::PRT_Vec2>("BubblePointPos", &T::GetBubblePointPos, &T::SetBubblePointPos,
                             Math::Vec2(0.5f, 1.0f))
        .AddMeta<CF::MetaMinMaxVec2>(zero, one);
    c.Property<CF::PRT_Vec2>("BubblePointBasePos", &T::GetBubblePointBasePos, &T::SetBubblePointBasePos,
                             Math::Vec2(0.5f, 0.5f))
        .AddMeta<CF::MetaMinMaxVec2>(zero, one);
    c.Property<CF::PRT_Vec2>("BubbleTextPos", &T::GetBubbleTextPos, &T::SetBubbleTextPos, zero)
        .AddMeta<CF::MetaMinMaxVec2>(zero, one);
    c.Property<CF::PRT_Vec2>("BubbleTextSize", &T::GetBubbleTextSize, &T::SetBubbleTextSize, one)
        .AddMeta<CF::MetaMinMaxVec2>(zero, one);
    c.Property<CF::PRT_PropContainerPtr>("ButtonAWidget", &T::GetButtonAWidget, &T::SetButtonAWidget)
        .AddMeta<CF::MetaInheritsFrom>(UI::Widget::StaticClassId);
    c.Property<CF::PRT_Vec2>("ButtonAPos", &T::GetButtonAPos, &T::SetButtonAPos, one)
        .AddMeta<CF::MetaMinMaxVec2>(zero, one);
    c.Property<CF::PRT_Vec2>("ButtonASize", &T::GetButtonASize, &T::SetButtonASize, one)
        .AddMeta<CF::MetaMinMaxVec2>(zero, one);
    c.Property<CF::PRT_Float>("MaxTalkTime", &T::GetMaxTalkTime, &T::SetMaxTalkTime, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 20.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptTalkMaxTalkTime"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    c.Property<CF::PRT_String>("TextId", &T::GetTextId, &T::SetTextId)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ScriptTalkTextId"));
    c.Property<CF::PRT_Bool>("PauseGame", &T::GetPauseGame, &T::SetPauseGame, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:PauseGame"));
    c.Response(Game::GameOverMessage, &T::onGameFinished_, "onGameFinished_");
    c.Response(Game::SuccessMessage, &T::onGameFinished_, "onGameFinished_");
    RegisterContainerChangedMessage(*m_EventTable);
}

SATalk::SATalk() : ScriptAction()
{
    CF::ClassLevel<SATalk>::ConstructDefaults(*this);
}

// Every talk of a level is a copy of its template: a level starts with no bubble shown.
SATalk::SATalk(const SATalk& source) : ScriptAction(source)
{
    CF::ClassLevel<SATalk>::ConstructCopy(*this, source);
    s_CurrentTalk = nullptr;
}

SATalk::~SATalk()
{
    if (s_CurrentTalk == this)
        s_CurrentTalk = nullptr;
    SetBubbleWidget(nullptr);
    SetButtonAWidget(nullptr);
}

// The talk owns its widget: setting another, or null, destroys the one it had. The same pointer
// again must change nothing, or the talk would keep a destroyed widget.
void SATalk::SetBubbleWidget(UI::Widget* const& widget)
{
    if (widget == m_BubbleWidget)
        return;
    if (m_BubbleWidget)
        m_BubbleWidget->Destruct(true);
    m_BubbleWidget = widget;
}

void SATalk::SetButtonAWidget(UI::Widget* const& widget)
{
    if (widget == m_ButtonAWidget)
        return;
    if (m_ButtonAWidget)
        m_ButtonAWidget->Destruct(true);
    m_ButtonAWidget = widget;
}

// ---- life

void SATalk::OnInitialized()
{
    ScriptAction::OnInitialized();
    if (!m_BubbleWidget)
    {
        Tprintf("WARNING> The talk action %u has no bubble widget: it shows no bubble\n", GetId());
        return;
    }
    if (GameManager::Inst().IsSmallScreen())
    {
        m_BubbleWidget->SetSize(SmallScreenBubbleSize);
        m_BubbleWidget->SetPosition(SmallScreenBubblePosition);
        m_BubbleWidget->SetTextScale(SmallScreenTextScale);
        m_BubbleWidget->OnTextScaleChanged();
    }
    // The count is shared by all talks and not set back between levels, so each talk's widgets get
    // names of their own: the first gets bubble1 and bubbleA1.
    const int n = ++s_BubbleCount;
    char name[32];
    std::snprintf(name, sizeof(name), "bubble%d", n);
    m_BubbleWidget->SetName(name);
    if (m_ButtonAWidget)
    {
        std::snprintf(name, sizeof(name), "bubbleA%d", n);
        m_ButtonAWidget->SetName(name);
    }
}

void SATalk::OnDestructed()
{
    // Closing needs the widgets, to unregister the event and take them off the screen, so it comes
    // before they are destroyed.
    CloseBubble();
    SetBubbleWidget(nullptr);
    SetButtonAWidget(nullptr);
    ScriptAction::OnDestructed();
}

// ---- the game

Game* SATalk::GetPlayingGame() const
{
    const LevelContext* context = GetContext();
    IGame* game = context && context->PieceOwner ? context->PieceOwner->GetGame() : nullptr;
    return game ? game->GetGame() : nullptr;
}

// Talks count as tutorials: a bubble needs a game with tutorials enabled, and a bubble widget.
// Without a game the answer is no and nothing is logged.
bool SATalk::CanShowBubble()
{
    Game* game = GetPlayingGame();
    if (game && !game->GetTutorialsEnabled())
    {
        Tprintf("No talk bubble, tutorials disabled\n");
        return false;
    }
    return game && m_BubbleWidget;
}

// ---- talking

void SATalk::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    if (!CanShowBubble() || IsRunning())
        return;
    PieceList speakers;
    GetRelationships(speakers);
    if (speakers.empty())
        return;
    // Only the first piece speaks. Its id is kept rather than a pointer, so a speaker that has
    // gone is noticed by the lookup in PlaceBubble.
    m_SpeakerId = speakers.front()->GetId();
    ShowBubble();
}

void SATalk::ShowBubble()
{
    // The old talk must close before this one takes over: CloseBubble clears s_CurrentTalk and may
    // lift the game's pause, which would undo what is set below.
    if (s_CurrentTalk)
        s_CurrentTalk->CloseBubble();
    s_CurrentTalk = this;
    m_CloseRequested = false;
    m_UnClickHandle = m_BubbleWidget->RegisterEvent(
        UI::PointerUnClickEvent, UI::WidgetDelegate(this, &SATalk::OnBubbleUnClick), nullptr);
    Game* game = GetPlayingGame();
    if (m_PauseGame && game)
        game->SetGamePause(true);
    m_PressGuardTime = PressGuardMs;
    // Seconds become milliseconds, with a floor: a limit of 4 gives 4000 or ShortestTalkMs,
    // whichever is larger. Without a limit the value is set too, but Update does not act on it.
    m_TalkTimeLeft =
        static_cast<float>(std::max(static_cast<double>(m_MaxTalkTime) * 1000.0, ShortestTalkMs));
    // Taken as down, so a button held since before the bubble opened has to be released and
    // pressed again to close it.
    m_PrevSkipDown = true;

    const LevelContext* context = GetContext();
    const System::TString key = DialogKeyPrefix + m_TextId;
    // A TextId of intro looks up #dialogs:intro; with no locale the key itself is shown.
    const System::TString text = context && context->Locale ? context->Locale->Translate(key) : key;
    m_BubbleWidget->SetTranslateText(false);
    m_BubbleWidget->OnTextChanged();
    m_BubbleWidget->SetText(text);
    m_BubbleWidget->OnTextChanged();
    m_BubbleWidget->SetDisplay(true);
    m_BubbleWidget->ScreenRectDirty();
    GameManager::Inst().PlaySound(SparkleSound, false);
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (widgets)
        widgets->AddWidget(m_BubbleWidget);
    if (!HasTimeLimit() && m_ButtonAWidget)
    {
        m_ButtonAWidget->SetParentPath(m_BubbleWidget->GetParentPath());
        if (widgets)
            widgets->AddWidget(m_ButtonAWidget);
        m_ButtonAWidget->SetDisplay(true);
        m_ButtonAWidget->ScreenRectDirty();
    }
    PlaceBubble(0.0f);
}

void SATalk::CloseBubble()
{
    // A second call does nothing, which Update relies on: PlaceBubble may already have closed the
    // bubble when the time runs out. It also keeps onGameFinished_ on a talk that is not showing
    // from lifting a pause it did not set.
    if (!IsRunning())
        return;
    s_CurrentTalk = nullptr;
    if (m_PauseGame)
        if (Game* game = GetPlayingGame())
            game->SetGamePause(false);
    m_SpeakerId = 0;
    if (m_BubbleWidget)
        m_BubbleWidget->UnregisterEvent(m_UnClickHandle);
    m_UnClickHandle = nullptr;
    GameManager::Inst().PlaySound(CloseSound, false);
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (!widgets)
        return;
    if (!HasTimeLimit())
        widgets->RemoveWidget(m_ButtonAWidget, false);
    widgets->RemoveWidget(m_BubbleWidget, false);
}

void SATalk::Update(float dt)
{
    ScriptAction::Update(dt);
    if (!IsRunning())
        return;
    PlaceBubble(dt);
    // The press guard runs down even while the game is paused, or a bubble that pauses the game
    // might never be dismissed. The talk time stands still then, unless the talk updates when
    // paused.
    m_PressGuardTime -= dt;
    if (!Entities::EntitiesManager::Inst().IsGamePaused() || GetUpdateWhenPaused())
        m_TalkTimeLeft -= dt;
    Game* game = GetPlayingGame();
    const bool skip = game && game->IsSkipButtonDown(0);
    const bool timeUp = m_TalkTimeLeft <= 0.0f && HasTimeLimit();
    // The button counts only as it goes from up to down and only after the guard. A press made
    // during the guard is lost, since m_PrevSkipDown follows it, and must be repeated.
    const bool dismissed = m_PressGuardTime <= 0.0f && ((skip && !m_PrevSkipDown) || m_CloseRequested);
    if (timeUp || dismissed)
        CloseBubble();
    m_PrevSkipDown = skip;
}

void SATalk::PlaceBubble(float /*dt*/)
{
    Entities::SceneEntity* speaker = Entities::EntitiesManager::Inst().QueryEntity(m_SpeakerId);
    Game* game = GetPlayingGame();
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (!speaker || !game || !widgets)
    {
        CloseBubble();
        return;
    }
    const Math::Vec2 size = m_BubbleWidget->GetSize();
    // A speaker that is no body (an originator, an id from a file) is placed at its centre.
    const float radius =
        CF::ClassFactory::Inst().InheritsFrom(speaker->GetClassId(), RigidBody::StaticClassId)
            ? static_cast<RigidBody*>(speaker)->GetRadius()
            : 0.0f;
    // Points from the tip back into the bubble, so the anchor lies on the side of the speaker
    // where the bubble hangs. Scaling by the size turns fractions of the bubble into its true
    // proportions. With tip (0.5, 1), base (0.5, 0.5), size (0.4, 0.2) and radius 2, the
    // difference (0, -0.1) becomes (0, -1) and then (0, -1.8).
    const Math::Vec2 dir =
        ((m_BubblePointBasePos - m_BubblePointPos) * size).Normalized() * (TipRadii * radius);
    const Math::Vec3 anchor = speaker->GetWorldPosition() + Math::Vec3(dir.x, dir.y, 0.0f);
    Math::Vec2 pixel = game->WorldToScreen(anchor, true);
    unsigned displayWidth = 0, displayHeight = 0;
    if (const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
        renderer->GetDisplayDim(&displayWidth, &displayHeight);
    pixel.y = static_cast<float>(displayHeight) - pixel.y;
    unsigned width = 0, height = 0;
    widgets->GetDim(&width, &height);
    Math::Vec2 point = widgets->GetRawPosition(pixel);
    if (width > 0 && height > 0)
        point = Math::Vec2(point.x / static_cast<float>(width), point.y / static_cast<float>(height));
    // Shifts the bubble so that its tip, not its corner, sits on the point: point (0.6, 0.5), size
    // (0.4, 0.2) and tip (0.5, 1) give (0.4, 0.3).
    m_BubbleWidget->SetScreenPosition(point - size * m_BubblePointPos);
    m_BubbleWidget->SetPosition(Math::Vec2(0.0f, 0.0f));
    ClampToSafeFrame();
}

void SATalk::ClampToSafeFrame()
{
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!renderer || !m_BubbleWidget)
        return;
    unsigned sx = 0, sy = 0, width = 0, height = 0;
    renderer->GetSafeFrame(&sx, &sy);
    renderer->GetDisplayDim(&width, &height);
    if (width == 0 || height == 0)
        return;
    const Math::Vec2 margin(static_cast<float>(sx) / static_cast<float>(width),
                            static_cast<float>(sy) / static_cast<float>(height));
    Math::Vec2 pos = m_BubbleWidget->GetScreenPosition();
    const Math::Vec2 size = m_BubbleWidget->GetSize();
    for (int axis = 0; axis < 2; ++axis)
    {
        // The low edge is tested last and wins when the bubble is larger than the frame. With a
        // margin of 0.05, a size of 0.4 stops at 0.55; a size of 1 goes to -0.05 and then back to
        // 0.05.
        if (pos[axis] + size[axis] > 1.0f - margin[axis])
            pos[axis] = 1.0f - margin[axis] - size[axis];
        if (pos[axis] < margin[axis])
            pos[axis] = margin[axis];
    }
    m_BubbleWidget->SetScreenPosition(pos);
}

// Works on the current talk, whichever it is. Returns true when the bubble takes the press; a
// press during the guard or beside the bubble is refused and leaves no request. The bubble stays
// up until the next Update.
bool SATalk::HandlePointerPress(const Math::Vec2& position)
{
    SATalk* talk = s_CurrentTalk;
    if (!talk || talk->m_PressGuardTime > 0.0f || !talk->m_BubbleWidget)
        return false;
    if (!talk->m_BubbleWidget->HitTest(position))
        return false;
    talk->m_CloseRequested = true;
    return true;
}

// Does not close the bubble: that is left to HandlePointerPress and Update.
bool SATalk::OnBubbleUnClick(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    return true;
}

void SATalk::onGameFinished_(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    CloseBubble();
}

} // namespace Vorn
