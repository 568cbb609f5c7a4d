/*
 * Passes a frame's input, live or replayed, along one path to the three devices. The SDL form of
 * ApplyFrame and ApplyRecordedFrame both end in ApplyFrame(const InputFrame&), which records the
 * frame, lets key time pass, then applies or queues its events. The changed flags, set in Apply
 * and cleared in EndStep, decide which event must wait. Playing and recording keep separate state,
 * so both can run at once.
 */
#include "Input/InputManager.h"

#include "Input/DXJoystick.h"
#include "Input/DXKeyboard.h"
#include "Input/DXMouse.h"
#include "System/IApplication.h"
#include "System/Log.h"
#include "sdl/SDLEvents.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace Input
{

namespace
{

// The same limit Recording::Parse puts on a frame's time, so a time kept in a recording is
// accepted when read back.
constexpr float kLongestFrameMs = 3.6e6f;
// Beyond this many held-back events (frames come, but no step runs to read them) the rest act at once.
constexpr size_t kMostHeldBack = 1024;

// `value` of a `from`-pixel window in a `to`-pixel one, to the nearest pixel.
int Scale(int value, int from, int to)
{
    // Half of `from` is added before dividing to round, and the product is 64-bit so it cannot
    // overflow. For 101 from 800 to 1024: (103424 + 400) / 800 gives 129. `from` must not be 0,
    // which Play makes sure of.
    return static_cast<int>((static_cast<int64_t>(value) * to + from / 2) / from);
}

} // namespace

InputManager::InputManager()
    : m_Keyboard(new DXKeyboard(nullptr, nullptr, false, false, false)),
      m_Mouse(new DXMouse(nullptr, nullptr, false, false, false, false)),
      m_Joystick(new DXJoystick(nullptr, nullptr, false, false))
{
}

InputManager::~InputManager()
{
    if (m_Recording)
        StopRecording();
    // Another input may have taken the pump since Init; only our own registration is removed.
    if (System::IApplication::GetFrameInput() == this)
        System::IApplication::SetFrameInput(nullptr);
}

void InputManager::Init(HWND /*window*/, IMouse* mouse, IKeyboard* keyboard, IJoystick* joystick)
{
    m_Mouse.reset(mouse ? mouse : new DXMouse(nullptr, nullptr, false, false, false, false));
    m_Keyboard.reset(keyboard ? keyboard : new DXKeyboard(nullptr, nullptr, false, false, false));
    m_Joystick.reset(joystick ? joystick : new DXJoystick(nullptr, nullptr, false, false));
    System::IApplication::SetFrameInput(this);
}

void InputManager::ApplyFrame(const InputFrame& frame)
{
    // The recording keeps the time as it was applied, so it reads back.
    InputFrame applied = frame;
    // Written as a negated range test so that NaN, which fails every comparison, also becomes 0.
    if (!(applied.ElapsedMs >= 0.0f && applied.ElapsedMs <= kLongestFrameMs))
        applied.ElapsedMs = 0.0f;
    // The frame is kept as it arrived, before any event is held back, so a replay goes through the
    // same holding back again.
    if (m_Recording)
        m_Recorded.Frames.push_back(applied);
    // Time passes before the events, so a key pressed in this frame starts its repeat delay at
    // zero instead of being charged for the frame.
    m_Keyboard->AdvanceTime(applied.ElapsedMs);
    for (const InputEvent& event : applied.Events)
    {
        // Once one event waits, all later ones queue behind it to keep their order. With key 30
        // down, key 30 up and a move in one frame, the down acts now and both the up and the move
        // wait.
        if (m_HeldBack.empty() && !UndoesUnreadChange(event))
            Apply(event);
        else
            m_HeldBack.push_back(event);
    }
    if (m_HeldBack.size() > kMostHeldBack)
    {
        for (const InputEvent& event : m_HeldBack)
            Apply(event);
        m_HeldBack.clear();
    }
}

void InputManager::EndStep()
{
    // The flags are cleared first, and Apply sets them again as the queue drains, so a key changes
    // at most once here. With key 30 up and key 30 down waiting, this step's end applies the up
    // and the next one the down.
    std::fill(std::begin(m_KeyChanged), std::end(m_KeyChanged), false);
    std::fill(std::begin(m_ButtonChanged), std::end(m_ButtonChanged), false);
    size_t applied = 0;
    while (applied < m_HeldBack.size() && !UndoesUnreadChange(m_HeldBack[applied]))
        Apply(m_HeldBack[applied++]);
    m_HeldBack.erase(m_HeldBack.begin(), m_HeldBack.begin() + static_cast<std::ptrdiff_t>(applied));
}

// A code outside the flag arrays never waits on its own account, nor does a move, wheel, joystick
// or character event; those wait only behind an event already queued.
bool InputManager::UndoesUnreadChange(const InputEvent& event) const
{
    if (event.Kind == InputEvent::Type::Key)
        return event.Code > 0 && event.Code < 256 && m_KeyChanged[event.Code];
    if (event.Kind == InputEvent::Type::Button)
        return event.Code >= 0 && event.Code < 3 && m_ButtonChanged[event.Code];
    return false;
}

void InputManager::Apply(const InputEvent& event)
{
    switch (event.Kind)
    {
    case InputEvent::Type::Key:
        if (event.Code > 0 && event.Code < 256)
        {
            m_KeyChanged[event.Code] = true;
            m_Keyboard->ApplyKey(static_cast<unsigned char>(event.Code), event.Down);
        }
        break;
    case InputEvent::Type::Move:
        m_Mouse->ApplyMove(event.X, event.Y);
        break;
    case InputEvent::Type::Button:
        // The check guards only the flag array; the code goes to the mouse as it is, and DXMouse
        // ignores a button out of range.
        if (event.Code >= 0 && event.Code < 3)
            m_ButtonChanged[event.Code] = true;
        m_Mouse->ApplyButton(event.Code, event.Down);
        break;
    case InputEvent::Type::Wheel:
        m_Mouse->ApplyWheel(event.Code);
        break;
    case InputEvent::Type::Joystick:
        m_Joystick->ApplyJoystick(event.JoyX, event.JoyY, event.JoyButtons);
        break;
    case InputEvent::Type::Character:
        break;
    }
}

void InputManager::ApplyFrame(const SDL_Event* events, size_t count, float elapsedMs)
{
    InputFrame frame;
    frame.ElapsedMs = elapsedMs;
    JoystickState joystick;
    m_Joystick->GetState(0, joystick);
    TranslateSDLEvents(events, count, joystick, frame);
    ApplyFrame(frame);
}

bool InputManager::ApplyRecordedFrame(float& elapsedMs, System::TVector<unsigned>& characters)
{
    if (!m_Playing)
        return false;
    // The end is noticed on the call after the last frame, and that call returns false without
    // touching the devices or the outputs.
    if (m_NextFrame >= m_Replay.Frames.size())
    {
        m_Playing = false;
        Tprintf("The recorded input ended after %zu frames\n", m_Replay.Frames.size());
        return false;
    }
    // A copy, so the positions in m_Replay stay in the recorded window's pixels.
    InputFrame frame = m_Replay.Frames[m_NextFrame++];
    characters.clear();
    for (InputEvent& event : frame.Events)
    {
        if (event.Kind == InputEvent::Type::Move)
        {
            event.X = Scale(event.X, m_Replay.Width, m_WindowWidth);
            event.Y = Scale(event.Y, m_Replay.Height, m_WindowHeight);
        }
        else if (event.Kind == InputEvent::Type::Character)
            characters.push_back(static_cast<unsigned>(event.Code));
    }
    // Positions are already scaled here, so a recording made during playback holds pixels of the
    // playing window.
    ApplyFrame(frame);
    elapsedMs = frame.ElapsedMs;
    return true;
}

bool InputManager::Play(const Recording& recording, int windowWidth, int windowHeight)
{
    // Besides refusing an empty recording, this keeps Scale from dividing by a zero width or
    // height.
    if (recording.Frames.empty() || recording.Width <= 0 || recording.Height <= 0 || windowWidth <= 0 ||
        windowHeight <= 0)
    {
        Tprintf("WARNING> Not playing a recorded input of %zu frames (%d x %d) in a %d x %d window\n",
                recording.Frames.size(), recording.Width, recording.Height, windowWidth, windowHeight);
        return false;
    }
    m_Replay = recording;
    m_NextFrame = 0;
    m_WindowWidth = windowWidth;
    m_WindowHeight = windowHeight;
    m_Playing = true;
    return true;
}

bool InputManager::StartRecording(const System::TString& path, int windowWidth, int windowHeight)
{
    // The running recording is written and ended even when the new one is then refused for its
    // window size.
    if (m_Recording)
        StopRecording();
    // 65535 is also the largest size Recording::Parse accepts.
    if (windowWidth <= 0 || windowHeight <= 0 || windowWidth > 65535 || windowHeight > 65535)
    {
        Tprintf("WARNING> Not recording the input of a %d x %d window\n", windowWidth, windowHeight);
        return false;
    }
    m_Recorded = Recording();
    m_Recorded.Width = windowWidth;
    m_Recorded.Height = windowHeight;
    m_RecordingPath = path;
    m_Recording = true;
    return true;
}

bool InputManager::StopRecording()
{
    if (!m_Recording)
    {
        Tprintf("ERROR> No input is being recorded\n");
        return false;
    }
    m_Recording = false;
    const bool written = m_Recorded.Save(m_RecordingPath);
    // The frames are dropped whether or not the write succeeded, so a failed save cannot be tried
    // again.
    m_Recorded = Recording();
    return written;
}

// The manager keeps ownership, and Init destroys the joystick it replaces, so a pointer kept
// across Init is left dangling.
IJoystick* GetJoystick()
{
    return &InputManager::Inst().GetJoystick();
}

} // namespace Input
