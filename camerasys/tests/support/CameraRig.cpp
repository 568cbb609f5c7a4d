/*
 * Builds the input and entity surroundings the camera tests run in. The constructor registers the
 * classes and installs an input manager; PlayInput then loads a recording, and every
 * NextInputFrame call moves the devices one frame on. The input manager is reached through its
 * global instance, so a new rig replaces the input setup for the whole process.
 */
#include "CameraRig.h"

#include "Cam/AttachedCameraMode.h"
#include "Cam/CameraController.h"
#include "Cam/CameraManager.h"
#include "Cam/EditorCameraController.h"
#include "Cam/FixedCameraMode.h"
#include "Cam/ICameraMode.h"
#include "Cam/RotCameraMode.h"
#include "Input/DXInit.h"
#include "Input/DXKeyboard.h"
#include "Input/DXMouse.h"
#include "Input/InputManager.h"

namespace CameraTest
{

void RegisterCameraClasses()
{
    Cam::ICameraMode::RegClass();
    Cam::FixedCameraMode::RegClass();
    Cam::RotCameraMode::RegClass();
    Cam::AttachedCameraMode::RegClass();
    Cam::CameraManager::RegClass();
    Cam::CameraController::RegClass();
    Cam::EditorCameraController::RegClass();
}

CameraRig::CameraRig(bool keyboard, bool mouse)
{
    RegisterCameraClasses();
    // If DirectInput fails to start, both devices get null and behave as absent, whatever the
    // arguments say.
    Input::DirectInput* input =
        Input::DXInit::Init(false, false, false) ? Input::DXInit::GetDInput() : nullptr;
    Input::InputManager::CreateInst().Init(
        nullptr, new Input::DXMouse(mouse ? input : nullptr, nullptr, false, false, false, false),
        new Input::DXKeyboard(keyboard ? input : nullptr, nullptr, false, false, false), nullptr);
}

Entities::Camera* CameraRig::AddCamera(System::EntityId id)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(id);
    Manager().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    return camera;
}

bool CameraRig::PlayInput(const std::string& text)
{
    Input::Recording recording;
    // Play is reached only when the text parsed.
    return recording.Parse(text, "camera test input") &&
           Input::InputManager::Inst().Play(recording, recording.Width, recording.Height);
}

bool CameraRig::NextInputFrame()
{
    float elapsedMs = 0.0f;
    System::TVector<unsigned> characters;
    Input::InputManager& input = Input::InputManager::Inst();
    // The step that read the last frame has ended (as the frame loop's step ends): what it held back acts.
    input.EndStep();
    // At the end of the recording this fails after EndStep has run, so looping until false also
    // releases what the last frame held back.
    if (!input.ApplyRecordedFrame(elapsedMs, characters))
        return false;
    input.GetKeyboard().Read();
    return true;
}

} // namespace CameraTest
