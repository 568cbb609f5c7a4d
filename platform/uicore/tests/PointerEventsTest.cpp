// Pointer events: who gets them, in which order, and what stops them.
#include "Input/InputManager.h"
#include "Msg/Message.h"
#include "UI/Button.h"
#include "support/UIRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using Input::InputEvent;

// Sends mouse and key input through the rig one step at a time and checks which widgets' handlers
// run, in what order, and what keeps an event from going further. Handlers made by the journal
// write a line for each call, and the tests compare those lines with what they expect. In the
// layout below the buttons A and B fill the upper half of the panel side by side, and its lower
// half is bare. The dialog starts hidden in the screen's corner, clear of the panel, so that it
// can take input only when a test shows it.
const char* const kPanel = "<Layout>"
                           "<Class classname=\"Window\"><Name> Panel </Name>"
                           "<Position> (0.25,0.25) </Position><Size> (0.5,0.5) </Size><Children>"
                           "<_0 classname=\"Button\"><Name> A </Name><Position> (0,0) </Position>"
                           "<Size> (0.5,0.5) </Size></_0>"
                           "<_1 classname=\"Button\"><Name> B </Name><Position> (0.5,0) </Position>"
                           "<Size> (0.5,0.5) </Size><ToggleSwitch> 1 </ToggleSwitch></_1>"
                           "</Children></Class>"
                           "<Class classname=\"Window\"><Name> Dialog </Name><Visible> false </Visible>"
                           "<Position> (0,0) </Position><Size> (0.2,0.2) </Size></Class>"
                           "</Layout>";

// Keeps what each handler saw, in order, and answers as told.
struct Journal
{
    // One registered handler. A call is written as name:widget:toggle state:user value:message
    // number, so "first:A:0:7:0" is the handler "first" on A, toggle 0, user value 7, number 0.
    struct Handler
    {
        Journal* Owner;
        std::string Name;
        bool Answer;
        bool Handle(UI::Widget* widget, Msg::Message* message, void* user)
        {
            // A widget that is no button, such as the panel, has no toggle state and gets "-" in
            // its place.
            const auto* button = dynamic_cast<UI::Button*>(widget);
            Owner->Seen.push_back(Name + ":" + widget->GetName() + ":" +
                                  (button ? std::to_string(button->GetToggleState()) : "-") + ":" +
                                  std::to_string(reinterpret_cast<uintptr_t>(user)) + ":" +
                                  std::to_string(message->GetIntData()));
            // True means handled, which keeps the event from going on to the parent.
            return Answer;
        }
    };

    // Registers a handler that writes to this journal. The user value is a plain number carried in
    // the pointer argument; it is never followed.
    UI::EventHandle On(UI::Widget* widget, const char* event, const std::string& name, bool answer,
                       uintptr_t user = 0)
    {
        // Each handler has its own allocation because the delegate keeps its address, which must
        // not change when the vector grows.
        Handlers.push_back(std::make_unique<Handler>(Handler{this, name, answer}));
        return widget->RegisterEvent(event, UI::WidgetDelegate(Handlers.back().get(), &Handler::Handle),
                                     reinterpret_cast<void*>(user));
    }

    std::vector<std::unique_ptr<Handler>> Handlers;
    std::vector<std::string> Seen;
};

class PointerEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.IsReady());
        m_Rig.LoadLayout("panel.layout", kPanel);
        m_Panel = m_Rig.UI().FindWidget("/Panel");
        m_A = static_cast<UI::Button*>(m_Rig.UI().FindWidget("/Panel/A"));
        m_B = static_cast<UI::Button*>(m_Rig.UI().FindWidget("/Panel/B"));
        ASSERT_NE(m_B, nullptr);
    }

    // Moves over the widget and presses in the same step. The button stays down until Release,
    // which does not move the pointer.
    void Press(const UI::Widget& widget)
    {
        m_Rig.Step({UITest::UIRig::MoveTo(widget), InputEvent::Button(0, true)});
    }
    void Release() { m_Rig.Step({InputEvent::Button(0, false)}); }

    UITest::UIRig m_Rig;
    Journal m_Journal;
    UI::Widget* m_Panel = nullptr;
    UI::Button* m_A = nullptr;
    UI::Button* m_B = nullptr;
};

// Follows a press from click to unclick. Both handlers of A run in the order they were registered,
// and the panel hears nothing because the second one answered true.
TEST_F(PointerEventsTest, EveryHandlerInOrderThenTheUnclickWhenReleasedOver)
{
    m_Journal.On(m_A, UI::PointerClickEvent, "first", false, 7);
    m_Journal.On(m_A, UI::PointerClickEvent, "second", true);
    m_Journal.On(m_A, UI::PointerUnClickEvent, "up", true);
    m_Journal.On(m_Panel, UI::PointerClickEvent, "panel", true);
    Press(*m_A);
    EXPECT_EQ(m_Journal.Seen, (std::vector<std::string>{"first:A:0:7:0", "second:A:0:0:0"}));
    EXPECT_EQ(m_Rig.UI().GetWidgetUnderPointer(0), m_A);
    Release();
    EXPECT_EQ(m_Journal.Seen.back(), "up:A:0:0:0");

    // Released away from it: no unclick.
    m_Journal.Seen.clear();
    Press(*m_A);
    m_Rig.Step({UITest::UIRig::MoveTo(*m_B), InputEvent::Button(0, false)});
    // Only the two click handlers wrote: the release over B raised no "up".
    EXPECT_EQ(m_Journal.Seen.size(), 2u);
    // Held over steps, a press clicks once.
    Press(*m_A);
    m_Rig.Step();
    m_Rig.Step();
    // Two entries from before and two from this press; the two further steps with the button held
    // added none.
    EXPECT_EQ(m_Journal.Seen.size(), 4u);
    // A press forgotten with ResetClick has no unclick.
    m_Rig.UI().ResetClick();
    Release();
    EXPECT_EQ(m_Journal.Seen.size(), 4u);
}

// With the answer false, the event climbs from A to the panel. The removed handler would have
// answered true and stopped it, so the panel's entry also shows that it is really gone.
TEST_F(PointerEventsTest, UnhandledEventsGoToTheParentAndUnregisteredHandlersAreNotCalled)
{
    const UI::EventHandle gone = m_Journal.On(m_A, UI::PointerClickEvent, "gone", true);
    m_Journal.On(m_A, UI::PointerClickEvent, "a", false);
    m_Journal.On(m_Panel, UI::PointerClickEvent, "panel", false);
    m_A->UnregisterEvent(gone);
    // A null handle is accepted and removes nothing.
    m_A->UnregisterEvent(nullptr);
    Press(*m_A);
    EXPECT_EQ(m_Journal.Seen, (std::vector<std::string>{"a:A:0:0:0", "panel:Panel:-:0:0"}));
    Release();
}

// The journal reads the toggle state inside the handler, so the first entry showing 1, not 0,
// proves that the flip comes first.
TEST_F(PointerEventsTest, AToggleFlipsBeforeItsClickIsRaised)
{
    m_Journal.On(m_B, UI::PointerClickEvent, "b", true);
    const int states[] = {1, 0, 1};
    for (int state : states)
    {
        Press(*m_B);
        Release();
        EXPECT_EQ(m_Journal.Seen.back(), "b:B:" + std::to_string(state) + ":0:0");
    }
    // A plain button does not flip.
    Press(*m_A);
    EXPECT_EQ(m_A->GetToggleState(), 0);
}

// Presses at the same place, over A, with one thing changed in each row. Hiding or disabling the
// button lets the panel behind it have the click; doing so to the panel silences the button too,
// and a modal dialog elsewhere blocks both.
TEST_F(PointerEventsTest, HiddenDisabledAndModalCases)
{
    m_Journal.On(m_A, UI::PointerClickEvent, "a", true);
    m_Journal.On(m_Panel, UI::PointerClickEvent, "panel", true);
    UI::Widget* dialog = m_Rig.UI().FindWidget("/Dialog");
    m_Journal.On(dialog, UI::PointerClickEvent, "dialog", true);
    const struct
    {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> seen;
    } rows[] = {
        {"plain", [] {}, {"a:A:0:0:0"}},
        {"hidden button: the panel under it", [&] { m_A->SetVisible(false); }, {"panel:Panel:-:0:0"}},
        {"disabled button", [&] { m_A->SetEnabled(false); }, {"panel:Panel:-:0:0"}},
        {"disabled panel", [&] { m_Panel->SetEnabled(false); }, {}},
        {"hidden panel", [&] { m_Panel->Hide(); }, {}},
        {"modal elsewhere", [&] { dialog->Show(true); }, {}},
        {"shown, not modal", [&] { dialog->Show(false); }, {"a:A:0:0:0"}},
    };
    for (const auto& row : rows)
    {
        // Everything is put back before the row's change, so that rows do not build on each other.
        // Hiding the dialog also ends the modal state the "modal elsewhere" row leaves.
        m_A->SetVisible(true);
        m_A->SetEnabled(true);
        m_Panel->SetEnabled(true);
        m_Panel->Show(false);
        dialog->Hide();
        row.arrange();
        m_Journal.Seen.clear();
        Press(*m_A);
        Release();
        EXPECT_EQ(m_Journal.Seen, row.seen) << row.what;
    }
    dialog->Show(true);
    EXPECT_TRUE(m_Rig.UI().GetModalsOpen());
    m_Journal.Seen.clear();
    // The modal window itself still takes clicks, in the corner where it lies.
    Press(*dialog);
    EXPECT_EQ(m_Journal.Seen, (std::vector<std::string>{"dialog:Dialog:-:0:0"}));
    dialog->Hide();
    EXPECT_FALSE(m_Rig.UI().GetModalsOpen());
}

// Either of the keys 0x38 and 0xB8 turns the main button into button 1. The click handler stays
// silent then, as a click comes from button 0.
TEST_F(PointerEventsTest, AltWithTheMainButtonCountsAsTheSecondUnlessDisabled)
{
    m_Journal.On(m_A, UI::PointerClickEvent, "a", true);
    UI::Pointer& pointer = *m_Rig.UI().GetPointer(0);
    m_Rig.Step({UITest::UIRig::MoveTo(*m_A), InputEvent::Key(0x38, true), InputEvent::Button(0, true)});
    EXPECT_FALSE(pointer.IsButtonDown(0));
    EXPECT_TRUE(pointer.IsButtonDown(1));
    EXPECT_TRUE(m_Journal.Seen.empty());
    // Lets go of the first key and holds the other one, so that the next press tests the second
    // key alone.
    m_Rig.Step({InputEvent::Button(0, false), InputEvent::Key(0x38, false), InputEvent::Key(0xB8, true)});
    m_Rig.Step({InputEvent::Button(0, true)});
    EXPECT_TRUE(pointer.IsButtonDown(1));
    EXPECT_TRUE(m_Journal.Seen.empty());
    m_Rig.Step({InputEvent::Button(0, false)});

    m_Rig.UI().DisableAltButtonLeftClick(true);
    // Key 0xB8 is still held from before, so only the switch above can make this count as button
    // 0.
    m_Rig.Step({InputEvent::Button(0, true)});
    EXPECT_TRUE(pointer.IsButtonDown(0));
    EXPECT_FALSE(pointer.IsButtonDown(1));
    EXPECT_EQ(m_Journal.Seen.size(), 1u);
}

// The mouse drives pointer 0 alone. Pointer 1 stays inactive though it is visible, so the two
// states are separate.
TEST_F(PointerEventsTest, PointerZeroFollowsTheMouseAndPointersAreDrawnWhileShownAndActive)
{
    m_Rig.Step({InputEvent::Move(512, 384), InputEvent::Button(1, true)});
    UI::Pointer& first = *m_Rig.UI().GetPointer(0);
    EXPECT_TRUE(first.IsActive());
    EXPECT_EQ(first.GetPixelPosition(), Math::Vec2(512.0f, 384.0f));
    // The same place as a fraction of the screen: 512 / 1024 and 384 / 768.
    EXPECT_EQ(first.GetPosition(), Math::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(first.IsButtonDown(1));
    EXPECT_FALSE(m_Rig.UI().GetPointer(1)->IsActive());
    EXPECT_EQ(m_Rig.UI().GetPointer(4), nullptr);
    EXPECT_TRUE(m_Rig.UI().GetPointer(1)->GetVisible());
    m_Rig.UI().ShowPointer(1, false);
    EXPECT_FALSE(m_Rig.UI().GetPointer(1)->GetVisible());
    // An index with no pointer behind it is ignored.
    m_Rig.UI().ShowPointer(9, false);

    first.SetActivePointerImage(7);
    // The image number is held between 0 and 3: 7 becomes 3, and -2 becomes 0.
    EXPECT_EQ(first.GetActivePointerImage(), 3);
    first.SetActivePointerImage(-2);
    EXPECT_EQ(first.GetActivePointerImage(), 0);
}

// With no modal window open the root's handler gets the keys. The code travels as the message's
// number, so it is the last field of a journal entry.
TEST_F(PointerEventsTest, KeyPressesGoToTheRootOrTheOpenModalWindowWithTheirCodesRepeatsIncluded)
{
    m_Journal.On(m_Rig.UI().GetRoot(), UI::KeyPressEvent, "key", true);
    Input::InputManager::Inst().GetKeyboard().SetRepeatDelay(100.0f);
    m_Rig.Step({InputEvent::Key(0x1E, true)});
    EXPECT_EQ(m_Journal.Seen.size(), 1u);
    // A step of 150 with the key held passes the delay of 100, so at least one repeat must come.
    // Just how many is left open.
    m_Rig.Step({}, 150.0f);
    ASSERT_GE(m_Journal.Seen.size(), 2u);
    // Takes the text after the last colon: key 0x1E is 30.
    EXPECT_EQ(m_Journal.Seen[0].substr(m_Journal.Seen[0].rfind(':') + 1), "30");
    // The key is let go before counting, so that its repeats cannot add to the entries checked
    // below.
    m_Rig.Step({InputEvent::Key(0x1E, false)});
    const size_t before = m_Journal.Seen.size();
    // While a modal window is open it has the keys alone.
    UI::Widget* dialog = m_Rig.UI().FindWidget("/Dialog");
    dialog->Show(true);
    m_Journal.On(dialog, UI::KeyPressEvent, "dialog key", true);
    m_Rig.Step({InputEvent::Key(0x30, true)});
    ASSERT_EQ(m_Journal.Seen.size(), before + 1);
    // The first ten characters are the handler's name. Together with the single new entry they
    // show that the root did not get this key.
    EXPECT_EQ(m_Journal.Seen.back().substr(0, 10), "dialog key");
}

// The widget is removed and marked for destruction in the middle of its own click. The second
// handler must still be called with it and be able to read its name, so the destruction has to
// wait for the event to finish.
TEST_F(PointerEventsTest, AHandlerMayRemoveItsOwnWidget)
{
    struct Remover
    {
        int Calls = 0;
        bool Remove(UI::Widget* widget, Msg::Message*, void*)
        {
            ++Calls;
            UI::WidgetManager::Inst()->RemoveWidget(widget, true);
            // The widget lives until the handling is over.
            return widget->GetName() == "A";
        }
    } remover;
    m_A->RegisterEvent(UI::PointerClickEvent, UI::WidgetDelegate(&remover, &Remover::Remove), nullptr);
    // The same delegate is registered twice, and both registrations count.
    m_A->RegisterEvent(UI::PointerClickEvent, UI::WidgetDelegate(&remover, &Remover::Remove), nullptr);
    Press(*m_A);
    // The first call answered true and the second still came: an answer stops the way to the
    // parent, not the widget's other handlers.
    EXPECT_EQ(remover.Calls, 2);
    // The widget is gone for good here, so m_A must not be used from this point on.
    EXPECT_EQ(m_Rig.UI().FindWidget("/Panel/A"), nullptr);
    Release();
    // The pointer has not moved, and after another step the panel, which lay behind the button, is
    // what it finds.
    EXPECT_EQ(m_Rig.UI().GetWidgetUnderPointer(0), m_Panel);
}

// A widget's own sound comes first. Without one, a button falls back to the default and another
// widget stays silent, which the null in the third row stands for.
TEST_F(PointerEventsTest, AClickPlaysTheWidgetsSoundOrTheDefaultForButtons)
{
    std::vector<std::string> played;
    m_Rig.UI().SetClickDefaultSound("SOUNDS/UI/click");
    m_Rig.UI().SetSoundCallback(
        [&](const System::TString& sound)
        {
            played.push_back(sound);
            return true;
        });
    const struct
    {
        UI::Widget* widget;
        const char* own;
        const char* heard;
    } rows[] = {
        {m_A, "", "SOUNDS/UI/click"},
        {m_A, "SOUNDS/UI/pop", "SOUNDS/UI/pop"},
        {m_Panel, "", nullptr},
        {m_Panel, "SOUNDS/UI/panel", "SOUNDS/UI/panel"},
    };
    for (const auto& row : rows)
    {
        played.clear();
        row.widget->SetClickSound(row.own);
        // The panel's lower half holds no button.
        m_Rig.Step({row.widget == m_A ? UITest::UIRig::MoveTo(*m_A) : InputEvent::Move(512, 500),
                    InputEvent::Button(0, true)});
        Release();
        // The whole list is compared, so a sound played twice or a second one from the parent
        // would fail.
        EXPECT_EQ(played, row.heard ? std::vector<std::string>{row.heard} : std::vector<std::string>{})
            << row.own;
        // Both sounds are cleared, so that the next row hears only the one it sets.
        m_Panel->SetClickSound("");
        m_A->SetClickSound("");
    }
}

// The layout's fractions stay the same while the display changes from 1024 by 768 to 600 by 800,
// so the pixel places must be worked out again.
TEST_F(PointerEventsTest, TheScreenIsTheDisplaysAndPlacesFollowItsSize)
{
    unsigned width = 0, height = 0;
    m_Rig.UI().GetDim(&width, &height);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 768u);
    EXPECT_TRUE(m_Rig.UI().IsLandscape());
    EXPECT_EQ(m_Rig.UI().GetRawPosition(Math::Vec2(10, 20)), Math::Vec2(10, 20));
    const Math::Mat4 rotation = m_Rig.UI().GetDeviceRotationTransform(false);
    EXPECT_EQ(std::memcmp(&rotation, &Math::Mat4::Identity, sizeof rotation), 0);
    ASSERT_TRUE(m_Rig.Fonts().Renderer().ResizeDisplay(600, 800, false));
    // The manager is told after the display has its new size.
    m_Rig.UI().Resized();
    EXPECT_FALSE(m_Rig.UI().IsLandscape());
    // A is half of a panel that is half the screen wide, so 0.25 * 600 = 150 pixels; its top is
    // the panel's top, 0.25 * 800 = 200.
    EXPECT_FLOAT_EQ(m_A->GetPixelRect().Size.x, 600.0f * 0.25f);
    EXPECT_FLOAT_EQ(m_A->GetPixelRect().Min.y, 800.0f * 0.25f);
}

} // namespace
