// What scripts, pieces and the application call on the level editor page: the game-forwarding operations
// (neutral results without a concrete game), the camera-mode switch, the script events with arguments,
// the services, and the effect placed at a screen position.
#include "Cam/CameraManager.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "New3D/DX8RenderManager.h"
#include "System/AutoMemStream.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/SharedConstants.h"

#include <algorithm>
#include <cstdint>

namespace Vorn
{

namespace
{

// The concrete game behind the page's game, or null (none runs, or a game of another kind).
Game* ConcreteGame(IGame* game)
{
    return game ? game->GetGame() : nullptr;
}

} // namespace

// Deleting a null stream does nothing, so repeated calls are harmless. The pointer is nulled
// because Play tests it to decide whether to make a new stream.
void LevelEditor::ClearCheckpoint()
{
    delete m_RunStream;
    m_RunStream = nullptr;
}

void LevelEditor::StartMiniLevel()
{
    if (Game* game = ConcreteGame(m_Game))
        game->StartMiniLevel();
}

// Takes the float from GetElapsedPlayTime, not the integer GetGameTime that RestartFromCheckpoint
// uses to restore a checkpoint.
float LevelEditor::GetGameTime()
{
    Game* game = ConcreteGame(m_Game);
    return game ? game->GetElapsedPlayTime() : 0.0f;
}

void LevelEditor::FastForward(bool fast)
{
    // The speed is set through IGame, so this works for a game of any kind, unlike the calls that
    // need the concrete Game.
    if (m_Game)
        m_Game->SetSpeedFactor(fast ? 2.0f : 1.0f);
}

void LevelEditor::AbandonVorns()
{
    if (!m_Game)
        return;
    if (Game* game = ConcreteGame(m_Game))
        game->AbandonVorns();
    // Ends a fast-forward as well, and does so even when the game is not a concrete Game.
    m_Game->SetSpeedFactor(1.0f);
}

void LevelEditor::CheatCode(const System::TString& code)
{
    if (Game* game = ConcreteGame(m_Game))
        game->ProcessCheatCode(code);
}

void LevelEditor::SetTutorialsEnabled(bool enabled)
{
    if (Game* game = ConcreteGame(m_Game))
        game->SetTutorialsEnabled(enabled);
}

int LevelEditor::GetNumTotalSaved()
{
    Game* game = ConcreteGame(m_Game);
    return game ? game->GetNumTotalSaved() : 0;
}

int LevelEditor::GetNumSaveNeeded()
{
    Game* game = ConcreteGame(m_Game);
    return game ? game->GetNumSaveNeeded() : 0;
}

int LevelEditor::GetTargetScore()
{
    Game* game = ConcreteGame(m_Game);
    return game ? game->GetTargetScore() : 0;
}

int LevelEditor::GetNumKilled()
{
    Game* game = ConcreteGame(m_Game);
    return game ? game->GetNumKilled() : 0;
}

void LevelEditor::ResetCursors()
{
    if (Game* game = ConcreteGame(m_Game))
        game->ResetCursors();
}

float LevelEditor::GetMaximumGameTime()
{
    Game* game = ConcreteGame(m_Game);
    return game ? game->GetMaximumGameTime() : 0.0f;
}

// Takes x and y as fractions of the display and turns them into a world point through the active
// camera. Nothing is created without an active camera or a renderer, or when the point cannot be
// unprojected.
void LevelEditor::PlayEffectTo2DPosition(float x, float y, float depth, float scaleX, float scaleY,
                                         float scaleZ, const char* effectName)
{
    // The first active camera in the list is used, even if others are active too.
    const auto& cameras = Entities::EntitiesManager::Inst().GetCameras();
    const auto active = std::find_if(cameras.begin(), cameras.end(),
                                     [](const Entities::Camera* camera) { return camera->GetActive(); });
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (active == cameras.end() || !renderer)
        return;
    unsigned width = 0;
    unsigned height = 0;
    renderer->GetDisplayDim(&width, &height);
    Math::Vec3 point;
    // Fractions become pixels here: (0.5, 0.25) on a 1920 by 1080 display gives (960, 270). The
    // depth goes in unchanged.
    if (!(*active)->UnProjectPoint(Math::Vec3(x * width, y * height, depth), &point))
        return;
    // The position is set after the scale matrix is built, so the scale changes the effect's size
    // but not its place.
    Math::Mat4 transform = Math::Mat4::GetScaleMat(Math::Vec3(scaleX, scaleY, scaleZ));
    transform.SetPosition(point);
    CreateEffect(effectName ? effectName : "", transform, 0, false);
}

// Switches to the mode only if it is the replay camera, the second fixed camera, or the game
// camera while the debug panels are hidden. Any other mode, null included, clears the current one.
void LevelEditor::SetCameraMode(Cam::ICameraMode* mode, float blendTimeMs)
{
    if (!m_Context || !m_Context->Cameras)
        return;
    const Cam::ICameraMode* replay = m_ReplayCamera;
    const Cam::ICameraMode* game = m_GameCamera;
    const bool accepted = mode && (mode == replay || mode == m_SecondFixedCamera ||
                                   (mode == game && !m_Context->DebugPanelsShown));
    if (accepted)
        m_Context->Cameras->SetMode(mode, blendTimeMs, false, 1.0f, Cam::CameraManager::DoneDelegate());
    else
        m_Context->Cameras->SetMode(nullptr, 0.0f, false, 1.0f, Cam::CameraManager::DoneDelegate());
}

const Math::AABB& LevelEditor::GetDefaultLevelBounds()
{
    return DefaultLevelBox;
}

void LevelEditor::ShowNewTutorials()
{
    ScriptedEvent("OnShowNewTutorials");
}

void LevelEditor::OnPickup(int value, bool flag)
{
    ScriptedEventIntBool("OnPickup", value, flag);
}

// Like the setters below, this writes into the context that Play hands to the game, so m_Context
// must exist before the call.
void LevelEditor::SetBackgroundManager(BackgroundManager* manager)
{
    m_Context->Background = manager;
}

void LevelEditor::SetSoundPlayer(SoundPlayer* player)
{
    m_Context->Sounds = player;
}

void LevelEditor::SetLightsManager(LightsManager* manager)
{
    m_Context->Lights = manager;
}

// Until a manager is set here, SetCameraMode returns without doing anything.
void LevelEditor::SetCameraManager(Cam::CameraManager* manager)
{
    m_Context->Cameras = manager;
}

void LevelEditor::SetLocaleManager(Localization::LocaleManager* manager)
{
    m_Context->Locale = manager;
}

} // namespace Vorn
