/*
 * Checks that recorded input keeps its content, from text to a Recording and back, and from live
 * SDL events through a file into a replay. The RecordingText tests only parse strings; the
 * RecordingTest ones drive an InputManager and mount a scratch folder as "@". A replay starts with
 * Play; PlayAll then asks ApplyRecordedFrame for one frame at a time, takes a Snapshot of the
 * devices and ends the step, until the call returns false.
 */
#include "InputTestSupport.h"

#include "Input/DXInit.h"
#include "System/FileAccessor.h"
#include "System/IApplication.h"
#include "TestSupport/ScratchFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

using Input::InputEvent;
using InputTest::HeldKeys;

// One size line, then four frames, each opened by its index and its milliseconds. Frame 1 holds a
// blank line, frame 2 has no events, and the last move lies on the size itself, which is still in
// range. Several tests count on these numbers.
const char kRecording[] = "size 640 480\n"
                          "frame 0 16.666666\n"
                          "key 30 down\n"
                          "move 100 50\n"
                          "char 97\n"
                          "frame 1 20\n"
                          "\n"
                          "button 0 down\n"
                          "wheel -120\n"
                          "joy 0.5 -1 5\n"
                          "frame 2 0\n"
                          "frame 3 33.5\n"
                          "key 30 up\n"
                          "button 0 up\n"
                          "move 640 480\n"
                          "char 8364\n";

// What the devices show after a frame, as text.
std::string Snapshot(Input::InputManager& manager)
{
    Input::IKeyboard& keyboard = manager.GetKeyboard();
    keyboard.Read();
    Input::MouseState mouse;
    manager.GetMouse().GetState(mouse);
    Input::JoystickState joystick;
    manager.GetJoystick().GetState(0, joystick);
    // std::to_string gives floats six decimals, so a smaller difference does not show. The mouse
    // buttons follow each other without a separator: 128, 0 and 0 read as 12800.
    return "keys [" + HeldKeys(keyboard.GetKeys()) + "] pointer " + std::to_string(mouse.Position.x) + "," +
           std::to_string(mouse.Position.y) + " motion " + std::to_string(mouse.Motion.x) + "," +
           std::to_string(mouse.Motion.y) + "," + std::to_string(mouse.Motion.z) + " buttons " +
           std::to_string(mouse.Buttons[0]) + std::to_string(mouse.Buttons[1]) +
           std::to_string(mouse.Buttons[2]) + " stick " + std::to_string(joystick.X) + "," +
           std::to_string(joystick.Y) + " reset " + std::to_string(joystick.Buttons[0]);
}

// Adds a file system to the input fixture: the test's own folder is mounted as "@" for reading and
// writing, so "@/replays/run.rec" lies under m_Folder.
class RecordingTest : public InputTest::InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        ASSERT_TRUE(System::FileAccessor::CreateInst().Mount(
            "@", m_Folder.Path(), System::FileAccessor::Read | System::FileAccessor::Write));
    }
    // Undoes SetUp in reverse, so the file accessor is still there while the input is torn down.
    // m_Folder is a member and outlives both.
    void TearDown() override
    {
        InputFixture::TearDown();
        System::FileAccessor::DestroyInst();
    }

    // Plays the whole recording as the pump does, and what each frame gave.
    struct Played
    {
        std::vector<float> Times;
        std::vector<unsigned> Characters;
        std::vector<std::string> Snapshots;
    };
    Played PlayAll()
    {
        Played played;
        float elapsed = 0.0f;
        System::TVector<unsigned> characters;
        while (Manager().ApplyRecordedFrame(elapsed, characters))
        {
            played.Times.push_back(elapsed);
            // The same vector is passed in each time and must come back with this frame's
            // characters alone. If it kept growing, the 97 of frame 0 would be counted again in
            // each later frame.
            played.Characters.insert(played.Characters.end(), characters.begin(), characters.end());
            // Taken before EndStep, as in the live loop of RecordThenReplayIsEqual; the two lists
            // can only be compared when both look at the same moment.
            played.Snapshots.push_back(Snapshot(Manager()));
            // Each frame is one step of the frame loop.
            Manager().EndStep();
        }
        return played;
    }

    TestSupport::ScratchFolder m_Folder;
};

} // namespace

TEST(RecordingText, ReadsAndWritesEveryKindOfEvent)
{
    TestSupport::LogCapture log;
    Input::Recording recording;
    ASSERT_TRUE(recording.Parse(kRecording, "test"));
    EXPECT_EQ(recording.Width, 640);
    EXPECT_EQ(recording.Height, 480);
    ASSERT_EQ(recording.Frames.size(), 4u);
    EXPECT_FLOAT_EQ(recording.Frames[0].ElapsedMs, 16.666666f);
    EXPECT_EQ(recording.Frames[1].Events.size(), 3u);
    EXPECT_TRUE(recording.Frames[2].Events.empty());
    const InputEvent& joy = recording.Frames[1].Events[2];
    EXPECT_EQ(joy.Kind, InputEvent::Type::Joystick);
    EXPECT_EQ(joy.JoyX, 0.5f);
    EXPECT_EQ(joy.JoyY, -1.0f);
    EXPECT_EQ(joy.JoyButtons, 5u);

    Input::Recording again;
    // What ToText writes must parse again and give the same text, times such as 16.666666
    // included.
    ASSERT_TRUE(again.Parse(recording.ToText(), "again"));
    EXPECT_EQ(again.ToText(), recording.ToText());
    EXPECT_EQ(recording.ToText().find("\n\n"), std::string::npos);
    EXPECT_FALSE(log.Contains("ERROR>"));

    Input::Recording crlf;
    std::string windows = kRecording;
    // After the insert the '\n' has moved to at + 1, so the search goes on from at + 2. Starting
    // at at + 1 would find the same '\n' again and never end.
    for (size_t at = windows.find('\n'); at != std::string::npos; at = windows.find('\n', at + 2))
        windows.insert(at, "\r");
    ASSERT_TRUE(crlf.Parse(windows, "crlf"));
    EXPECT_EQ(crlf.ToText(), recording.ToText());
}

TEST(RecordingText, ABrokenRecordingIsRefusedWithItsLine)
{
    const struct
    {
        const char* text;
        int line;
    } cases[] = {
        {"", 1},
        {"\n\n", 1},
        {"frame 0 16\n", 1},
        {"size 0 480\n", 1},
        {"size 640\n", 1},
        {"size 640 480 1\n", 1},
        {"size 640 480\nsize 640 480\n", 2},
        {"size 640 480\nkey 30 down\n", 2},
        {"size 640 480\nframe 1 16\n", 2},
        {"size 640 480\nframe 0 16\nframe 2 16\n", 3},
        {"size 640 480\nframe 0 -1\n", 2},
        {"size 640 480\nframe 0 nan\n", 2},
        {"size 640 480\nframe 0 inf\n", 2},
        {"size 640 480\nframe 0 16ms\n", 2},
        {"size 640 480\nframe 0 4000000\n", 2},
        {"size 640 480\nframe 0 16\nkey 0 down\n", 3},
        {"size 640 480\nframe 0 16\nkey 256 down\n", 3},
        {"size 640 480\nframe 0 16\nkey 30 sideways\n", 3},
        {"size 640 480\nframe 0 16\nkey 0x1e down\n", 3},
        {"size 640 480\nframe 0 16\nmove -1 5\n", 3},
        {"size 640 480\nframe 0 16\nmove 5\n", 3},
        {"size 640 480\nframe 0 16\nbutton 3 down\n", 3},
        {"size 640 480\nframe 0 16\nwheel 99999999999999999999\n", 3},
        {"size 640 480\nframe 0 16\nchar 0\n", 3},
        {"size 640 480\nframe 0 16\nchar 1114112\n", 3},
        {"size 640 480\nframe 0 16\njoy 1.5 0 0\n", 3},
        {"size 640 480\nframe 0 16\njoy 0 0 65536\n", 3},
        {"size 640 480\nframe 0 16\nsneeze\n", 3},
    };
    for (const auto& c : cases)
    {
        TestSupport::LogCapture log;
        Input::Recording recording;
        EXPECT_FALSE(recording.Parse(c.text, "bad.rec")) << c.text;
        EXPECT_EQ(log.Count("ERROR> Input recording 'bad.rec', line " + std::to_string(c.line) + ":"), 1)
            << c.text << log.Text();
        // Nothing of the good lines before the fault may stay, not even the size.
        EXPECT_TRUE(recording.Frames.empty());
        EXPECT_EQ(recording.Width, 0);
    }
}

TEST(RecordingText, EveryCutOfARecordingReadsOrFailsCleanly)
{
    const std::string text = kRecording;
    for (size_t length = 0; length <= text.size(); ++length)
    {
        TestSupport::LogCapture log;
        Input::Recording recording;
        const bool read = recording.Parse(text.substr(0, length), "cut");
        // A cut may fall inside a number and leave a shorter one, 16.666666 becoming 16.6, so
        // either outcome is allowed. The result and the log must agree: an error exactly when
        // Parse refuses.
        EXPECT_EQ(read, !log.Contains("ERROR>")) << length;
        EXPECT_TRUE(!read || recording.Frames.size() <= 4u) << length;
    }
    // A flipped byte as well.
    for (size_t at = 0; at < text.size(); ++at)
    {
        std::string flipped = text;
        // The XOR changes four bits, so the byte is never left as it was: '\n' (0x0A) becomes 'P'
        // (0x50) and joins two lines. No result is checked; Parse only has to return.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
        TestSupport::LogCapture log;
        Input::Recording recording;
        recording.Parse(flipped, "flipped");
    }
}

TEST_F(RecordingTest, AReplayStepsFrameByFrameWithItsTimes)
{
    Input::Recording recording;
    ASSERT_TRUE(recording.Parse(kRecording, "test"));
    ASSERT_TRUE(Manager().Play(recording, 1280, 960));
    EXPECT_TRUE(Manager().IsPlaying());

    const Played played = PlayAll();
    EXPECT_EQ(played.Times, (std::vector<float>{16.666666f, 20.0f, 0.0f, 33.5f}));
    EXPECT_EQ(played.Characters, (std::vector<unsigned>{97, 8364}));
    ASSERT_EQ(played.Snapshots.size(), 4u);
    // Positions scale from 640 x 480 to the 1280 x 960 window.
    EXPECT_EQ(played.Snapshots[0],
              "keys [1e] pointer 200.000000,100.000000 motion 0.000000,0.000000,0.000000 "
              "buttons 000 stick 0.000000,0.000000 reset 0");
    EXPECT_EQ(played.Snapshots[1],
              "keys [1e] pointer 200.000000,100.000000 motion 0.000000,0.000000,-120.000000 "
              "buttons 12800 stick 0.500000,-1.000000 reset 128");
    // Motion is the difference in window pixels: 1280 - 200 = 1080 and 960 - 100 = 860. The first
    // move of the replay gave none. The stick has no event in this frame and keeps its last state.
    EXPECT_EQ(played.Snapshots[3],
              "keys [] pointer 1280.000000,960.000000 motion 1080.000000,860.000000,0.000000 "
              "buttons 000 stick 0.500000,-1.000000 reset 128");
    EXPECT_FALSE(Manager().IsPlaying());
    EXPECT_EQ(m_Log.Count("The recorded input ended after 4 frames"), 1);
    float elapsed = 0.0f;
    System::TVector<unsigned> characters;
    EXPECT_FALSE(Manager().ApplyRecordedFrame(elapsed, characters)) << "the pump goes back to SDL";
}

TEST_F(RecordingTest, RecordThenReplayIsEqual)
{
    ASSERT_TRUE(Manager().StartRecording("@/replays/run.rec", 800, 600));
    auto key = [](bool down, SDLKey symbol, Uint16 unicode)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = symbol;
        event.key.keysym.unicode = unicode;
        return event;
    };
    auto move = [](Uint16 x, Uint16 y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        return event;
    };
    // The position stays 0. A press or release of buttons 1 and 3 brings its position along, so it
    // also takes the pointer to 0,0, live and in the replay.
    auto button = [](bool down, Uint8 which)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = which;
        return event;
    };
    // Each inner list is one frame. SDL button 4 is a wheel turn, the third frame has nothing but
    // its time, and 799,599 is the last pixel of the 800 x 600 window.
    const std::vector<std::vector<SDL_Event>> frames = {
        {move(10, 20), key(true, SDLK_LSHIFT, 0), key(true, SDLK_q, 'Q')},
        {move(15, 22), button(true, 1), button(true, 4), button(false, 4)},
        {},
        {key(false, SDLK_q, 0), move(799, 599), button(false, 1), button(true, 3)},
        {key(false, SDLK_LSHIFT, 0), key(true, SDLK_KP_PLUS, '+')},
    };
    // One time for each frame, in the same order. The replay is compared with ==, so the text must
    // hold enough digits to give back the very same float, 1000 / 60 included.
    const float times[] = {16.7f, 1000.0f / 60.0f, 250.0f, 0.125f, 33.333332f};
    std::vector<std::string> live;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        // The events enter as raw SDL ones, so their translation is part of the test. For the
        // empty frame the count is 0 and data() may be null.
        System::IApplication::GetFrameInput()->ApplyFrame(frames[i].data(), frames[i].size(), times[i]);
        live.push_back(Snapshot(Manager()));
        Manager().EndStep();
    }
    EXPECT_TRUE(Manager().IsRecording());
    // The word struct is needed, since the function of the same name hides the type.
    struct stat info
    {
    };
    EXPECT_NE(stat((m_Folder.Path() + "/replays/run.rec").c_str(), &info), 0) << "written when it stops";
    ASSERT_TRUE(Manager().StopRecording());
    EXPECT_FALSE(Manager().IsRecording());

    Input::Recording recorded;
    ASSERT_TRUE(recorded.Load("@/replays/run.rec"));
    ASSERT_EQ(recorded.Frames.size(), frames.size());

    // A fresh manager plays it in a window of the same size, recording again.
    Input::InputManager::DestroyInst();
    // Only the base SetUp, to get a manager again. This class's own would create the file accessor
    // and mount "@" a second time while both are still in place.
    InputFixture::SetUp();
    ASSERT_TRUE(Manager().Play(recorded, 800, 600));
    ASSERT_TRUE(Manager().StartRecording("@/replays/again.rec", 800, 600));
    const Played played = PlayAll();
    EXPECT_EQ(played.Snapshots, live);
    EXPECT_EQ(played.Times, std::vector<float>(std::begin(times), std::end(times)));
    EXPECT_EQ(played.Characters, (std::vector<unsigned>{'Q', '+'}));
    ASSERT_TRUE(Manager().StopRecording());
    EXPECT_EQ(m_Folder.ReadFile("replays/again.rec"), m_Folder.ReadFile("replays/run.rec"));
}

TEST_F(RecordingTest, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    m_Folder.WriteFile("readonly/run.rec", "old");
    ASSERT_TRUE(
        System::FileAccessor::Inst()->Mount("ro", m_Folder.Path() + "/readonly", System::FileAccessor::Read));
    // Starting works even on a read-only mount, because the file is not written until
    // StopRecording; the failure appears there.
    ASSERT_TRUE(Manager().StartRecording("ro/run.rec", 800, 600));
    Frame({InputEvent::Key(0x1E, true)});
    EXPECT_FALSE(Manager().StopRecording());
    EXPECT_TRUE(m_Log.Contains("ERROR>"));
    EXPECT_EQ(m_Folder.ReadFile("readonly/run.rec"), "old");

    m_Log.Clear();
    // The failed stop has still ended the recording, so a second one finds nothing to stop.
    EXPECT_FALSE(Manager().StopRecording());
    EXPECT_EQ(m_Log.Count("ERROR> No input is being recorded"), 1);
}

TEST_F(RecordingTest, WhatCannotBePlayedOrRecordedIsRefused)
{
    Input::Recording recording;
    EXPECT_FALSE(recording.Load("@/missing.rec"));
    EXPECT_TRUE(m_Log.Contains("ERROR> Cannot open the input recording '@/missing.rec'"));

    m_Folder.WriteFile("broken.rec", "size 10 10\nframe 0 1\nkey 999 down\n");
    EXPECT_FALSE(recording.Load("@/broken.rec"));
    EXPECT_TRUE(m_Log.Contains("ERROR> Input recording '@/broken.rec', line 3:"));

    m_Log.Clear();
    // The failed Load left no frames in the recording, and an empty one is not played.
    EXPECT_FALSE(Manager().Play(recording, 800, 600)) << "no frames";
    ASSERT_TRUE(recording.Parse("size 10 10\nframe 0 1\n", "one"));
    EXPECT_FALSE(Manager().Play(recording, 0, 600)) << "no window";
    EXPECT_EQ(m_Log.Count("WARNING> Not playing a recorded input"), 2);
    EXPECT_FALSE(Manager().IsPlaying());
    EXPECT_FALSE(Manager().StartRecording("@/x.rec", 0, 0));
    EXPECT_FALSE(Manager().IsRecording());

    // A frame time that is no time is kept as 0, so the recording reads back.
    ASSERT_TRUE(Manager().StartRecording("@/times.rec", 800, 600));
    Frame({}, -5.0f);
    Frame({}, NAN);
    ASSERT_TRUE(Manager().StopRecording());
    ASSERT_TRUE(recording.Load("@/times.rec"));
    ASSERT_EQ(recording.Frames.size(), 2u);
    // This is the frame given NAN, which is neither below nor above 0, so a check for negative
    // times alone would let it through. Parse refuses "nan", and the file could not be loaded.
    EXPECT_EQ(recording.Frames[1].ElapsedMs, 0.0f);
}
