/*
 * Takes control from the player or gives it back, and lets a key skip the scene while control is
 * away. The control flag and the key state are shared by all these actions. Execute changes the
 * flag and tells the game; WatchSkip, run from Update during a mini level, compares the flag with
 * the value it last saw and shows or hides the skip widget.
 */
#include "Vorn/SAPlayerControl.h"

#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Input/IKeyboard.h"
#include "Input/InputManager.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/Game.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"

namespace Vorn
{

namespace
{

const System::TString SkipWidgetPath("/GameUI/Skip");

void SetSkipWidgetVisible(bool visible)
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (UI::Widget* skip = widgets ? widgets->FindWidget(SkipWidgetPath) : nullptr)
        skip->SetVisible(visible);
}

Game* GameOf(IPieceOwner* owner)
{
    IGame* game = owner ? owner->GetGame() : nullptr;
    return game ? game->GetGame() : nullptr;
}

} // namespace

CF_IMPLEMENT_CLASS_CUSTOM(SAPlayerControl, "SAPlayerControl", 1)
CF_GENERATE_SERIALIZE(SAPlayerControl)
CF_GENERATE_COPY_FROM(SAPlayerControl)

bool SAPlayerControl::s_Control = true;
bool SAPlayerControl::s_PreviousControl = true;
// A key already held is not taken as a press.
bool SAPlayerControl::s_SkipKeyHeld = true;
unsigned SAPlayerControl::s_LastWatchedStep = 0;

void SAPlayerControl::Describe(CF::ClassBuilder<SAPlayerControl>& c)
{
    using P = SAPlayerControl;
    c.Property<CF::PRT_Enum>("Action", &P::GetAction, &P::SetAction, PCA_Remove)
        .AddMeta<CF::MetaEnumId>(PlayerControlActionEnumId)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptPlayerControlAction"));
    c.Response(Game::StartMiniLevelMessage, &P::OnStartMiniLevel, "OnStartMiniLevel");
    c.Response(Game::NextMiniLevelMessage, &P::OnNextMiniLevel, "OnNextMiniLevel");
    RegisterContainerChangedMessage(*m_EventTable);
}

// Prototypes leave the shared state alone.
SAPlayerControl::SAPlayerControl() : ScriptAction()
{
    CF::ClassLevel<SAPlayerControl>::ConstructDefaults(*this);
}

// A level with such an action starts with control on and the skip widget hidden.
SAPlayerControl::SAPlayerControl(const SAPlayerControl& source) : ScriptAction(source)
{
    CF::ClassLevel<SAPlayerControl>::ConstructCopy(*this, source);
    m_MiniLevelInPlay = false;
    s_SkipKeyHeld = true;
    s_Control = true;
    // Control was just set on, so if it was off before, this call hides the widget; with no owner
    // it neither stops a skip nor reads the keyboard.
    WatchSkip(nullptr);
}

bool SAPlayerControl::IsRunning()
{
    // Running means the change is still to be made: a Remove runs while control is on, a Restore
    // while it is off, and neither does once Execute has set the flag.
    return s_Control == (m_Action == PCA_Remove);
}

void SAPlayerControl::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    Game* game = GameOf(GetOwner());
    // Only a real change reaches the game, so a second Remove in a row tells it nothing. The flag
    // follows even when there is no game.
    if (m_Action == PCA_Remove && s_Control)
    {
        if (game)
            game->SetPlayerControl(false);
        s_Control = false;
    }
    else if (m_Action == PCA_Restore && !s_Control)
    {
        if (game)
            game->SetPlayerControl(true);
        s_Control = true;
    }
}

void SAPlayerControl::Update(float dt)
{
    ScriptAction::Update(dt);
    if (!m_Game)
        return;
    const unsigned step = Entities::EntitiesManager::Inst().GetUpdateCount();
    // The watched state is shared, so the first action to get here in an update step serves them
    // all and the rest return.
    if (step == s_LastWatchedStep)
        return;
    if (m_MiniLevelInPlay)
        WatchSkip(GetOwner());
    s_LastWatchedStep = step;
}

void SAPlayerControl::WatchSkip(IPieceOwner* owner)
{
    if (s_PreviousControl && !s_Control)
        SetSkipWidgetVisible(true);
    if (!s_PreviousControl && s_Control)
    {
        SetSkipWidgetVisible(false);
        if (Game* game = GameOf(owner))
            game->StopSkip();
    }
    // The key is read only while control is away, and a skip starts on the press, not while the
    // key stays down.
    if (!s_Control && owner)
    {
        const Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
        if (keyboard.IsAvailable())
        {
            const bool pressed = keyboard.IsHeld(Input::Key::PageDown);
            if (pressed && !s_SkipKeyHeld)
                if (Game* game = GameOf(owner))
                    game->StartSkip();
            s_SkipKeyHeld = pressed;
        }
        else
        {
            // With no keyboard the key counts as held, so one that is down when the keyboard
            // returns must be let go first.
            s_SkipKeyHeld = true;
        }
    }
    s_PreviousControl = s_Control;
}

void SAPlayerControl::OnStartMiniLevel(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    m_MiniLevelInPlay = true;
}

void SAPlayerControl::OnNextMiniLevel(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    m_MiniLevelInPlay = false;
}

IPieceOwner* SAPlayerControl::GetOwner() const
{
    const LevelContext* context = GetContext();
    return context ? context->PieceOwner : nullptr;
}

} // namespace Vorn
