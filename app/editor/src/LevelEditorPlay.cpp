// Play, stop and retry: the level goes into an in-memory snapshot, comes back from it as fresh pieces and
// a game runs on them; Stop deletes the game and reloads the snapshot, so editing resumes on the level as
// it was. The game's callbacks become events of the page script.
#include "CF/ClassFactory.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Entities/IController.h"
#include "Input/InputManager.h"
#include "Localization/LocaleManager.h"
#include "System/AutoMemStream.h"
#include "System/Deterministic.h"
#include "System/Log.h"
#include "UI/Button.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/CursorTilt.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/GameManager.h"
#include "Vorn/GameMedia.h"
#include "Vorn/InterfaceNames.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/MyApp.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/SplinePiece.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>

namespace Vorn
{

namespace
{

// The snapshot's byte-order tags: "LIEN" in the machine's order, "BIEN" when the writer's order differs.
constexpr std::uint32_t SameOrderTag = 0x4C49454E;
constexpr std::uint32_t SwappedOrderTag = 0x4249454E;
// The run stream's first capacity.
constexpr std::uint64_t RunStreamCapacity = 0x200;
// The box the game's death test uses around the default level box; its depth is unbounded.
const Math::AABB OuterLevelBox(Math::Vec3(-350.0f, -250.0f, -FLT_MAX), Math::Vec3(350.0f, 250.0f, FLT_MAX));
// The retry fade, in seconds.
constexpr float RetryFadeTime = 0.3f;
constexpr int PointerCount = 4;

// Play falls back on this when m_GameFactory is null. The new Game is on the heap and stays in
// m_Game until Stop calls DropGame.
IGame* MakeGame(LevelContext& context)
{
    return new Game(&context);
}

// Per pointer, for all pages together: the main button and the skip state at the last step.
bool s_CursorDown[PointerCount] = {};
bool s_SkipDown[PointerCount] = {};
// One per pointer, kept between steps because UpdateGame feeds it the button, the screen position
// and the stick on each step.
CursorTilt s_Tilts[PointerCount];

// The widget as a button; null for none or a widget of another class, which the layout may give the name.
UI::Button* AsButton(UI::Widget* widget)
{
    // The null test has to come first, since the class lookup reads the widget.
    const bool button =
        widget && CF::ClassFactory::Inst().InheritsFrom(widget->GetClassId(), UI::Button::StaticClassId);
    return button ? static_cast<UI::Button*>(widget) : nullptr;
}

// A missing widget or one that is not a button counts as unchecked, so a lookup result can be
// passed straight in.
bool IsChecked(UI::Widget* widget)
{
    const UI::Button* button = AsButton(widget);
    return button && button->GetToggleState() == 1;
}

} // namespace

// Has to be written before any level data, because ReadEndiannessTag looks for the tag at the
// stream's current position.
void LevelEditor::WriteEndiannessTag(System::IDataStream& stream)
{
    const std::uint32_t tag = stream.IsByteSwapped() ? SwappedOrderTag : SameOrderTag;
    stream.Write(&tag, sizeof tag);
}

// Sets the stream's byte swapping from the tag at the current position. The swapped tag turns it
// on and the same-order tag turns it off. Anything else, a short read included, turns it off,
// warns and rewinds, so those bytes are read again as level data.
void LevelEditor::ReadEndiannessTag(System::IDataStream& stream)
{
    const std::uint64_t start = stream.Tell();
    std::uint32_t tag = 0;
    const bool read = stream.Read(&tag, sizeof tag) == sizeof tag;
    if (read && tag == SwappedOrderTag)
    {
        stream.SetByteSwap(true);
        return;
    }
    stream.SetByteSwap(false);
    if (read && tag == SameOrderTag)
        return;
    Tprintf("WARNING> Missing endianness tag in stream, assuming little endian\n");
    stream.Seek(static_cast<std::int64_t>(start), System::IDataStream::SeekStart);
}

// Starts a game unless one is running. It can return with m_Game still null when there is no
// level, so callers test m_Game afterwards.
void LevelEditor::Play(bool replaying, bool suppressTutorials)
{
    // Cleared ahead of the early return, so a pending retry is dropped even when a game is already
    // running.
    m_RetryRequest = false;
    if (m_Game)
        return;

    // The drag must end while the selection is still filled: CancelDrag uses its first piece to
    // move the pieces back, or to delete one just taken from the inventory.
    CancelDrag();
    m_Selection.clear();
    RefreshPropertyWindow();

    if (m_Context && m_Context->Locale)
        m_Context->Locale->ForgetReportedKeys();

    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    Entities::Camera* camera = entities.GetFirstCamera();
    // The camera runs without its controller during play. Stop puts it back, or the branch below
    // does when there is no level.
    m_DetachedController = camera ? camera->RemoveController() : nullptr;
    // The game's camera modes narrow the view; Stop gives the editing view its own back.
    if (camera)
        m_EditingFOV = camera->GetFOV();

    System::Deterministic::Reset();

    // In game mode, or without a snapshot, the game runs on the pieces already loaded.
    if (!m_GameMode && m_Snapshot)
    {
        m_Snapshot->Clear();
        m_Snapshot->SetByteSwap(false);
        WriteEndiannessTag(*m_Snapshot);
        // The level must be in the snapshot before ClearLevel empties the page, since both the
        // load below and the one in Stop read it from there.
        SaveLevelToStream(*m_Snapshot, true);
        ClearLevel(false, false);
        m_Snapshot->Seek(0, System::IDataStream::SeekStart);
        // Consumes the tag, so LoadLevel starts at the first byte of the level itself.
        ReadEndiannessTag(*m_Snapshot);
        LoadLevel(*m_Snapshot, true, true, false, false);
    }

    if (PointOfInterestManager* points = PointOfInterestManager::Inst())
        points->Clear();
    // Fetched after the reload, because that replaces the pieces and a pointer taken earlier could
    // name an old one.
    LevelProperties* level = m_Context ? m_Context->CurrentLevel : nullptr;
    if (!level)
    {
        // A failed open or a replay name leaves the page without a level to start.
        Tprintf("ERROR> No level to play\n");
        // Stop gives the controller back only when m_Game is set, so this exit has to do it
        // itself.
        if (camera && m_DetachedController)
            camera->AddController(m_DetachedController, true);
        m_DetachedController = nullptr;
        return;
    }
    level->SetAdjustMode(false);

    m_Game = (m_GameFactory ? m_GameFactory : MakeGame)(*m_Context);
    m_Game->RegisterCallback(this, false);

    if (m_ReplayCamera)
        m_ReplayCamera->SetPointZoom(!replaying);
    // Made only when there is none. After ClearCheckpoint has deleted it, the next Play starts
    // with a new stream.
    if (!m_RunStream)
        m_RunStream = new System::AutoMemStream(RunStreamCapacity, false);

    SetCameraMode(m_GameCamera, 0.0f);
    if (m_NumActivePlayers > 1)
        if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
            widgets->ShowPointer(1, true);

    bool levelHasTutorial = false;
    // A game of another kind gives null here; it gets no StartLevel call and counts as having no
    // tutorial.
    if (Game* game = m_Game->GetGame())
    {
        game->StartLevel(GetDefaultLevelBounds(), OuterLevelBox, m_NumActivePlayers, replaying, 0,
                         m_RunStream);
        game->PlaceCameraAtStart(m_GameCamera);
        levelHasTutorial = game->HasTutorial();
    }
    // New tutorials are left out for a replay, for a retry, which passes suppressTutorials, and
    // for a level that has a tutorial of its own.
    if (!replaying && !suppressTutorials && !levelHasTutorial)
        ShowNewTutorials();
    ScriptedEvent("OnPlay");
}

// Ends play and brings the editing state back. The steps outside the m_Game test also run without
// a game, so a call with nothing playing is allowed.
void LevelEditor::Stop()
{
    EndDecorationPainting();
    if (m_Context && m_Context->Sounds)
        m_Context->Sounds->StopChannel(EndSoundEntry);
    if (UI::Widget* replay = FindGameWidget("/Replay"))
        replay->Hide();
    CancelDrag();

    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    if (m_Game)
    {
        UI::WidgetManager* widgets = UI::WidgetManager::Inst();
        if (m_NumActivePlayers > 1 && widgets)
            widgets->ShowPointer(1, false);

        if (Entities::Camera* camera = entities.GetFirstCamera())
        {
            if (m_DetachedController)
                camera->AddController(m_DetachedController, true);
            camera->SetFOV(m_EditingFOV);
            // Puts the camera straight above the point it looked at, on the level plane. A look-at
            // of (12, -30, 4) becomes (12, -30, 0) with the camera at (12, -30, 100).
            Math::Vec3 lookat = camera->GetLookat();
            lookat.z = 0.0f;
            camera->SetLookat(lookat);
            camera->SetPosition(Math::Vec3(lookat.x, lookat.y, 100.0f));
        }
        m_DetachedController = nullptr;
        SetCameraMode(m_FirstFixedCamera, m_CameraBlendTime);

        if (m_Context && m_Context->CurrentLevel)
        {
            // Goes ahead of the other pieces, and CurrentLevel is nulled at once because
            // RefreshPropertyWindow and the picking code read it.
            DeletePiece(m_Context->CurrentLevel);
            m_Context->CurrentLevel = nullptr;
        }
        ClearLevel(false, false);
        DropGame();

        if (!m_GameMode && m_Snapshot)
        {
            // Reads the same bytes that Play wrote, so what the game did to its pieces does not
            // reach the edited level.
            m_Snapshot->Seek(0, System::IDataStream::SeekStart);
            ReadEndiannessTag(*m_Snapshot);
            LoadLevel(*m_Snapshot, true, true, true, false);
        }
        entities.PreExecute(MyApp::GetStep());
        ScriptedEvent("OnStop");
    }
    entities.SetMasterPause(false);
}

// A retry is a full Stop and Play, followed by a return to the remembered time. What the old game
// and pieces still have to give is taken before Stop.
void LevelEditor::RestartFromCheckpoint()
{
    Game* game = m_Game ? m_Game->GetGame() : nullptr;
    // Read now because Stop drops the game that knows it; 0 when there is no concrete game.
    const int time = game ? game->GetGameTime() : 0;
    if (m_Context && m_Context->Sounds)
        m_Context->Sounds->StopChannel(EndSoundEntry);
    // Has to run before Stop, which clears these pieces away.
    for (Piece* piece : m_Pieces)
        if (IsSplinePiece(piece))
            static_cast<SplinePiece*>(piece)->StoreSubMeshes();

    // Play returns at once while m_Game is set, so Stop must come first.
    Stop();
    Play(false, true);

    // Play may have found no level. The pause and the black screen are still lifted below in that
    // case.
    if (Game* restarted = m_Game ? m_Game->GetGame() : nullptr)
        restarted->RestoreCheckpoint(time);
    GameManager::Inst().SetPause(false);
    MyApp::FadeIn(RetryFadeTime, nullptr, nullptr);
}

// Runs when the fade-out started by UpdateGame is over; page is the LevelEditor passed there as
// user data.
void LevelEditor::OnRetryFadeOutDone(void* page)
{
    MyApp::DrawFrame(0.0f, true);
    static_cast<LevelEditor*>(page)->RestartFromCheckpoint();
}

bool LevelEditor::OnPlayButton(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    if (IsBusy())
        return false;
    if (!m_Game)
        Play(false, false);
    // Also reached when a game was already running, so the button brings a fast-forwarded game
    // back to normal speed.
    if (m_Game)
        m_Game->SetSpeedFactor(1.0f);
    return false;
}

bool LevelEditor::OnStopButton(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    if (!m_GameMode)
    {
        if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        {
            for (const char* name : {"/InventoryWindowPlay", "/InventoryWindowPlay_ff"})
            {
                if (UI::Button* button =
                        AsButton(widgets->FindWidget(LevelEditorPath + InventoryPath + name, false)))
                    button->SetToggleState(0);
            }
        }
    }
    Stop();
    return false;
}

void LevelEditor::UpdateGameCursor(int pointer, const Math::Vec3& point, bool mainButtonDown)
{
    if (Game* game = m_Game->GetGame())
        game->SetCursorPosition(pointer, Math::Vec2(point.x, point.y), mainButtonDown ? 1 : 0);
}

// Passes the input to the game, advances it one step, then reports the result to the script and
// the counters. m_Game must not be null on entry.
void LevelEditor::UpdateGame(float dt, bool firstStep)
{
    Game* game = m_Game->GetGame();
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (game)
    {
        game->SetCursorMode(firstStep ? 1 : 0);
        game->SetCursorValue(IsChecked(FindGameWidget("/Blow")) ? 1.0f : 0.0f);
        GameManager::SetShowPerfIssues(IsChecked(FindGameWidget("/ShowPerfIssues")));
        const bool skipChecked = IsChecked(m_PressACheck);
        for (int i = 0; i < PointerCount; ++i)
        {
            UI::Pointer* pointer = widgets ? widgets->GetPointer(i) : nullptr;
            const bool down = pointer && pointer->IsButtonDown(0);
            // The check widget acts as the skip button of all pointers at once, even those that do
            // not exist.
            const bool skip = (pointer && pointer->IsButtonDown(1)) || skipChecked;
            // Only changes are sent: a button held for ten steps gives one PressCursor, and one
            // ReleaseCursor when it comes up.
            if (down != s_CursorDown[i])
                down ? game->PressCursor(i) : game->ReleaseCursor(i);
            if (skip != s_SkipDown[i])
                skip ? game->PressSkipButton(i) : game->ReleaseSkipButton(i);
            s_CursorDown[i] = down;
            s_SkipDown[i] = skip;
            Input::JoystickState stick;
            Input::InputManager::Inst().GetJoystick().GetState(i, stick);
            // The pointer's place in screen fractions, y down (its screen position is a layout offset).
            const Math::Vec2 screen = pointer ? pointer->GetPosition() : Math::Vec2(0.0f, 0.0f);
            const Math::Vec4 tilt = s_Tilts[i].Update(down, screen, Math::Vec2(stick.X, stick.Y));
            game->SetCursorAcceleration(i, tilt.x, tilt.y, tilt.z, tilt.w);
        }
    }

    m_Game->Update(dt, firstStep);
    // The callbacks of this step may have ended play.
    if (!m_Game)
        return;

    if (game)
    {
        // Both events are sent again on each step while the button stays down, and they do not say
        // which player holds it.
        for (int i = 0; i < m_NumActivePlayers; ++i)
        {
            if (game->IsSkipButtonDown(i))
                ScriptedEvent("OnSkipButtonDown");
            if (game->IsCursorDown(i))
                ScriptedEvent("OnAnchorButtonDown");
        }
    }

    // The request stays set here. Play clears it once the fade-out has ended and
    // RestartFromCheckpoint runs.
    if (m_RetryRequest && !Entities::EntitiesManager::Inst().GetMasterPause())
    {
        const bool loading = ScriptedEventBool("IsLoadingScreenDisplayed");
        GameManager::Inst().SetPause(true);
        MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f, 1.0f), RetryFadeTime, &LevelEditor::OnRetryFadeOutDone,
                       this, !loading);
    }

    if (m_AliveCounter)
    {
        // The saved ones are taken off the alive count: 12 alive with 5 saved shows 7.
        const int saved = game ? game->GetNumTotalSaved() : 0;
        m_AliveCounter->SetText(std::to_string(m_Game->GetNumAlive() - saved).c_str());
        m_AliveCounter->OnTextChanged();
    }
}

void LevelEditor::PlayEndSound(const System::TString& sound)
{
    if (!m_Context || !m_Context->Sounds)
        return;
    // The percentage is scaled by 2.55, so 40 becomes 102 and 100 becomes 255. EndSoundEntry is
    // the channel that Stop silences.
    const int percent = GameMedia::VolumeToPercent(GameManager::Inst().GetSoundVolume());
    m_Context->Sounds->Play(sound, EndSoundEntry, static_cast<float>(percent * 2.55), 128.0f, 1.0f, false);
}

void LevelEditor::OnWinStart()
{
    Game* game = m_Game ? m_Game->GetGame() : nullptr;
    if (m_ToSaveCounter && game)
    {
        // Held at 0 once the target is passed: a target of 10 with 12 saved shows 0, not -2.
        const int left = std::max(0, game->GetTargetScore() - game->GetNumTotalSaved());
        m_ToSaveCounter->SetText(std::to_string(left).c_str());
        m_ToSaveCounter->OnTextChanged();
    }
    // The counter above follows each call, but the script hears of it only when an end state is
    // reached or pending.
    if (m_Game && (m_Game->GetEndState() != IGame::Playing || m_Game->GetPendingEndState() != IGame::Playing))
        ScriptedEvent("OnWinStart");
}

void LevelEditor::OnWin()
{
    SetCameraMode(m_RotatingCamera, m_CameraMenuBlendTime);
    PlayEndSound(m_VictorySound);
    ScriptedEvent("OnWin");
}

void LevelEditor::OnLoose()
{
    SetCameraMode(m_RotatingCamera, m_CameraMenuBlendTime);
    PlayEndSound(m_DefeatSound);
    ScriptedEvent("OnLoose");
}

void LevelEditor::OnWaitPlayer()
{
    ScriptedEvent("OnWaitPlayer");
}

void LevelEditor::OnReplayOver()
{
    ScriptedEvent("OnReplayOver");
}

void LevelEditor::OnAnchorEvent(int cursor, bool held)
{
    ScriptedEventIntBool("OnAnchorEvent", cursor, held);
}

} // namespace Vorn
