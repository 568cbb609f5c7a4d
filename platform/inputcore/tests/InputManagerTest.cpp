/*
 * Checks that the input manager hands frames of events to the steps of the frame loop without
 * losing short presses. Events enter through ApplyFrame, a step reads the devices, and EndStep
 * lets events that were held back through. The fixture's tests use live devices, while the
 * InputManagerAbsent tests cover a manager without devices and the opening of the input system.
 * The manager is a single shared instance, so a test that creates one must leave it destroyed for
 * the next.
 */
#include "InputTestSupport.h"

#include "Input/DXInit.h"
#include "System/IApplication.h"
#include "System/ManagersManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Input::InputEvent;
using InputTest::HeldKeys;

// Plays the frame loop over the fixture's manager: one frame of events, then one keyboard read per
// step.
class InputManagerTest : public InputTest::InputFixture
{
protected:
    // The editor shortcut of the frame loop, as each step tests it.
    bool ShortcutStep()
    {
        Input::IKeyboard& keyboard = Manager().GetKeyboard();
        if (!keyboard.Read())
            return false;
        // Left shift, keypad plus and left control. The shortcut fires on the step where the three
        // are down now but were not all down at the previous read, so a step must read just once:
        // a second read would make both tables equal and hide the change.
        auto allDown = [](const unsigned char* keys) { return keys[0x2A] && keys[0x4E] && keys[0x1D]; };
        return allDown(keyboard.GetKeys()) && !allDown(keyboard.GetPreviousKeys());
    }
    // Toggles over a frame of `steps` steps.
    int FrameOfSteps(std::initializer_list<InputEvent> events, int steps)
    {
        Frame(events, 40.0f);
        int toggles = 0;
        // The frame's last step ends as the next frame begins.
        for (int i = 0; i < steps; ++i)
        {
            // Frame() already ended the previous step before applying its events, so only the
            // steps after the first need an EndStep here.
            if (i > 0)
                Manager().EndStep();
            toggles += ShortcutStep() ? 1 : 0;
        }
        return toggles;
    }
};

SDL_Event Key(bool down, SDLKey symbol)
{
    // Zeroing the event leaves its unicode field 0, so the press gives a Key event and no
    // Character event.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = symbol;
    return event;
}

} // namespace

TEST_F(InputManagerTest, TheShortcutTogglesOnceWhenItsThirdKeyGoesDown)
{
    // The first step sees the three keys over an empty previous table and counts 1; the second
    // finds them in both tables and counts 0.
    EXPECT_EQ(FrameOfSteps(
                  {InputEvent::Key(0x2A, true), InputEvent::Key(0x4E, true), InputEvent::Key(0x1D, true)}, 2),
              1)
        << "all three in one frame of two steps";
    EXPECT_EQ(FrameOfSteps({}, 2), 0) << "held";
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x4E, false)}, 2), 0);
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x4E, true)}, 2), 1) << "the third key again";
    // The press cannot share a step with the release before it, or the key would seem never to
    // have gone up. Step one reads control up, step two reads it down again, and that completes
    // the shortcut once more.
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x1D, false), InputEvent::Key(0x1D, true)}, 2), 1)
        << "up and down within a frame: the release in the first step, the press in the second";
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x2A, false)}, 1), 0);
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x2A, true)}, 3), 1);
}

// What each step of the frame loop reads, frame after frame: the keyboard's held keys and whether the
// mouse's first button is held, with the pointer's place when the case follows the pointer.
struct EdgeCase
{
    // Names the case in failure messages.
    const char* what;
    // Each frame's events and how many steps it runs.
    std::vector<std::pair<std::vector<InputEvent>, int>> frames;
    // One text per step run, in order over the frames; a frame of 0 steps adds none, and an empty
    // text means nothing was held.
    std::vector<std::string> reads;
    // Adds "at x,y" to each text.
    bool pointer = false;
};

// The rule under test: a release waits for the next step if its press has not been read yet, and
// so does a new press after an unread release. Later events queue behind the waiting one. With a,
// aUp, b in one frame, the first step reads "1e"; EndStep then lets aUp and b through, and bUp
// from the next frame waits in turn, so the second step reads "30" and the third reads nothing.
TEST_F(InputManagerTest, EveryPressAndReleaseIsReadOnceAndInOrderHoweverShort)
{
    const InputEvent a = InputEvent::Key(0x1E, true), aUp = InputEvent::Key(0x1E, false);
    const InputEvent b = InputEvent::Key(0x30, true), bUp = InputEvent::Key(0x30, false);
    const InputEvent click = InputEvent::Button(0, true), clickUp = InputEvent::Button(0, false);
    // In the click case the move to 30,40 comes before the held-back release, so it still takes
    // effect in the first step and the button reads as down at the later place.
    const EdgeCase cases[] = {
        {"a tap within a frame", {{{a, aUp}, 1}, {{}, 1}, {{}, 1}}, {"1e", "", ""}},
        {"a tap within a frame of two steps", {{{a, aUp}, 2}}, {"1e", ""}},
        {"two taps within a frame", {{{a, aUp, a, aUp}, 1}, {{}, 3}}, {"1e", "", "1e", ""}},
        {"a tap over two frames without a step between", {{{a}, 0}, {{aUp}, 1}, {{}, 1}}, {"1e", ""}},
        {"two keys of one frame are read together", {{{a, b}, 1}, {{aUp, bUp}, 1}}, {"1e 30", ""}},
        {"what comes after a held-back release waits behind it",
         {{{a, aUp, b}, 1}, {{bUp}, 1}, {{}, 1}},
         {"1e", "30", ""}},
        {"a held key's release and press again", {{{a}, 1}, {{aUp, a}, 1}, {{}, 1}}, {"1e", "", "1e"}},
        {"a click within a frame",
         {{{InputEvent::Move(10, 20), click, InputEvent::Move(30, 40), clickUp}, 1}, {{}, 1}},
         {"button at 30,40", "at 30,40"},
         true},
        {"a click and a key tap of one frame", {{{click, a, clickUp, aUp}, 1}, {{}, 1}}, {"1e button", ""}},
    };
    for (const EdgeCase& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        // A new manager and new devices for each case, so that held keys or waiting events of one
        // case cannot reach the next.
        TearDown();
        SetUp();
        std::vector<std::string> reads;
        for (const auto& [events, steps] : entry.frames)
        {
            Input::InputFrame frame;
            frame.ElapsedMs = 20.0f;
            frame.Events.assign(events.begin(), events.end());
            // Applied directly and not through Frame(), which would first end a step. In the case
            // without a step between its frames, that would let the release through before the
            // press had been read.
            Manager().ApplyFrame(frame);
            for (int step = 0; step < steps; ++step)
            {
                ASSERT_TRUE(m_Keyboard->Read());
                Input::MouseState mouse;
                ASSERT_TRUE(m_Mouse->GetPointerState(mouse));
                std::string read = HeldKeys(m_Keyboard->GetKeys());
                if (mouse.Buttons[0])
                    read += std::string(read.empty() ? "" : " ") + "button";
                if (entry.pointer)
                    read += std::string(read.empty() ? "" : " ") + "at " +
                            std::to_string(int(mouse.Position.x)) + "," +
                            std::to_string(int(mouse.Position.y));
                reads.push_back(read);
                // Ends every step, the last one of a frame included, so the next frame starts on a
                // fresh step.
                Manager().EndStep();
            }
        }
        EXPECT_EQ(reads, entry.reads);
    }
}

TEST_F(InputManagerTest, InitMakesItThePumpsInputAndItIsAManager)
{
    EXPECT_EQ(System::IApplication::GetFrameInput(), &Manager());
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(Input::InputManager::ManagerId), &Manager());
    EXPECT_EQ(&Manager().GetKeyboard(), m_Keyboard);
    EXPECT_EQ(&Manager().GetMouse(), m_Mouse);
    EXPECT_EQ(&Manager().GetJoystick(), m_Joystick);

    // The pump hands over its SDL events; reads in the frame agree.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 40;
    motion.motion.y = 30;
    // The shift goes down and up in one batch, so its release is held back. The motion stands
    // before that release and therefore reaches the mouse in this same step.
    const SDL_Event events[] = {Key(true, SDLK_LSHIFT), Key(true, SDLK_RCTRL), motion,
                                Key(false, SDLK_LSHIFT)};
    System::IApplication::GetFrameInput()->ApplyFrame(events, 4, 16.0f);
    ASSERT_TRUE(m_Keyboard->Read());
    EXPECT_EQ(HeldKeys(m_Keyboard->GetKeys()), "2a 9d") << "the shift's release waits for the next step";
    Input::MouseState state;
    ASSERT_TRUE(m_Mouse->GetState(state));
    EXPECT_EQ(state.Position.x, 40.0f);

    // A value no frame would have, to show that a refused call leaves it alone.
    float elapsed = -1.0f;
    System::TVector<unsigned> characters{7};
    EXPECT_FALSE(Manager().ApplyRecordedFrame(elapsed, characters)) << "no recording plays";
    EXPECT_EQ(elapsed, -1.0f);

    // TearDown calls DestroyInst again, so destroying an absent manager has to be harmless; the
    // same holds after Finalize in the next test.
    Input::InputManager::DestroyInst();
    EXPECT_EQ(System::IApplication::GetFrameInput(), nullptr);
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(Input::InputManager::ManagerId), nullptr);
}

// Finalizing the registry must destroy the manager and also take it off the pump, which would
// otherwise keep a pointer to a dead object.
TEST_F(InputManagerTest, TheManagersRegistryEndsIt)
{
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(Input::InputManager::IsAlive());
    EXPECT_EQ(System::IApplication::GetFrameInput(), nullptr);
}

// Events for absent devices are dropped, and reads fail but still give usable empty results: a key
// table with nothing held and a zeroed mouse record.
TEST(InputManagerAbsent, DevicesPassedAsNoneAreAbsent)
{
    Input::InputManager& manager = Input::InputManager::CreateInst();
    manager.Init(nullptr, nullptr, nullptr, nullptr);
    Input::InputFrame frame;
    // Two moves, because the first only places the pointer; on a live mouse the second would give
    // a motion of 10.
    frame.Events = {InputEvent::Key(0x1E, true), InputEvent::Move(10, 10), InputEvent::Move(20, 20),
                    InputEvent::Button(0, true), InputEvent::Joystick(1.0f, 0.0f, 1)};
    manager.ApplyFrame(frame);

    Input::IKeyboard& keyboard = manager.GetKeyboard();
    EXPECT_FALSE(keyboard.IsAvailable());
    EXPECT_FALSE(keyboard.Read());
    EXPECT_EQ(HeldKeys(keyboard.GetKeys()), "");
    keyboard.Poll();
    EXPECT_EQ(keyboard.GetLastPressedKey(), 0);
    Input::MouseState state;
    EXPECT_FALSE(manager.GetMouse().GetState(state));
    EXPECT_EQ(state.Motion.x, 0.0f);
    EXPECT_FALSE(manager.GetJoystick().IsAvailable());
    Input::InputManager::DestroyInst();
}

// Inst() creates the manager on demand. The first assertion depends on earlier tests having
// destroyed theirs.
TEST(InputManagerAbsent, AManagerMadeOnFirstUseHasAbsentDevices)
{
    ASSERT_FALSE(Input::InputManager::IsAlive());
    Input::InputManager& manager = Input::InputManager::Inst();
    EXPECT_TRUE(Input::InputManager::IsAlive());
    EXPECT_FALSE(manager.GetKeyboard().IsAvailable());
    EXPECT_FALSE(manager.GetMouse().IsAvailable());
    EXPECT_FALSE(manager.GetJoystick().IsAvailable());
    EXPECT_EQ(System::IApplication::GetFrameInput(), nullptr) << "only Init joins the pump";
    Input::InputManager::DestroyInst();
}

// A second Init succeeds, even with other arguments, and keeps the first object. The fixture
// relies on this, as it calls Init before every test.
TEST(InputManagerAbsent, TheInputSystemOpensOnce)
{
    ASSERT_TRUE(Input::DXInit::Init(true, false, true));
    Input::DirectInput* input = Input::DXInit::GetDInput();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(Input::DXInit::Init(false, false, false));
    EXPECT_EQ(Input::DXInit::GetDInput(), input);
}
