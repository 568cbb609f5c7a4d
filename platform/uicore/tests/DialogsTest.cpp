// The in-game dialogs, answered by clicks fed through the input manager as the shell's pump feeds them.
#include "Input/InputManager.h"
#include "System/FileAccessor.h"
#include "UI/ComboBox.h"
#include "UI/EditBox.h"
#include "UI/GameDialogs.h"
#include "UI/Slider.h"
#include "support/UIRig.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace
{

using Input::InputEvent;

// A file dialog call blocks until it is answered, so each test queues its clicks and checks in
// m_Script before making the call. The pump hook then runs them one at a time from inside the
// call.
class DialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.IsReady());
        m_User.WriteFile("levels/a.xlv", "a");
        m_User.WriteFile("levels/b.blv", "b");
        m_User.WriteFile("levels/sub/c.xlv", "c");
        System::FileAccessor::Inst()->Mount("@", m_User.Path().c_str(),
                                            System::FileAccessor::Read | System::FileAccessor::Write);
        // Each pump call runs one step. The step is copied out before pop_front, which would
        // destroy it, and an empty script returns false, which makes the dialog answer no.
        m_Dialogs.SetHooks(
            [this](float& elapsed)
            {
                elapsed = 20.0f;
                if (m_Script.empty())
                    return false;
                const std::function<void()> step = m_Script.front();
                m_Script.pop_front();
                step();
                return true;
            },
            [this]
            {
                ++m_Frames;
                m_Rig.DrawFrame();
            });
        // The previous dialogs are kept so that TearDown can put them back before m_Dialogs is
        // destroyed.
        m_Previous = OSWin::SetDialogs(&m_Dialogs);
    }
    void TearDown() override { OSWin::SetDialogs(m_Previous); }

    // Presses and releases the pointer over the widget at that path, as it is when the step runs.
    void ClickOn(const std::string& path)
    {
        // The widget is looked up when the step runs, since the dialog doesn't exist yet while the
        // script is being queued. Press and release are separate steps, so a click takes two pump
        // calls.
        m_Script.push_back(
            [this, path]
            {
                UI::Widget* widget = m_Rig.UI().FindWidget(path);
                ASSERT_NE(widget, nullptr) << path;
                Apply({UITest::UIRig::MoveTo(*widget), InputEvent::Button(0, true)});
            });
        m_Script.push_back([this] { Apply({InputEvent::Button(0, false)}); });
    }
    void Type(unsigned character)
    {
        m_Script.push_back([this, character] { m_Rig.UI().ProcessCharacterInput(character, true); });
    }
    void Apply(std::initializer_list<InputEvent> events)
    {
        Input::InputFrame frame;
        frame.ElapsedMs = 20.0f;
        frame.Events = events;
        Input::InputManager::Inst().ApplyFrame(frame);
    }
    // Needs the file dialog open, as the list is used without a null test; call it from a script
    // step.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const UI::Widget* entry : m_Rig.UI().FindWidget("/FileDialog/Files")->GetChildren())
            names.push_back(entry->GetName());
        return names;
    }

    // The filter index counts from 1, so 1 selects the .xlv row. The second pattern is in upper
    // case while the file is b.blv, so the filter test also covers matching without regard to
    // case.
    static OPENFILENAMEA Levels(const char* file)
    {
        OPENFILENAMEA record;
        record.Title = "Open level";
        record.Filters = {{"Levels (*.xlv)", "*.xlv"}, {"Binary levels (*.blv)", "*.BLV"}};
        record.nFilterIndex = 1;
        record.File = file;
        return record;
    }

    UITest::UIRig m_Rig;
    TestSupport::ScratchFolder m_User;
    UI::GameDialogs m_Dialogs;
    OSWin::IDialogs* m_Previous = nullptr;
    std::deque<std::function<void()>> m_Script;
    int m_Frames = 0;
};

// The script is one listing step and two clicks of two steps each, five in all, hence more than
// four frames. In the listing the parent entry and the folder come before the file, and b.blv is
// left out by the first filter.
TEST_F(DialogsTest, AFileIsChosenFromItsFolderAndTheCallReturnsWithIt)
{
    OPENFILENAMEA record = Levels("@/levels/");
    std::vector<std::string> listed;
    // Locals captured by reference are still alive, because the script runs inside
    // GetOpenFileNameA.
    m_Script.push_back([&] { listed = Entries(); });
    ClickOn("/FileDialog/Files/a.xlv");
    ClickOn("/FileDialog/OK");
    EXPECT_EQ(GetOpenFileNameA(&record), TRUE);
    EXPECT_EQ(listed, (std::vector<std::string>{"..", "sub", "a.xlv"}));
    EXPECT_EQ(record.File, "@/levels/a.xlv");
    EXPECT_EQ(record.nFilterIndex, 1u);
    EXPECT_GT(m_Frames, 4);
    // The dialog and everything in it went with the answer.
    EXPECT_EQ(m_Rig.UI().FindWidget("/FileDialog"), nullptr);
    EXPECT_FALSE(m_Rig.UI().GetModalsOpen());
}

TEST_F(DialogsTest, FoldersOpenAndTheFilterChoosesTheFiles)
{
    // start.xlv need not exist: the path is split into the folder to list and the name put in the
    // box.
    OPENFILENAMEA record = Levels("@/levels/start.xlv");
    std::string typed;
    std::vector<std::string> listed;
    m_Script.push_back([&] { typed = m_Rig.UI().FindWidget("/FileDialog/Name")->GetText(); });
    ClickOn("/FileDialog/Files/sub");
    ClickOn("/FileDialog/Files/c.xlv");
    ClickOn("/FileDialog/Files/..");
    ClickOn("/FileDialog/Filters");
    m_Script.push_back(
        [&]
        {
            // The open list's row is fetched by its ID, 2 for the second filter, so ClickOn with
            // its path isn't used.
            auto* filters = dynamic_cast<UI::ComboBox*>(m_Rig.UI().FindWidget("/FileDialog/Filters"));
            ASSERT_TRUE(filters->IsListOpen());
            Apply({UITest::UIRig::MoveTo(*filters->GetButtonByID(2)), InputEvent::Button(0, true)});
        });
    m_Script.push_back([&] { Apply({InputEvent::Button(0, false)}); });
    m_Script.push_back([&] { listed = Entries(); });
    ClickOn("/FileDialog/OK");
    EXPECT_EQ(GetOpenFileNameA(&record), TRUE);
    EXPECT_EQ(typed, "start.xlv");
    EXPECT_EQ(listed, (std::vector<std::string>{"..", "sub", "b.blv"}));
    // The name chosen in the sub-folder stays in the box; the folder is the one listed at OK.
    EXPECT_EQ(record.File, "@/levels/c.xlv");
    EXPECT_EQ(record.nFilterIndex, 2u);
}

TEST_F(DialogsTest, CancelAMissingFileAndAClosingApplicationAllAnswerNo)
{
    const struct
    {
        const char* what;
        // Run just before the dialog opens; it only queues steps. An empty one makes the first
        // pump call return false.
        std::function<void()> script;
    } rows[] = {
        {"cancel", [&] { ClickOn("/FileDialog/Cancel"); }},
        {"a missing file is not accepted",
         [&]
         {
             // The record names a folder only, so the box then holds just z, which is no file in
             // it. OK must leave the dialog open, which is why a Cancel still follows.
             ClickOn("/FileDialog/Name");
             Type('z');
             ClickOn("/FileDialog/OK");
             m_Script.push_back([&] { EXPECT_NE(m_Rig.UI().FindWidget("/FileDialog"), nullptr); });
             ClickOn("/FileDialog/Cancel");
         }},
        {"the pump stops", [] {}},
    };
    for (const auto& row : rows)
    {
        OPENFILENAMEA record = Levels("@/levels/");
        record.Flags = OFN_FILEMUSTEXIST;
        row.script();
        EXPECT_EQ(GetOpenFileNameA(&record), FALSE) << row.what;
        EXPECT_EQ(record.File, "@/levels/") << row.what;
        // Leftover steps would mean the dialog closed too early, and they would spill into the
        // next row.
        EXPECT_TRUE(m_Script.empty()) << row.what;
        EXPECT_EQ(m_Rig.UI().FindWidget("/FileDialog"), nullptr) << row.what;
    }
    // A save dialog takes a new name.
    OPENFILENAMEA record = Levels("@/levels/new.xlv");
    ClickOn("/FileDialog/OK");
    EXPECT_EQ(GetSaveFileNameA(&record), TRUE);
    EXPECT_EQ(record.File, "@/levels/new.xlv");
}

TEST_F(DialogsTest, PlacesOpenTheirFoldersASaveIntoAReadOnlyPlaceIsRefusedAndTheKeysAnswer)
{
    TestSupport::ScratchFolder game;
    game.WriteFile("levels/game.blv", "g");
    // Mounted for writing too, so the refusal below comes from the true given with the Game place,
    // not from the mount.
    System::FileAccessor::Inst()->Mount("~", game.Path().c_str(),
                                        System::FileAccessor::Read | System::FileAccessor::Write);
    const auto withPlaces = [](const char* file)
    {
        OPENFILENAMEA record = Levels(file);
        record.Filters.clear();
        // Game's path has no closing slash, yet the chosen file comes back as ~/levels/game.blv,
        // so the separator has to be added on the way.
        record.Places = {{"Mine", "@/levels/", false}, {"Game", "~/levels", true}};
        return record;
    };
    const auto key = [this](int code)
    {
        m_Script.push_back([this, code] { Apply({InputEvent::Key(code, true)}); });
        m_Script.push_back([this, code] { Apply({InputEvent::Key(code, false)}); });
    };
    // A key that answers closes the dialog as it goes down: its release is never asked for.
    const auto answer = [this](int code)
    { m_Script.push_back([this, code] { Apply({InputEvent::Key(code, true)}); }); };

    OPENFILENAMEA save = withPlaces("@/levels/new.xlv");
    std::vector<std::string> gameEntries;
    std::string message;
    // The name box has the keyboard from the start, and Return answers with it.
    Type('s');
    ClickOn("/FileDialog/Place2");
    m_Script.push_back([&] { gameEntries = Entries(); });
    // The refused save keeps the dialog open, so here the key's release is queued too.
    key(0x1C);
    m_Script.push_back(
        [&]
        {
            ASSERT_NE(m_Rig.UI().FindWidget("/FileDialog"), nullptr)
                << "a save into the game data is refused";
            message = m_Rig.UI().FindWidget("/FileDialog/Message")->GetText();
        });
    ClickOn("/FileDialog/Place1");
    // The box keeps its text through both changes of place: new.xlv, then new.xlvs after the first
    // letter, then new.xlvs2.
    Type('2');
    answer(0x1C);
    EXPECT_EQ(GetSaveFileNameA(&save), TRUE);
    EXPECT_EQ(gameEntries, (std::vector<std::string>{"..", "game.blv"}));
    EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
    EXPECT_EQ(save.File, "@/levels/new.xlvs2");

    // The game's levels open; Escape cancels.
    OPENFILENAMEA open = withPlaces("@/levels/");
    ClickOn("/FileDialog/Place2");
    ClickOn("/FileDialog/Files/game.blv");
    ClickOn("/FileDialog/OK");
    EXPECT_EQ(GetOpenFileNameA(&open), TRUE);
    EXPECT_EQ(open.File, "~/levels/game.blv");
    OPENFILENAMEA cancelled = withPlaces("@/levels/");
    answer(0x01);
    EXPECT_EQ(GetOpenFileNameA(&cancelled), FALSE);
    EXPECT_TRUE(m_Script.empty());
}

TEST_F(DialogsTest, WithoutAPumpADialogCancels)
{
    // No hooks are set on this one, so each call returns false and logs one warning, two in all.
    UI::GameDialogs bare;
    OPENFILENAMEA record = Levels("@/levels/");
    EXPECT_FALSE(bare.ShowFileDialog(record, false));
    CHOOSECOLORA color;
    EXPECT_FALSE(bare.ShowColorDialog(color));
    EXPECT_EQ(m_Rig.Log().Count("WARNING> The "), 2);
    EXPECT_EQ(m_Rig.UI().FindWidget("/ColorDialog"), nullptr);
}

TEST_F(DialogsTest, TheColourDialogStartsAtTheColourAndAnswersTheSliders)
{
    CHOOSECOLORA record;
    record.rgbResult = RGB(255, 128, 0);
    record.Flags = CC_RGBINIT | CC_FULLOPEN;
    float red = -1.0f, green = -1.0f;
    Math::Color preview;
    m_Script.push_back(
        [&]
        {
            // Read before any click, so these are the starting values: 255 / 255 = 1 for red and
            // 128 / 255, about 0.502, for green.
            red = static_cast<UI::Slider*>(m_Rig.UI().FindWidget("/ColorDialog/Red"))->GetSliderPosition();
            green =
                static_cast<UI::Slider*>(m_Rig.UI().FindWidget("/ColorDialog/Green"))->GetSliderPosition();
            preview = m_Rig.UI().FindWidget("/ColorDialog/Preview")->GetColor();
        });
    // The red slider pressed at its start.
    m_Script.push_back(
        [&]
        {
            // One pixel inside the track's corner; the answer is expected to have red at exactly 0
            // with green still 128.
            const UI::Rect track = m_Rig.UI().FindWidget("/ColorDialog/Red")->GetPixelRect();
            Apply(
                {InputEvent::Move(int(track.Min.x + 1), int(track.Min.y + 1)), InputEvent::Button(0, true)});
        });
    m_Script.push_back([&] { Apply({InputEvent::Button(0, false)}); });
    ClickOn("/ColorDialog/OK");
    EXPECT_EQ(ChooseColorA(&record), TRUE);
    EXPECT_FLOAT_EQ(red, 1.0f);
    EXPECT_NEAR(green, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(preview.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(record.rgbResult, RGB(0, 128, 0));

    CHOOSECOLORA black;
    black.rgbResult = RGB(1, 2, 3);
    // Cancel must leave the caller's colour as it was.
    ClickOn("/ColorDialog/Cancel");
    EXPECT_EQ(ChooseColorA(&black), FALSE);
    EXPECT_EQ(black.rgbResult, RGB(1, 2, 3));
}

} // namespace
