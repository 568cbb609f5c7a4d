/*
 * Feeds single key changes through the input manager singleton, so InstallKeyboard must run before
 * ApplyKey.
 */
#include "support/SplineKeys.h"

#include "Input/DXInit.h"
#include "Input/DXKeyboard.h"
#include "Input/InputManager.h"

namespace SplineToolTest
{

void InstallKeyboard()
{
    // Comes first because the keyboard is constructed from GetDInput().
    Input::DXInit::Init(true, false, true);
    Input::InputManager::CreateInst().Init(
        nullptr, nullptr, new Input::DXKeyboard(Input::DXInit::GetDInput(), nullptr, false, true, false),
        nullptr);
}

void RemoveKeyboard()
{
    Input::InputManager::DestroyInst();
}

void ApplyKey(unsigned char key, bool down)
{
    Input::InputFrame frame;
    frame.ElapsedMs = 20.0f;
    frame.Events.push_back(Input::InputEvent::Key(key, down));
    Input::InputManager& input = Input::InputManager::Inst();
    // Closes the previous step before the new frame is applied; Read then publishes the change.
    input.EndStep();
    input.ApplyFrame(frame);
    input.GetKeyboard().Read();
}

} // namespace SplineToolTest
