/*
 * Sets up classes, templates, input, effects and a camera around a page, then lets a caller step
 * and clear the level on it. The order in the constructor matters: classes are registered before
 * templates load, and the page comes last because it needs the camera. If the display does not
 * open, there is no page and no camera, so Ok must be checked before either is used. A step is
 * BeginStep, the game's own update, then EndStep.
 */
#include "support/LevelRig.h"

#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Cam/CameraManager.h"
#include "Effects/EffectManager.h"
#include "Entities/Camera.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "Input/DXInit.h"
#include "Input/DXJoystick.h"
#include "Input/DXKeyboard.h"
#include "Input/DXMouse.h"
#include "Input/InputManager.h"
#include "UI/WidgetManager.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/SplinePiece.h"
#include "Vorn/SplinePieceTemplate.h"
#include "Vorn/StaticBody.h"
#include "support/BorderModels.h"
#include "support/CheckpointCounterPiece.h"
#include "support/LevelCreature.h"
#include "support/TestMiniLevelZone.h"

#include <vector>

namespace GameTest
{

LevelRig::LevelRig()
{
    // Leaves m_Page empty, which the destructor reads as the sign that it has no managers of its
    // own to end.
    if (!m_Meshes.Ok())
        return;
    Vorn::DynamicBody::RegClass();
    Vorn::StaticBody::RegClass();
    Vorn::SplinePiece::RegClass();
    Vorn::SplinePieceTemplate::RegClass();
    LevelCreature::RegClass();
    TestMiniLevelZone::RegClass();
    CheckpointCounterPiece::RegClass();
    // The game's contact puffs are effect actors.
    Entities::EffectActor::RegClass();
    // Follows the registrations, so that the table can take in the classes above.
    CF::ClassFactory::Inst().BuildInheritanceTable();

    // The border models are written before the spline templates are loaded over them.
    PieceTest::WriteJungleGround(m_Meshes);
    CF::TemplateFactory::Inst().LoadTemplates("templates/", false, false);
    Vorn::SplinePieceTemplate::LoadAll();

    UI::WidgetManager::CreateInst();
    // If input cannot be initialised, the input manager is not set up here and the rest of the rig
    // is still built.
    if (Input::DXInit::Init(true, false, true))
    {
        Input::DirectInput* input = Input::DXInit::GetDInput();
        Input::InputManager::CreateInst().Init(nullptr,
                                               new Input::DXMouse(input, nullptr, false, true, false, true),
                                               new Input::DXKeyboard(input, nullptr, false, true, false),
                                               new Input::DXJoystick(input, nullptr, true, true));
    }
    Effects::EffectManager::CreateInst();
    Vorn::PointOfInterestManager::CreateInst();

    m_Camera = m_Pieces.EntityTest::ActorRig::AddCamera(CameraId);
    m_Camera->SetPosition(Math::Vec3(0.0f, 0.0f, CameraHeight));
    m_Page = std::make_unique<TestPage>(m_Camera);
}

LevelRig::~LevelRig()
{
    if (!m_Page)
        return;
    // Runs while the page still exists, since clearing reads the page's list of pieces and works
    // through the entities manager.
    ClearLevel();
    m_Page.reset();
    Vorn::PointOfInterestManager::DestroyInst();
    UI::WidgetManager::DestroyInst();
    Vorn::SplinePiece::ClearStoredSubMeshes();
    CF::TemplateFactory::Inst().ClearTemplates();
    // Has to follow the clear: run earlier, it would still find the level's templates in the
    // factory.
    Vorn::SplinePieceTemplate::LoadAll();
}

void LevelRig::ClearLevel()
{
    // A piece still waiting for its registration (one spawned in the last step) joins the page first, so
    // that it leaves the game with the rest.
    Manager().Flush();
    // Copied: each piece leaves the page's list as it is destroyed.
    const std::vector<Vorn::Piece*> pieces = m_Page->GetPieces();
    for (Vorn::Piece* piece : pieces)
        Manager().Release(piece->GetId(), true);
    // Carries out the releases requested above, so that the pieces are gone when this returns and
    // a caller may then delete the game.
    Manager().Flush();
}

void LevelRig::BeginStep(float dt)
{
    Entities::EntitiesManager& manager = Manager();
    manager.UpdatePause();
    // Set ahead of the pre-pass, so that both work from the same dt, 20 in a default step.
    manager.SetForcedUpdateRate(dt);
    manager.PreExecute(dt);
}

void LevelRig::EndStep(float dt)
{
    Entities::EntitiesManager& manager = Manager();
    // Entities update before the cameras, so the camera manager sees where they ended up in this
    // step. The transforms are fed once both have moved.
    manager.Execute();
    m_Page->GetCameras().Update(dt);
    manager.FeedTransforms();
    manager.EndFrame();
}

} // namespace GameTest
