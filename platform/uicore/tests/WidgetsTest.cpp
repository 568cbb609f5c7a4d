// The kinds of widget: combo boxes, sliders, check boxes, edit boxes, scrolling panels and translated texts.
#include "Input/InputManager.h"
#include "Input/Recording.h"
#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "Msg/Message.h"
#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/EditBox.h"
#include "UI/ScrollText.h"
#include "UI/Slider.h"
#include "support/UIRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Input::InputEvent;

// Loads a small form from layout text, drives its widgets with clicks, recorded input and direct
// setters, then checks their state, the events they raised or the vertices they drew. The fixture
// builds a new rig and form for each test, so a test may hide, resize or retype widgets without
// affecting the next. Positions and sizes are fractions of the parent, and tests turn them into
// pixels of a 1024 by 768 screen. Moving a child here shifts the numbers the tests rely on.
const char* const kForm = "<Layout>"
                          "<Class classname=\"Window\"><Name> Form </Name><Children>"
                          "<_0 classname=\"ComboBox\"><Name> Combo </Name><Position> (0.1,0.1) </Position>"
                          "<Size> (0.2,0.05) </Size><Text> pick </Text></_0>"
                          "<_1 classname=\"Slider\"><Name> Slider </Name><Position> (0.5,0.1) </Position>"
                          "<Size> (0.4,0.05) </Size></_1>"
                          "<_2 classname=\"Button\"><Name> Check </Name><Position> (0.1,0.5) </Position>"
                          "<Size> (0.05,0.05) </Size><ToggleSwitch> 1 </ToggleSwitch>"
                          "<SecondRectPosition> (0.1,0.5) </SecondRectPosition>"
                          "<SecondRectSize> (0.5,0.05) </SecondRectSize><Text> Caption </Text></_2>"
                          "<_3 classname=\"EditBox\"><Name> Edit </Name><Position> (0.5,0.5) </Position>"
                          "<Size> (0.4,0.05) </Size></_3>"
                          "<_4 classname=\"Widget\"><Name> Label </Name><Position> (0.1,0.7) </Position>"
                          "<Size> (0.8,0.1) </Size></_4>"
                          "</Children></Class>"
                          "</Layout>";

// What the handlers of one event saw.
struct Seen
{
    // Appends all three payloads whatever the event carries, so the size of any one vector is the
    // number of events raised; a test reads the vector that suits its event.
    bool Record(UI::Widget*, Msg::Message* message, void*)
    {
        Ints.push_back(message->GetIntData());
        Floats.push_back(message->GetFloatData());
        Strings.push_back(message->GetStringData());
        return true;
    }
    // Binds this very object, so it has to stay in place and alive for as long as the widget may
    // raise the event.
    UI::WidgetDelegate Delegate() { return UI::WidgetDelegate(this, &Seen::Record); }

    std::vector<int> Ints;
    std::vector<float> Floats;
    std::vector<std::string> Strings;
};

class WidgetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a rig that did
        // not start.
        ASSERT_TRUE(m_Rig.IsReady());
        m_Rig.LoadLayout("form.layout", kForm);
    }

    // The path must name a loaded widget of type T or of a type derived from it, because the
    // result of the cast is dereferenced at once.
    template <typename T> T& Find(const char* path) { return *dynamic_cast<T*>(m_Rig.UI().FindWidget(path)); }
    // Takes fractions of the screen and truncates to whole pixels: (0.95, 0.95) becomes pixel
    // (972, 729).
    void ClickAt(float x, float y) { m_Rig.Click(int(x * 1024), int(y * 768)); }

    UITest::UIRig m_Rig;
};

TEST_F(WidgetsTest, ComboChoicesOpenSelectAndClose)
{
    auto& combo = Find<UI::ComboBox>("/Form/Combo");
    Seen seen;
    combo.RegisterEvent(UI::ComboChangeEvent, seen.Delegate(), nullptr);
    // The last argument orders the list, not the order of the calls: 20 comes first, then 30, then
    // 10.
    combo.AddNewChoice(10, "Ten", 2);
    combo.AddNewChoice(20, "Twenty", 0);
    combo.AddNewChoice(30, "Thirty", 1);
    // An ID added twice keeps one choice with the newer text. If it took a row of its own, 10
    // would lie in row 4 instead of row 3 below.
    combo.AddNewChoice(30, "Thirty again", 1);
    // -1 stands for no selection; adding choices selects none.
    EXPECT_EQ(combo.GetSelectedButtonID(), -1);
    ASSERT_NE(combo.GetButtonByID(10), nullptr);
    EXPECT_EQ(combo.GetButtonByID(10)->GetText(), "Ten");
    EXPECT_EQ(combo.GetButtonByID(30)->GetText(), "Thirty again");
    EXPECT_EQ(combo.GetButtonByID(99), nullptr);

    // Choices lie under the box in the order of their positions, each as tall as the box.
    const struct
    {
        // Row 0 is the box itself, so the choice at position 0 is in row 1, 0.05 below the top of
        // the box.
        int id;
        int row;
    } rows[] = {{20, 1}, {30, 2}, {10, 3}};
    for (const auto& row : rows)
    {
        const UI::Rect choice = combo.GetButtonByID(row.id)->GetScreenRect();
        EXPECT_FLOAT_EQ(choice.Min.y, combo.GetScreenRect().Min.y + 0.05f * float(row.row)) << row.id;
    }

    const UI::Rect box = combo.GetScreenRect();
    // The choice has its rectangle while the list is still closed, which lets the same point be
    // clicked before and after opening.
    const UI::Rect ten = combo.GetButtonByID(10)->GetScreenRect();
    ClickAt(ten.Min.x + 0.01f, ten.Min.y + 0.01f);
    EXPECT_EQ(combo.GetSelectedButtonID(), -1) << "closed, the choices take no click";
    ClickAt(box.Min.x + 0.01f, box.Min.y + 0.01f);
    EXPECT_TRUE(combo.IsListOpen());
    ClickAt(ten.Min.x + 0.01f, ten.Min.y + 0.01f);
    EXPECT_FALSE(combo.IsListOpen());
    EXPECT_EQ(combo.GetSelectedButtonID(), 10);
    EXPECT_EQ(combo.GetText(), "Ten");
    // The event carries the ID of the choice, and opening the list raised none.
    EXPECT_EQ(seen.Ints, std::vector<int>{10});

    // A click elsewhere closes the list and selects nothing.
    ClickAt(box.Min.x + 0.01f, box.Min.y + 0.01f);
    ClickAt(0.95f, 0.95f);
    EXPECT_FALSE(combo.IsListOpen());
    EXPECT_EQ(seen.Ints.size(), 1u);
}

TEST_F(WidgetsTest, SliderFollowsThePointerAndSliderChangeRaisesNothing)
{
    auto& slider = Find<UI::Slider>("/Form/Slider");
    Seen seen;
    slider.RegisterEvent(UI::SliderChangeEvent, seen.Delegate(), nullptr);
    const UI::Rect track = slider.GetPixelRect();
    // The knob is as wide as the track is high, so its centre can travel only the track's width
    // less one knob.
    const float knob = track.Size.y;
    const struct
    {
        // Position is (x - knob / 2) / (width - knob), held to 0..1. With a track 409.6 wide and a
        // knob of 38.4, x = 112 gives 92.8 / 371.2 = 0.25, and the track's last pixel gives about
        // 1.05, cut to 1.
        float x; // pixels from the track's left end
        float position;
    } rows[] = {{knob / 2, 0.0f},
                {knob / 2 + (track.Size.x - knob) / 2, 0.5f},
                {track.Size.x - 1, 1.0f},
                {knob / 2 + (track.Size.x - knob) / 4, 0.25f}};
    for (const auto& row : rows)
    {
        m_Rig.Click(int(track.Min.x + row.x), int(track.Min.y + 2));
        // Clicks land on whole pixels, so the position can be off by a fraction of a pixel's
        // travel; the tolerance covers that.
        EXPECT_NEAR(slider.GetSliderPosition(), row.position, 0.01f) << row.x;
    }
    // Four presses give three events because the slider already stood at 0 when the first one
    // asked for 0.
    EXPECT_EQ(seen.Floats.size(), 3u) << "the first press changed nothing";
    // Held and moved, it follows; past the end it stops there.
    m_Rig.Step(
        {InputEvent::Move(int(track.Min.x + knob / 2), int(track.Min.y + 2)), InputEvent::Button(0, true)});
    // The pointer is also 200 pixels below the track's top by now: a held knob keeps following
    // after the pointer has left the slider.
    m_Rig.Step({InputEvent::Move(int(track.Max().x + 100), int(track.Min.y + 200))});
    EXPECT_FLOAT_EQ(slider.GetSliderPosition(), 1.0f);
    m_Rig.Step({InputEvent::Button(0, false)});

    // Counted after the drag, which raised events of its own, so that only the setter calls below
    // are measured.
    const size_t events = seen.Floats.size();
    // Value set, then value expected: 1.5 is cut to 1 and -2 to 0.
    const float values[][2] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-2.0f, 0.0f}};
    for (const auto& value : values)
    {
        slider.SetSliderPosition(value[0]);
        slider.SliderChange();
        EXPECT_FLOAT_EQ(slider.GetSliderPosition(), value[1]);
    }
    EXPECT_EQ(seen.Floats.size(), events);
}

TEST_F(WidgetsTest, CheckBoxFlipsFromItsBoxAndItsSecondRectangle)
{
    auto& check = Find<UI::Button>("/Form/Check");
    const UI::Rect box = check.GetScreenRect();
    const struct
    {
        float x, y;
        // State after the click, carried from row to row: on, off, still off, on again. The second
        // rectangle starts at the box's own corner, so a click on the box lies in both and must
        // still flip only once.
        int state;
    } rows[] = {
        {box.Min.x + 0.01f, box.Min.y + 0.01f, 1}, // the box
        {box.Min.x + 0.3f, box.Min.y + 0.01f, 0},  // the caption's rectangle
        {box.Min.x + 0.3f, box.Min.y + 0.06f, 0},  // below both
        {box.Min.x + 0.01f, box.Min.y + 0.01f, 1},
    };
    for (const auto& row : rows)
    {
        ClickAt(row.x, row.y);
        EXPECT_EQ(check.GetToggleState(), row.state) << row.x << " " << row.y;
    }
    // The caption lies right of the box.
    const UI::Rect caption = check.GetPixelRect();
    m_Rig.UI().Draw();
    // Stays at this huge value if no vertex matches, which fails the check below. The edit box
    // lies in the same band of the screen but starts far to the right, so it cannot pass for the
    // caption.
    float left = 1e9f;
    for (const auto& vertex : m_Rig.Drawer().GetVertices())
        if (vertex.y >= caption.Min.y && vertex.y <= caption.Max().y && vertex.x > caption.Max().x - 1)
            left = std::min(left, vertex.x);
    EXPECT_LT(left, caption.Max().x + 20.0f) << "the caption starts next to the box";
    m_Rig.Drawer().Reset();
}

TEST_F(WidgetsTest, TypingAnAccentedLetterThenBackspaceIntoAnEditBox)
{
    auto& edit = Find<UI::EditBox>("/Form/Edit");
    Seen seen;
    edit.RegisterEvent(UI::EditBoxChangeEvent, seen.Delegate(), nullptr);
    const UI::Rect box = edit.GetPixelRect();
    Input::Recording recording;
    // Frame 1 presses inside the edit box to give it the keyboard. Code 233 is an accented e, two
    // bytes in UTF-8; 7 and 127 are control characters that must neither type nor delete; 8 is the
    // backspace that removes the x.
    ASSERT_TRUE(recording.Parse("size 1024 768\n"
                                "frame 0 20\nchar 97\n" // typed before the box has the keyboard
                                "frame 1 20\nmove " +
                                    std::to_string(int(box.Min.x + 5)) + " " +
                                    std::to_string(int(box.Min.y + 5)) +
                                    "\nbutton 0 down\n"
                                    "frame 2 20\nbutton 0 up\n"
                                    "frame 3 20\nkey 18 down\nchar 233\nkey 18 up\n"
                                    "frame 4 20\nchar 120\nchar 7\nchar 127\n"
                                    "frame 5 20\nkey 14 down\nchar 8\nkey 14 up\n",
                                "typing"));
    ASSERT_TRUE(Input::InputManager::Inst().Play(recording, 1024, 768));
    float elapsed = 0.0f;
    System::TVector<unsigned> characters;
    // Each pass applies one recorded frame, hands its characters to the interface, updates it and
    // ends the input step. Characters go in before Update, so a press takes effect for the
    // characters of later frames only.
    while (Input::InputManager::Inst().ApplyRecordedFrame(elapsed, characters))
    {
        for (unsigned character : characters)
            m_Rig.UI().ProcessCharacterInput(character, true);
        m_Rig.UI().Update(elapsed);
        Input::InputManager::Inst().EndStep();
    }
    // Each event carries the whole text after the change, not the character typed. Three entries
    // also show that the early letter and the two control characters raised nothing.
    EXPECT_EQ(seen.Strings, (std::vector<std::string>{"\xC3\xA9", "\xC3\xA9x", "\xC3\xA9"}));
    EXPECT_EQ(edit.GetText(), "\xC3\xA9");
    EXPECT_EQ(m_Rig.UI().GetFocus(), &edit);

    // Characters of a key going up type nothing; a click elsewhere takes the keyboard away.
    m_Rig.UI().ProcessCharacterInput('z', false);
    ClickAt(0.01f, 0.99f);
    EXPECT_EQ(m_Rig.UI().GetFocus(), nullptr);
    m_Rig.UI().ProcessCharacterInput('z', true);
    EXPECT_EQ(edit.GetText(), "\xC3\xA9");
}

TEST_F(WidgetsTest, KeysAreTranslatedAndUnknownTextIsShownAsTheLocaleGivesIt)
{
    // Has to exist before the group is loaded below: the part of a key between # and : names the
    // group, and the rest is looked up in it.
    m_Rig.Write("DATABASE/languages/French/ui.ini", "Play = Jouer\n");
    Localization::LocaleManager& locales = Localization::LocaleManager::CreateInst();
    Localization::Locale* french = locales.Load("French");
    ASSERT_TRUE(french->LoadTranslationGroup("ui"));
    locales.SetCurrentLocale(french);
    m_Rig.UI().SetLocaleManager(&locales);
    auto& label = Find<UI::Widget>("/Form/Label");
    auto& edit = Find<UI::EditBox>("/Form/Edit");
    const struct
    {
        // Only text that starts as a key is looked up, and only with translation on. A key the
        // group lacks shows the locale's "UNK STR", while plain text passes through unchanged.
        const char* text;
        bool translate;
        const char* shown;
    } rows[] = {
        {"#ui:Play", true, "Jouer"},
        {"#ui:Missing", true, "UNK STR"},
        {"#ui:Play", false, "#ui:Play"},
        {"Play", true, "Play"},
        {"", true, ""},
    };
    for (const auto& row : rows)
    {
        label.SetText(row.text);
        label.SetTranslateText(row.translate);
        // Called after both setters, so that the shown text is worked out from the new text and
        // the new flag together.
        label.OnTextChanged();
        EXPECT_EQ(label.GetShownText(), row.shown) << row.text;
        edit.SetText(row.text);
        edit.OnTextChanged();
        EXPECT_EQ(edit.GetShownText(), row.text) << "an edit box shows what was typed";
    }
    label.SetText("#ui:Play");
    label.SetTranslateText(true);
    label.OnTextChanged();
    // The lines are built from the translated text, not from the key.
    EXPECT_EQ(label.GetTextLines(), System::TVector<System::TString>{"Jouer"});
    // The interface must let go of the manager before it is destroyed, or it would keep a pointer
    // to a dead object.
    m_Rig.UI().SetLocaleManager(nullptr);
    Localization::LocaleManager::DestroyInst();
}

TEST_F(WidgetsTest, ScrollTextMovesItsContentsAndClipsThem)
{
    UI::Widget* panel = m_Rig.LoadLayout(
        "list.layout",
        "<Layout><Class classname=\"ScrollText\"><Name> List </Name><Horizontal> true </Horizontal>"
        "<Position> (0.3,0.1) </Position><Size> (0.5,0.2) </Size><Children>"
        "<_0 classname=\"Button\"><Name> First </Name><Position> (0.6,0) </Position>"
        "<Size> (0.4,0.5) </Size></_0>"
        "<_1 classname=\"Button\"><Name> Last </Name><Position> (1.6,0) </Position>"
        "<Size> (0.4,0.5) </Size></_1></Children></Class></Layout>");
    auto& list = *dynamic_cast<UI::ScrollText*>(panel);
    UI::Widget& first = *m_Rig.UI().FindWidget("/List/First");
    UI::Widget& last = *m_Rig.UI().FindWidget("/List/Last");
    // Last ends at 1.6 + 0.4 = 2 panel widths, so one width of content does not fit.
    EXPECT_FLOAT_EQ(list.GetOverflow(), 1.0f);
    EXPECT_FLOAT_EQ(last.GetScreenRect().Min.x, 0.3f + 1.6f * 0.5f);
    list.SetSliderPosition(1.0f);
    // At slider 1 the contents shift left by the whole overflow: Last moves from 1.6 to 0.6 panel
    // widths, which is 0.6 of the screen.
    EXPECT_FLOAT_EQ(last.GetScreenRect().Min.x, 0.3f + 0.6f * 0.5f);
    m_Rig.Step({UITest::UIRig::MoveTo(last)});
    EXPECT_EQ(m_Rig.UI().GetWidgetUnderPointer(0), &last);
    // Moved out of the panel, a child takes no pointer.
    m_Rig.Step({UITest::UIRig::MoveTo(first)});
    EXPECT_NE(m_Rig.UI().GetWidgetUnderPointer(0), &first);
    list.SetSliderPosition(7.0f);
    EXPECT_FLOAT_EQ(list.GetSliderPosition(), 1.0f);
    list.ResetSliderPosition();
    EXPECT_FLOAT_EQ(list.GetSliderPosition(), 0.0f);

    // What lies past the panel's edge is cut there.
    Find<UI::Widget>("/Form").SetVisible(false);
    // Puts Last between 0.7 and 0.9 of the screen, across the panel's right edge at 0.8. The form
    // is hidden because its own widgets reach further right and would win the search below.
    list.SetSliderPosition(0.8f);
    m_Rig.UI().Draw();
    const float right = list.GetPixelRect().Max().x;
    float furthest = 0.0f;
    for (const auto& vertex : m_Rig.Drawer().GetVertices())
        furthest = std::max(furthest, vertex.x);
    EXPECT_FLOAT_EQ(furthest, right);
    m_Rig.Drawer().Reset();
}

TEST_F(WidgetsTest, TextWrapsToTheWidgetAndFollowsItsScaleAndFont)
{
    auto& label = Find<UI::Widget>("/Form/Label");
    label.SetText("one two three four five six seven eight nine ten eleven twelve");
    label.OnTextChanged();
    const size_t lines = label.GetTextLines().size();
    EXPECT_GE(lines, 1u);
    label.SetTextScale(Math::Vec2(4.0f, 4.0f));
    // The lines are wrapped for the old scale until the label is told of the new one.
    label.OnTextScaleChanged();
    EXPECT_GT(label.GetTextLines().size(), lines);
    // No notification follows this call: the label has to wrap again by itself when its size
    // changes.
    label.SetSize(Math::Vec2(0.2f, 0.1f));
    EXPECT_GT(label.GetTextLines().size(), lines + 1) << "narrower, it wraps more";
    label.SetFont("none");
    // A font name that matches nothing leaves the label without a font, and without one there are
    // no lines.
    label.LoadFont();
    EXPECT_EQ(label.GetLoadedFont(), nullptr);
    EXPECT_TRUE(label.GetTextLines().empty());
    label.SetFont("");
    label.LoadFont();
    EXPECT_NE(label.GetLoadedFont(), nullptr) << "no name: the default font";
}

TEST_F(WidgetsTest, TextWrapsOnlyBetweenWordsAndAWordWiderThanTheWidgetIsDrawnShrunkInside)
{
    auto& label = Find<UI::Widget>("/Form/Label");
    label.SetText("Gameplay Dynamic Disabled");
    label.OnTextChanged();
    const struct
    {
        // The narrow row must stay last, since the drawing check after the loop uses the width it
        // leaves, about 31 pixels.
        float width; // fractions of the form
        std::vector<std::string> lines;
    } rows[] = {
        {0.9f, {"Gameplay Dynamic Disabled"}},
        // Narrower than every word: each word stands whole on its line.
        {0.03f, {"Gameplay", "Dynamic", "Disabled"}},
    };
    for (const auto& row : rows)
    {
        label.SetSize(Math::Vec2(row.width, 0.3f));
        const System::TVector<System::TString>& lines = label.GetTextLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), row.lines) << row.width;
    }
    // The narrowest label draws its words shrunk to its width.
    Find<UI::Widget>("/Form/Combo").SetVisible(false);
    Find<UI::Widget>("/Form/Slider").SetVisible(false);
    Find<UI::Widget>("/Form/Check").SetVisible(false);
    Find<UI::Widget>("/Form/Edit").SetVisible(false);
    // Stops the form drawing itself but still lets its children draw, unlike SetVisible(false),
    // which would take the label away too. That is why the siblings are hidden one by one.
    Find<UI::Widget>("/Form").SetDisplay(false);
    // Emptied first so that the loop below measures this draw alone.
    m_Rig.Drawer().Reset();
    m_Rig.UI().Draw();
    const UI::Rect pixels = label.GetPixelRect();
    // Without any vertices the loop below would check nothing and pass.
    ASSERT_FALSE(m_Rig.Drawer().GetVertices().empty());
    for (const auto& vertex : m_Rig.Drawer().GetVertices())
    {
        // The hundredth of a pixel allows for float rounding at the edges.
        EXPECT_GE(vertex.x, pixels.Min.x - 0.01f);
        EXPECT_LE(vertex.x, pixels.Max().x + 0.01f);
    }
    m_Rig.Drawer().Reset();
}

} // namespace
