// The managers' creation, the application's shutdown and the release of its globals.
#include "Anim/AnimationManager.h"
#include "Cam/CameraManager.h"
#include "Effects/EffectManager.h"
#include "Engine/WorldContainer.h"
#include "Entities/EntitiesManager.h"
#include "Entities/MessagesManager.h"
#include "Font/FontManager.h"
#include "GameState/ISMState.h"
#include "GameState/SM.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshManager.h"
#include "New3D/TextureManager.h"
#include "Save/PlayerManager.h"
#include "Save/ProfilesManager.h"
#include "Scenes/ScenesManager.h"
#include "Scripting/ScriptingManager.h"
#include "Sound/SDLSoundManager.h"
#include "System/FileAccessor.h"
#include "System/Log.h"
#include "System/ManagersManager.h"
#include "System/StandardLib.h"
#include "UI/DrawerUI.h"
#include "UI/WidgetManager.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/LightsManager.h"
#include "Vorn/MyApp.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/SATalkGlobal.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/SplinePiece.h"

namespace
{

// Deletes the object and empties the global; an empty global is skipped.
template <typename T> void DeleteGlobal(T*& global)
{
    delete global;
    global = nullptr;
}

} // namespace

void MyApp::CreateManagers()
{
    New3D::DX8RenderManager::CreateInst();
    New3D::TextureManager::CreateInst();
    New3D::MaterialManager::CreateInst();
    New3D::MeshManager::CreateInst();
    Engine::WorldContainer::CreateInst();
    Sound::SDLSoundManager::CreateInst();
    New3D::DX8DisplayManager::CreateInst();
    Anim::AnimationManager::CreateInst();
    // Animation events are posted through the messages manager.
    Anim::AnimationManager::Inst().SetPostOffice(&Entities::MessagesManager::CreateInst());
    Entities::EntitiesManager::CreateInst();
    Scripting::ScriptingManager::CreateInst();
    UI::WidgetManager::CreateInst();
    Font::FontManager::CreateInst();
    Effects::EffectManager::CreateInst();
    Vorn::PointOfInterestManager::CreateInst();
    Scenes::ScenesManager::CreateInst();
}

void MyApp::LoadAnimationPack(const char* pack, bool verbose)
{
    const System::FileAccessor* files = System::FileAccessor::Inst();
    if (!files || !files->Exists(pack))
        Tprintf("WARNING> No animation binary file found '%s', no animations loaded...\n", pack);
    Vorn::GameManager::Inst().LoadAnimations(pack, verbose);
}

bool MyApp::Shutdown()
{
    m_Globals.Initialised = false;
    RemoveDialogs();
    // The current page ends as it does for the next one: its level stops, and its pieces leave the game
    // while the game is there.
    if (m_Globals.StateMachine)
    {
        if (GameState::ISMState* current = m_Globals.StateMachine->GetCurrentState())
            current->EndState("");
    }
    // The talks' speaker window and models use the widget, mesh and animation managers.
    Vorn::SATalkGlobal::ReleaseSpeakers();
    // Scenes release their entities and take the camera manager off their modes: both are still there.
    Scenes::ScenesManager::DestroyInst();
    ReleaseGlobals();
    if (Entities::EntitiesManager::IsAlive())
    {
        // What is left in the scene (the main camera among it) goes while what it uses is there: the
        // manager's own end drops its queue unexecuted.
        Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
        entities.ClearScene(false);
        entities.Flush();
    }
    CloseStandardLib();
    Vorn::PointOfInterestManager::DestroyInst();
    // Stored border sub-meshes hold renderer resources: they go before the renderer closes.
    Vorn::SplinePiece::ClearStoredSubMeshes();
    // The save library's profiles and player managers are none of the registered managers: they go with
    // them.
    Save::ProfilesManager::DestroyInst();
    Save::PlayerManager::DestroyInst();
    // Fonts hand their materials back for the frame's clean-up, and no frame follows: they go here, and
    // what waits with them is destroyed before the material manager ends.
    Font::FontManager::DestroyInst();
    // So do the interface (its fill material) and the meshes (the default mesh's materials among them).
    UI::WidgetManager::DestroyInst();
    New3D::MeshManager::DestroyInst();
    if (New3D::MaterialManager* materials = New3D::MaterialManager::Inst())
        materials->DestroyPendingResources();
    System::ManagersManager::Inst().Finalize();
    return true;
}

void MyApp::ReleaseGlobals()
{
    DeleteGlobal(m_Globals.LitBatch);
    DeleteGlobal(m_Globals.ColoredBatch);
    DeleteGlobal(m_Globals.SecondLitBatch);
    DeleteGlobal(m_Globals.SecondColoredBatch);
    DeleteGlobal(m_Globals.StateMachine);
    DeleteGlobal(m_Globals.SoundPlayer);
    DeleteGlobal(m_Globals.BackgroundManager);
    DeleteGlobal(m_Globals.UserSettings);
    DeleteGlobal(m_Globals.LightsManager);
    DeleteGlobal(m_Globals.UIDrawer);
    // The locale manager is not the application's to delete.
    m_Globals.LocaleManager = nullptr;
    if (m_Globals.CameraManager)
    {
        m_Globals.CameraManager->Destruct(true);
        m_Globals.CameraManager = nullptr;
    }
    Vorn::GameManager::Inst().ClearEvents();
}
