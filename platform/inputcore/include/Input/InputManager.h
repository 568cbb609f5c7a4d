// The input manager: the one owner of the keyboard, mouse and joystick through which the system reads
// input.
//
// The devices are views of the frame. Each frame the application's pump hands the manager the frame's
// events, live from SDL or the next frame of a recorded input, and the manager applies them to the
// devices before the frame's update, so every read in a frame sees the same input. A press or release
// that would undo a change of its key or button the frame loop has not yet read (a tap shorter than a
// step, or than a frame without a step) is held back, with every event after it, until the loop's step
// ends: each press and release is seen once, in order, however short. A device that could
// not be made is absent: unavailable, its reads fail and its keys stay up; callers never get null. Live
// input can be recorded (the file is written whole, atomically, when the recording stops), and a
// recording can be played in place of the live input.
//
// Rule of use: one manager per process, owned by the managers registry; Init hands it the devices and
// makes it the pump's input.
#pragma once

#include "Input/IJoystick.h"
#include "Input/IKeyboard.h"
#include "Input/IMouse.h"
#include "Input/InputEvent.h"
#include "Input/Recording.h"
#include "OSWin/Win32.h"
#include "System/IFrameInput.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TString.h"

#include <memory>

struct lua_State;

namespace Input
{

class InputManager : public System::IManager,
                     public System::IFrameInput,
                     public System::Singleton<InputManager>
{
public:
    static constexpr System::EntityId ManagerId = 0x1D9E4A37;

    static InputManager& CreateInst() { return CreateInstance(); }
    // The manager, made when there is none yet (its devices are then absent until Init), so input is
    // never missing.
    static InputManager& Inst() { return CreateInstance(); }
    static void DestroyInst() { DestroyInstance(); }

    const char* GetName() const override { return "InputManager"; }
    System::EntityId GetId() const override { return ManagerId; }
    bool NeedsUpdate() const override { return false; }

    // Takes ownership of the devices (a null one is replaced by an absent one; the previous devices are
    // destroyed) and makes the manager the pump's input. `window` is not used: there is one window.
    void Init(HWND window, IMouse* mouse, IKeyboard* keyboard, IJoystick* joystick);

    IKeyboard& GetKeyboard() const { return *m_Keyboard; }
    IMouse& GetMouse() const { return *m_Mouse; }
    IJoystick& GetJoystick() const { return *m_Joystick; }

    // Applies one frame to the devices: first the frame's time passes for the held keys (a time that is
    // not a number of milliseconds from 0 to an hour counts as 0), then the events act in order, up to one
    // that is held back (above). Characters are left to the pump (OnCharacter). A running recording keeps
    // the frame.
    void ApplyFrame(const InputFrame& frame);
    // The frame loop's step has read the input: the events held back act now, up to the next one that
    // would undo a change this makes.
    void EndStep();
    // A live frame from the pump: its SDL events turned into the system's own, then applied.
    void ApplyFrame(const SDL_Event* events, size_t count, float elapsedMs) override;
    // While a recording plays: its next frame, scaled to the window and applied. At its end the recording
    // stops (one line in the log) and the pump goes back to SDL.
    bool ApplyRecordedFrame(float& elapsedMs, System::TVector<unsigned>& characters) override;

    // Plays `recording` in place of the live input from the next frame on, in a window of `windowWidth`
    // by `windowHeight` pixels. False, with a WARNING, when it has no frames or the window no size.
    bool Play(const Recording& recording, int windowWidth, int windowHeight);
    bool IsPlaying() const { return m_Playing; }

    // Keeps every frame applied from now on, for a window of `windowWidth` by `windowHeight` pixels, until
    // StopRecording writes them to the file-accessor path `path`. A recording already running is written
    // first. False, with a WARNING, when the window has no size.
    bool StartRecording(const System::TString& path, int windowWidth, int windowHeight);
    // Writes the recording and ends it; false, with an ERROR line, when nothing was recording or the write
    // failed.
    bool StopRecording();
    bool IsRecording() const { return m_Recording; }

private:
    friend class System::Singleton<InputManager>;
    InputManager();
    // Writes a running recording and leaves the pump.
    ~InputManager() override;

    // Whether `event` presses or releases a key or button that already changed since the step began.
    bool UndoesUnreadChange(const InputEvent& event) const;
    void Apply(const InputEvent& event);

    // Events held back, in order, and the keys and buttons changed since the last step ended.
    System::TVector<InputEvent> m_HeldBack;
    bool m_KeyChanged[256] = {};
    bool m_ButtonChanged[3] = {};

    std::unique_ptr<IKeyboard> m_Keyboard;
    std::unique_ptr<IMouse> m_Mouse;
    std::unique_ptr<IJoystick> m_Joystick;

    bool m_Playing = false;
    Recording m_Replay;
    size_t m_NextFrame = 0;
    int m_WindowWidth = 0;
    int m_WindowHeight = 0;

    bool m_Recording = false;
    Recording m_Recorded;
    System::TString m_RecordingPath;
};

// Joystick 0 of the input manager, for scripts.
IJoystick* GetJoystick();

} // namespace Input

// Opens the Lua module "Input" with the class IJoystick and Input.GetJoystick().
int tolua_IJoystick_open(lua_State* state);
