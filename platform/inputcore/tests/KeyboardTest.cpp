/*
 * Tests the keyboard's three ways of reporting keys: the tables that Read publishes, the last
 * pressed key that Poll refreshes, and the presses and repeats sent to listeners. Frames feed
 * events in through the fixture, and each Frame call ends the step before it, which lets a
 * held-back release through. KeyCode tests the character lookup alone, and AbsentKeyboard a
 * keyboard without an input system.
 */
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Input::InputEvent;
using InputTest::HeldKeys;

// Keeps the keys in the order they were told, repeats included.
class PressRecorder : public Input::IKeyListener
{
public:
    void OnKeyPress(unsigned char key) override { Presses.push_back(key); }
    std::vector<unsigned char> Presses;
};

class KeyboardTest : public InputTest::InputFixture
{
protected:
    void SetUp() override
    {
        // Creates m_Keyboard, so it has to run before the listener is added.
        InputFixture::SetUp();
        m_Keyboard->AddListener(&m_Presses);
    }
    void TearDown() override
    {
        // Leaves while the keyboard is still there, before the base destroys the manager.
        m_Keyboard->RemoveListener(&m_Presses);
        InputFixture::TearDown();
    }
    // How many presses the listener got over `frames` frames of `ms` each.
    size_t PressesOver(int frames, float ms)
    {
        // These frames hold no events, so the difference counts only repeats of keys that are
        // already down.
        const size_t before = m_Presses.Presses.size();
        for (int i = 0; i < frames; ++i)
            Frame({}, ms);
        return m_Presses.Presses.size() - before;
    }

    PressRecorder m_Presses;
};

} // namespace

TEST(KeyCode, IsTheUsKeyOfTheCharacter)
{
    const struct
    {
        char character;
        unsigned char key;
    } cases[] = {
        {'u', 0x16},
        {'U', 0x16},
        {'j', 0x24},
        {'k', 0x25},
        {'h', 0x23},
        {'y', 0x15},
        {'i', 0x17},
        {'a', 0x1E},
        {'z', 0x2C},
        {'1', 0x02},
        {'0', 0x0B},
        {'!', 0x02},
        {')', 0x0B},
        {'-', 0x0C},
        {'+', 0x0D},
        {'[', 0x1A},
        {'}', 0x1B},
        {';', 0x27},
        {'"', 0x28},
        {'`', 0x29},
        {'~', 0x29},
        {'\\', 0x2B},
        {'|', 0x2B},
        {'<', 0x33},
        {'.', 0x34},
        {'?', 0x35},
        {' ', 0x39},
        // Control codes are Ctrl with a letter: 17 is Ctrl+Q.
        {1, 0x1E},
        {17, 0x10},
        {26, 0x2C},
        {9, 0x17},
        {0, 0},
        {27, 0},
        {31, 0},
        {127, 0},
        {static_cast<char>(0xE9), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Input::IKeyboard::GetKeyCode(c.character), c.key) << int(c.character);
}

TEST_F(KeyboardTest, ReadPublishesTheFrameAndKeepsThePreviousTable)
{
    // The release of 0x30 follows a press nobody has read, so it waits for the next step and both
    // keys read as down.
    Frame({InputEvent::Key(0x1E, true), InputEvent::Key(0x30, true), InputEvent::Key(0x30, false)});
    EXPECT_EQ(HeldKeys(m_Keyboard->GetKeys()), "") << "nothing shows before the read";
    ASSERT_TRUE(m_Keyboard->Read());
    EXPECT_EQ(HeldKeys(m_Keyboard->GetKeys()), "1e 30")
        << "a key pressed and released in one frame is down for this step, up from the next";
    EXPECT_EQ(m_Keyboard->GetKeys()[0x1E], 0x80);
    EXPECT_EQ(HeldKeys(m_Keyboard->GetPreviousKeys()), "");

    // Ending the step releases 0x30 before shift goes down. The read then moves the old table, "1e
    // 30", to the previous one.
    Frame({InputEvent::Key(0x2A, true)});
    ASSERT_TRUE(m_Keyboard->Read());
    EXPECT_EQ(HeldKeys(m_Keyboard->GetKeys()), "1e 2a");
    EXPECT_EQ(HeldKeys(m_Keyboard->GetPreviousKeys()), "1e 30");
    // A second read in the same frame: the previous table catches up.
    ASSERT_TRUE(m_Keyboard->Read());
    EXPECT_EQ(HeldKeys(m_Keyboard->GetPreviousKeys()), "1e 2a");

    // Code 300 cut to a byte would be 0x2C, so the range has to be tested before the code is
    // narrowed.
    Frame({InputEvent::Key(0x1E, false), InputEvent::Key(0, true), InputEvent::Key(300, true)});
    ASSERT_TRUE(m_Keyboard->Read());
    EXPECT_EQ(HeldKeys(m_Keyboard->GetKeys()), "2a") << "key 0 and codes past 255 are no keys";
}

// Poll takes the newest press gathered since the last Read, and Read empties what was gathered
// without touching the polled value. So 0x11 survives the Read, and the next Poll, with nothing
// new gathered, gives 0.
TEST_F(KeyboardTest, LastPressedKeyIsTheNewestDownSinceTheLastRead)
{
    EXPECT_EQ(m_Keyboard->GetLastPressedKey(), 0);
    Frame({InputEvent::Key(0x10, true), InputEvent::Key(0x11, true), InputEvent::Key(0x11, false)});
    EXPECT_EQ(m_Keyboard->GetLastPressedKey(), 0) << "only Poll refreshes it";
    m_Keyboard->Poll();
    EXPECT_EQ(m_Keyboard->GetLastPressedKey(), 0x11);
    EXPECT_EQ(HeldKeys(m_Keyboard->GetKeys()), "") << "Poll does not read the tables";
    m_Keyboard->Read();
    EXPECT_EQ(m_Keyboard->GetLastPressedKey(), 0x11) << "a read keeps the polled value";
    m_Keyboard->Poll();
    EXPECT_EQ(m_Keyboard->GetLastPressedKey(), 0);
    // A key already held gives no new press.
    Frame({InputEvent::Key(0x10, true)});
    m_Keyboard->Poll();
    EXPECT_EQ(m_Keyboard->GetLastPressedKey(), 0);
}

// Follows one key's repeats by the clock, then shows that only the newest pressed key can repeat.
TEST_F(KeyboardTest, PressesAndRepeatsReachTheListeners)
{
    m_Keyboard->SetKeyRepeat(0x29, false);
    m_Keyboard->SetRepeatDelay(250.0f);

    Frame({InputEvent::Key(0x1E, true)});
    EXPECT_EQ(m_Presses.Presses, std::vector<unsigned char>{0x1E});
    // 20 ms frames: the first repeat comes with the frame that reaches 250 ms, then one per 33.3 ms.
    EXPECT_EQ(PressesOver(12, 20.0f), 0u) << "240 ms held";
    EXPECT_EQ(PressesOver(1, 20.0f), 1u) << "260 ms held";
    // Frames end at 280, 300, 320, 340 and 360 ms; those ending at 300, 320 and 360 each pass one
    // repeat time.
    EXPECT_EQ(PressesOver(5, 20.0f), 3u) << "to 360 ms: repeats at 283, 316 and 350";
    // A long frame gives one repeat, not a backlog.
    EXPECT_EQ(PressesOver(1, 1000.0f), 1u);
    EXPECT_EQ(PressesOver(1, 20.0f), 0u);
    EXPECT_EQ(PressesOver(1, 20.0f), 1u);

    // The newest held key repeats; a key that may not repeat stops the repeats but reads as held.
    Frame({InputEvent::Key(0x30, true)});
    EXPECT_EQ(m_Presses.Presses.back(), 0x30);
    // 13 frames make 260 ms, enough for one repeat of 0x30; 0x1E is held as well but adds none.
    EXPECT_EQ(PressesOver(13, 20.0f), 1u);
    EXPECT_EQ(m_Presses.Presses.back(), 0x30);
    Frame({InputEvent::Key(0x29, true)});
    EXPECT_EQ(m_Presses.Presses.back(), 0x29);
    // A full second without a repeat: 0x30 does not take over again although it is still down.
    EXPECT_EQ(PressesOver(50, 20.0f), 0u);
    m_Keyboard->Read();
    EXPECT_EQ(HeldKeys(m_Keyboard->GetKeys()), "1e 29 30");

    Frame({InputEvent::Key(0x31, true), InputEvent::Key(0x31, false)});
    // The first of these frames lets the waiting release through; the older held keys stay silent
    // here too.
    EXPECT_EQ(PressesOver(50, 20.0f), 0u) << "a released key stops repeating";
}

// A listener may remove itself inside OnKeyPress without upsetting the round of calls. It was
// added twice, yet it hears only the first key, while the fixture's recorder still gets both.
TEST_F(KeyboardTest, AListenerMayLeaveWhileItIsTold)
{
    struct Leaving : Input::IKeyListener
    {
        Input::IKeyboard* Keyboard = nullptr;
        int Calls = 0;
        void OnKeyPress(unsigned char) override
        {
            ++Calls;
            Keyboard->RemoveListener(this);
        }
    } leaving;
    leaving.Keyboard = m_Keyboard;
    m_Keyboard->AddListener(&leaving);
    m_Keyboard->AddListener(&leaving);
    Frame({InputEvent::Key(0x1E, true), InputEvent::Key(0x1F, true)});
    EXPECT_EQ(leaving.Calls, 1);
    EXPECT_EQ(m_Presses.Presses.size(), 2u);
}

TEST_F(KeyboardTest, ModifiersCountEitherKeyOfTheirPairAsHeld)
{
    // The expected answers while Key is the only key down.
    struct Case
    {
        unsigned char Key;
        bool Shift, Control, Alt, Space;
    };
    const Case cases[] = {
        {Input::Key::LeftShift, true, false, false, false},
        {Input::Key::RightShift, true, false, false, false},
        {Input::Key::LeftControl, false, true, false, false},
        {Input::Key::RightControl, false, true, false, false},
        {Input::Key::LeftAlt, false, false, true, false},
        {Input::Key::RightAlt, false, false, true, false},
        {Input::Key::Space, false, false, false, true},
        {0x1E, false, false, false, false},
    };
    // Each case releases its key and reads again, so the next one starts with nothing held; 0x1E
    // shows that an ordinary key counts as no modifier.
    for (const Case& c : cases)
    {
        Frame({InputEvent::Key(c.Key, true)});
        m_Keyboard->Read();
        EXPECT_EQ(m_Keyboard->IsShiftHeld(), c.Shift) << int(c.Key);
        EXPECT_EQ(m_Keyboard->IsControlHeld(), c.Control) << int(c.Key);
        EXPECT_EQ(m_Keyboard->IsAltHeld(), c.Alt) << int(c.Key);
        EXPECT_EQ(m_Keyboard->IsHeld(Input::Key::Space), c.Space) << int(c.Key);
        Frame({InputEvent::Key(c.Key, false)});
        m_Keyboard->Read();
        EXPECT_FALSE(m_Keyboard->IsHeld(c.Key)) << int(c.Key);
    }
}

// Without an input system the tables still exist, so callers can index them without testing for
// null, even though Read fails.
TEST(AbsentKeyboard, ReadsAsAllKeysUp)
{
    Input::DXKeyboard keyboard(nullptr, nullptr, false, true, false);
    EXPECT_FALSE(keyboard.IsAvailable());
    EXPECT_FALSE(keyboard.Read());
    ASSERT_NE(keyboard.GetKeys(), nullptr);
    ASSERT_NE(keyboard.GetPreviousKeys(), nullptr);
    EXPECT_EQ(HeldKeys(keyboard.GetKeys()), "");
    EXPECT_FALSE(keyboard.IsShiftHeld() || keyboard.IsControlHeld() || keyboard.IsAltHeld());
    keyboard.Poll();
    EXPECT_EQ(keyboard.GetLastPressedKey(), 0);
}
