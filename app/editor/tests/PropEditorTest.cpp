// The property window's editors: which properties show, their rows, the values they show and what an edit
// writes into the piece.
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "CF/TemplateFactory.h"
#include "Input/InputEvent.h"
#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "Math/Color.h"
#include "Msg/Message.h"
#include "OSWin/ScriptedDialogs.h"
#include "System/EnumsManager.h"
#include "TestSupport/LogCapture.h"
#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/EditBox.h"
#include "UI/Slider.h"
#include "UI/WidgetManager.h"
#include "UI/Window.h"
#include "Vorn/ColorMaterials.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/PropEditor.h"
#include "Vorn/StaticBody.h"
#include "support/EditorRig.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace EditorTest
{

// Checks how PropEditor turns a piece's described properties into widgets and carries values both
// ways. PropTestPiece describes the property kinds and their special cases; the fixture registers
// its class and enumerations, loads a small translation file and opens a plain window. A test
// first writes the editor templates, then builds the editor on a piece, and then looks widgets up
// by caption key. Edits travel from a widget event or simulated input into the piece, while
// Refresh carries changed fields back to the widgets. Building does not clear, so a test that
// builds anew clears first unless it wants a second set.
constexpr std::uint32_t PropTestKindsEnumId = 0x7E57E0E1;

// A piece with one property of each kind the window edits, and the cases around them.
class PropTestPiece : public PieceTest::TestPiece
{
    CF_DECLARE_CLASS(PropTestPiece, PieceTest::TestPiece, 0x7E57E043)
public:
    float Speed = 0.0f, Loose = 0.0f, Expert = 0.0f, Global = 0.0f, Plain = 0.0f;
    std::int32_t Count = 0, Flat = 3, Kind = 0;
    std::uint32_t Steps = 0;
    bool Lit = false, Twice = false;
    // The initial values of Colour, Flat and Tint match the defaults given in Describe.
    System::TString Label, Colour = "No color";
    Math::Color Tint{0.5f, 0.25f, 1.0f, 0.5f};
    Math::Vec2 Place;

// Generates the getter and setter pair that Describe hands to the property builder. The fields
// stay public, so tests can set a value without going through an editor.
#define PROP_TEST_ACCESSORS(Type, Name)                                                                      \
    const Type& Get##Name() const                                                                            \
    {                                                                                                        \
        return Name;                                                                                         \
    }                                                                                                        \
    void Set##Name(const Type& value)                                                                        \
    {                                                                                                        \
        Name = value;                                                                                        \
    }
    PROP_TEST_ACCESSORS(float, Speed)
    PROP_TEST_ACCESSORS(float, Loose)
    PROP_TEST_ACCESSORS(float, Expert)
    PROP_TEST_ACCESSORS(float, Global)
    PROP_TEST_ACCESSORS(float, Plain)
    PROP_TEST_ACCESSORS(std::int32_t, Count)
    PROP_TEST_ACCESSORS(std::int32_t, Flat)
    PROP_TEST_ACCESSORS(std::int32_t, Kind)
    PROP_TEST_ACCESSORS(std::uint32_t, Steps)
    PROP_TEST_ACCESSORS(bool, Lit)
    PROP_TEST_ACCESSORS(bool, Twice)
    PROP_TEST_ACCESSORS(System::TString, Label)
    PROP_TEST_ACCESSORS(System::TString, Colour)
    PROP_TEST_ACCESSORS(Math::Color, Tint)
    PROP_TEST_ACCESSORS(Math::Vec2, Place)
#undef PROP_TEST_ACCESSORS
};

CF_IMPLEMENT_CLASS(PropTestPiece, "PropTestPiece", 1)

void PropTestPiece::Describe(CF::ClassBuilder<PropTestPiece>& c)
{
    using P = PropTestPiece;
    // The edit mode a property must name to be shown for this piece; "Global" names another one.
    const System::TString editable("editable");
    // The result is both the name of the editor widget and, after the prefix, the key of its
    // caption. The caption widget adds "Label", so the property "Label" has the caption
    // "#props:LabelLabel".
    auto caption = [](const char* name) { return System::TString("#props:") + name; };
    // The "displayvalue" entry puts the value into the caption, as in "Vitesse ( 2.5 )"; Count has
    // none and shows "Nombre" alone.
    c.Property<CF::PRT_Float>("Speed", &P::GetSpeed, &P::SetSpeed)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f)
        .AddMeta<CF::MetaEditable>(editable, caption("Speed"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    c.Property<CF::PRT_Int>("Count", &P::GetCount, &P::SetCount)
        .AddMeta<CF::MetaMinMaxInt>(0, 10)
        .AddMeta<CF::MetaEditable>(editable, caption("Count"));
    // An unsigned property with a signed range, so that the slider is tried on both integer kinds.
    c.Property<CF::PRT_UInt>("Steps", &P::GetSteps, &P::SetSteps)
        .AddMeta<CF::MetaMinMaxInt>(0, 10)
        .AddMeta<CF::MetaEditable>(editable, caption("Steps"));
    // A range of one value has no width to divide by: the slider must show its start and write 3
    // from any position.
    c.Property<CF::PRT_Int>("Flat", &P::GetFlat, &P::SetFlat, 3)
        .AddMeta<CF::MetaMinMaxInt>(3, 3)
        .AddMeta<CF::MetaEditable>(editable, caption("Flat"));
    // Without a range no slider can be placed, so this gets an entry but no widget, and its row is
    // just the 0.01 gap.
    c.Property<CF::PRT_Float>("Loose", &P::GetLoose, &P::SetLoose)
        .AddMeta<CF::MetaEditable>(editable, caption("Loose"));
    c.Property<CF::PRT_Bool>("Lit", &P::GetLit, &P::SetLit)
        .AddMeta<CF::MetaEditable>(editable, caption("Lit"));
    c.Property<CF::PRT_String>("Label", &P::GetLabel, &P::SetLabel)
        .AddMeta<CF::MetaEditable>(editable, caption("Label"));
    // A string with an enumeration gets a combo box instead of an edit box, and stores the chosen
    // entry's name rather than its number.
    c.Property<CF::PRT_String>("Colour", &P::GetColour, &P::SetColour, System::TString("No color"))
        .AddMeta<CF::MetaEnumId>(Vorn::GameColorsEnumId)
        .AddMeta<CF::MetaEditable>(editable, caption("Colour"));
    c.Property<CF::PRT_Enum>("Kind", &P::GetKind, &P::SetKind)
        .AddMeta<CF::MetaEnumId>(PropTestKindsEnumId)
        .AddMeta<CF::MetaEditable>(editable, caption("Kind"));
    c.Property<CF::PRT_Color>("Tint", &P::GetTint, &P::SetTint, Math::Color(0.5f, 0.25f, 1.0f, 0.5f))
        .AddMeta<CF::MetaEditable>(editable, caption("Tint"));
    // Shown in the editor but left out in game mode, because "simpleproperty" is false.
    c.Property<CF::PRT_Float>("Expert", &P::GetExpert, &P::SetExpert)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f)
        .AddMeta<CF::MetaEditable>(editable, caption("Expert"))
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_Float>("Global", &P::GetGlobal, &P::SetGlobal)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f)
        .AddMeta<CF::MetaEditable>(System::TString("globalseditmode"), caption("Global"));
    // Two editable entries on one property give two check boxes, named after their captions and
    // not after the property.
    c.Property<CF::PRT_Bool>("Twice", &P::GetTwice, &P::SetTwice)
        .AddMeta<CF::MetaEditable>(editable, caption("TwiceA"))
        .AddMeta<CF::MetaEditable>(editable, caption("TwiceB"));
    c.Property<CF::PRT_Float>("Plain", &P::GetPlain, &P::SetPlain).AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    // Editable, but of a kind that has no editor; like Loose it costs a gap and makes no widget.
    c.Property<CF::PRT_Vec2>("Place", &P::GetPlace, &P::SetPlace)
        .AddMeta<CF::MetaEditable>(editable, caption("Place"));
}

} // namespace EditorTest

namespace
{

using EditorTest::PropTestKindsEnumId;
using EditorTest::PropTestPiece;

// Speed, Count and Lit are found under their plain key, while the colour caption and the
// enumeration entries are found with NAME added. "Steps" and "Large" have no line here, and the
// tests of untranslated text depend on that.
const char* const PropEditorTranslations = "Speed = Vitesse\n"
                                           "Count = Nombre\n"
                                           "Lit = Allume\n"
                                           "TintNAME = Teinte\n"
                                           "SmallNAME = Petit\n"
                                           "HugeNAME = Enorme\n"
                                           "No colorNAME = Sans couleur\n"
                                           "NoteMaskMeetsNothing = Ne touche rien\n"
                                           "NoteOutlineFacesIn = Lignes vers l'interieur\n";

// Template name and the class it has to make. Check boxes and colour buttons are both plain
// buttons, so their class does not tell them apart.
const char* const PropEditorTemplateClasses[][2] = {
    {"PropEditorSlider", "Slider"},     {"PropEditorCheckBox", "Button"},    {"PropEditorEditBox", "EditBox"},
    {"PropEditorComboBox", "ComboBox"}, {"PropEditorButtonColor", "Button"},
};

// Owns the surroundings an editor needs: class and enumeration registration, a locale, scripted
// dialogs, a window and a piece. Templates are left to each test, since one of them needs an
// incomplete set.
class PropEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The class is registered before the inheritance table is built, so that the table
        // includes it, and before the piece is made from it.
        PropTestPiece::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        Vorn::RegisterColorEnums();
        // The ids are not list positions once "Kind_Last" is left out: "Huge" keeps id 3 although
        // it is the third choice shown.
        System::EnumsManager::Inst().RegisterEnum("PropTestKinds", PropTestKindsEnumId, 4, "Small", 0,
                                                  "Large", 1, "Kind_Last", 2, "Huge", 3);
        // Written before the locale loads its "props" group, which reads this file.
        m_Rig.Data().Write("DATABASE/languages/English/props.ini", PropEditorTranslations);
        // Has to be asked before CreateInst, after which an instance exists in either case.
        // TearDown destroys the manager only if there was none before.
        m_OwnLocale = Localization::LocaleManager::Inst() == nullptr;
        Localization::LocaleManager& locales = Localization::LocaleManager::CreateInst();
        Localization::Locale* english = locales.Load("English");
        ASSERT_TRUE(english->LoadTranslationGroup("props"));
        locales.SetCurrentLocale(english);
        m_Locale = &locales;
        // Replaces the system's dialogs, so that no real one opens; the former ones are kept for
        // TearDown.
        m_PreviousDialogs = OSWin::SetDialogs(&m_Dialogs);

        m_Window = static_cast<UI::Widget*>(UI::Window::Inst());
        m_Window->SetName("PropTestWindow");
        m_Window->SetPosition(Math::Vec2(0.5f, 0.1f));
        // On the 640 x 480 screen this is 256 x 384 pixels, an aspect of 1.5. A check box of 0.025
        // x 0.01667 is therefore 6.4 pixels both ways.
        m_Window->SetSize(Math::Vec2(0.4f, 0.8f));
        m_Window->SetCreatedByCode(true);
        ASSERT_TRUE(UI::WidgetManager::Inst()->AddWidget(m_Window));
        m_Piece.reset(static_cast<PropTestPiece*>(PropTestPiece::Inst()));
    }

    void TearDown() override
    {
        // The editor goes first, while its window, its piece and the locale it was given still
        // exist.
        m_Editor.Clear();
        UI::WidgetManager::Inst()->RemoveWidget(m_Window, true);
        // The scripted dialogs are a member of this fixture, so they must not stay installed after
        // it.
        OSWin::SetDialogs(m_PreviousDialogs);
        if (m_OwnLocale)
            Localization::LocaleManager::DestroyInst();
    }

    // Writes the editors' templates, all but `left`; `foreign` is made a plain button.
    void WriteTemplates(const std::string& left = "", const std::string& foreign = "")
    {
        for (const auto& entry : PropEditorTemplateClasses)
        {
            // Both sides are compared as text, as `left` is a std::string. With "PropEditorSlider"
            // left out and "PropEditorComboBox" foreign, four files are written and the combo
            // box's parent is "Button".
            if (entry[0] != left)
                m_Rig.Data().Write(std::string("templates/propeditor/") + entry[0] + ".tpl",
                                   std::string("<Template parent=\"") +
                                       (entry[0] == foreign ? "Button" : entry[1]) + "\"/>");
        }
        // Loads the files just written, so it comes after the loop and before any Build that needs
        // the templates.
        CF::TemplateFactory::Inst().LoadTemplates("templates/propeditor/", false, false);
    }

    // Uses one band for all tests, from (0.05, 0.1) to (0.9, 0.7), which makes full-width editors
    // 0.85 wide. It adds to what an earlier build made.
    void Build(Vorn::Piece& piece, bool gameMode = false)
    {
        m_Editor.Build(nullptr, &piece, m_Window, Math::Vec2(0.05f, 0.1f), Math::Vec2(0.9f, 0.7f), gameMode,
                       m_Locale);
    }

    // Null both when there is no such child and when the child is not a T.
    template <typename T = UI::Widget> T* Find(const std::string& name) const
    {
        return dynamic_cast<T*>(m_Window->FindChild(name));
    }
    // Takes the caption key, not the property's name: "Twice" is reached as "TwiceA" or "TwiceB".
    template <typename T = UI::Widget> T& Editor(const char* property) const
    {
        T* widget = Find<T>(std::string("#props:") + property);
        EXPECT_NE(widget, nullptr) << property;
        return *widget;
    }
    std::string CaptionOf(const char* property) const
    {
        // Gives "(none)" for a missing caption, so that a failed comparison shows it as text.
        const UI::Widget* caption = Find(std::string("#props:") + property + "Label");
        return caption ? caption->GetText().c_str() : "(none)";
    }

    // What the widget raises when the user moves it.
    void MoveSlider(const char* property, float position)
    {
        auto& slider = Editor<UI::Slider>(property);
        // The position goes into the widget and into the message, so that both agree as they would
        // after a real move.
        slider.SetSliderPosition(position);
        Msg::Message message;
        message.SetFloatData(position);
        slider.RaiseEvent(UI::SliderChangeEvent, message);
    }
    // The pointer pressed and released over the widget, a step each.
    void Click(const UI::Widget& widget)
    {
        // The pointer's place alone selects the target here: the widget must have its final
        // rectangle, and nothing may lie over it.
        const UI::Rect pixels = widget.GetPixelRect();
        const Math::Vec2 centre = pixels.Min + pixels.Size * 0.5f;
        m_Rig.Input({Input::InputEvent::Move(static_cast<int>(centre.x), static_cast<int>(centre.y)),
                     Input::InputEvent::Button(0, true)});
        UI::WidgetManager::Inst()->Update(20.0f);
        m_Rig.Input({Input::InputEvent::Button(0, false)});
        UI::WidgetManager::Inst()->Update(20.0f);
    }
    // Opens the list with one click and takes the choice with a second. `id` is the enumeration's
    // value, not the place in the list.
    void Choose(const char* property, int id)
    {
        auto& combo = Editor<UI::ComboBox>(property);
        Click(combo);
        ASSERT_TRUE(combo.IsListOpen());
        Click(*combo.GetButtonByID(id));
    }

    EditorTest::EditorRig m_Rig;
    TestSupport::LogCapture m_Log;
    OSWin::ScriptedDialogs m_Dialogs;
    OSWin::IDialogs* m_PreviousDialogs = nullptr;
    Localization::LocaleManager* m_Locale = nullptr;
    bool m_OwnLocale = false;
    UI::Widget* m_Window = nullptr;
    // Declared before the editor and so destroyed after it, which keeps the piece alive as long as
    // the editor built on it.
    PieceTest::Owned<PropTestPiece> m_Piece;
    Vorn::PropEditor m_Editor;
};

TEST_F(PropEditorTest, RowsFollowTheirKindsDownTheBandAndPastIt)
{
    WriteTemplates();
    Build(*m_Piece);
    // Row height 0.05: sliders and edit boxes take 0.0475, combos 0.06 (the box counted twice), check boxes
    // 0.02667 (squared by the window's aspect, 1.5 on the 640 x 480 screen), colours 0.035; a property
    // without an editor 0.01.
    struct Row
    {
        const char* Name;
        System::ClassId Kind;
        float Y, Width, Height;
    };
    // A slider's advance is its caption (0.0125), its box (0.025) and the 0.01 gap.
    const float slider = 0.0375f + 0.01f, combo = 0.06f, check = 0.05f / 3 + 0.01f;
    float y = 0.1f;
    // Returns the top of the current row and moves on. A braced list is evaluated from left to
    // right, so the rows below must stay in the order the properties are described. Speed's row
    // starts at 0.1, Count's at 0.1475, and Lit's at 0.1 + 4 * 0.0475 + 0.01 = 0.3, the last 0.01
    // being Loose's gap.
    auto next = [&y](float advance)
    {
        const float row = y;
        y += advance;
        return row;
    };
    const Row rows[] = {
        {"#props:Speed", UI::Slider::StaticClassId, next(slider) + 0.0125f, 0.85f, 0.025f},
        {"#props:Count", UI::Slider::StaticClassId, next(slider) + 0.0125f, 0.85f, 0.025f},
        {"#props:Steps", UI::Slider::StaticClassId, next(slider) + 0.0125f, 0.85f, 0.025f},
        {"#props:Flat", UI::Slider::StaticClassId, next(slider + 0.01f) + 0.0125f, 0.85f, 0.025f},
        {"#props:Lit", UI::Button::StaticClassId, next(check), 0.025f, 0.05f / 3},
        {"#props:Label", UI::EditBox::StaticClassId, next(slider) + 0.0125f, 0.85f, 0.025f},
        {"#props:Colour", UI::ComboBox::StaticClassId, next(combo) + 0.0125f, 0.85f, 0.025f},
        {"#props:Kind", UI::ComboBox::StaticClassId, next(combo) + 0.0125f, 0.85f, 0.025f},
        {"#props:Tint", UI::Button::StaticClassId, next(0.035f) + 0.0125f, 0.85f, 0.025f},
        {"#props:Expert", UI::Slider::StaticClassId, next(slider) + 0.0125f, 0.85f, 0.025f},
        {"#props:TwiceA", UI::Button::StaticClassId, next(check), 0.025f, 0.05f / 3},
        {"#props:TwiceB", UI::Button::StaticClassId, next(check + 0.01f), 0.025f, 0.05f / 3},
        // The piece's own editable properties follow, down past the band's lower edge.
        {"#props:PieceSkin", UI::ComboBox::StaticClassId, next(combo) + 0.0125f, 0.85f, 0.025f},
        {"#props:CanTriggerSpecialCamera", UI::Button::StaticClassId, next(check), 0.025f, 0.05f / 3},
    };
    for (const Row& row : rows)
    {
        const UI::Widget* widget = Find(row.Name);
        ASSERT_NE(widget, nullptr) << row.Name;
        // Compares the exact class, where Find's cast would also accept a derived one.
        EXPECT_EQ(widget->GetClassId(), row.Kind) << row.Name;
        EXPECT_NEAR(widget->GetPosition().x, 0.05f, 1e-6f) << row.Name;
        EXPECT_NEAR(widget->GetPosition().y, row.Y, 1e-5f) << row.Name;
        EXPECT_NEAR(widget->GetSize().x, row.Width, 1e-5f) << row.Name;
        EXPECT_NEAR(widget->GetSize().y, row.Height, 1e-6f) << row.Name;
        EXPECT_TRUE(widget->GetCreatedByCode()) << row.Name;
        EXPECT_EQ(widget->GetParentPath(), "/PropTestWindow") << row.Name;
    }
    const UI::Widget* last = Find("#props:CanTriggerSpecialCamera");
    // The last check box starts at 0.7, where the band ends, and reaches about 0.717: rows are
    // neither squeezed nor dropped to fit.
    EXPECT_GT(last->GetPosition().y + last->GetSize().y, 0.7f);

    // A caption above each slider, edit box and combo box, a quarter row high; the check box is its own.
    const UI::Widget* caption = Find("#props:CountLabel");
    ASSERT_NE(caption, nullptr);
    // The caption takes the row's top, 0.1475 for Count, and the slider starts right below it at
    // 0.16.
    EXPECT_EQ(caption->GetPosition(), Math::Vec2(0.05f, rows[1].Y - 0.0125f));
    EXPECT_NEAR(caption->GetSize().y, 0.0125f, 1e-6f);
    EXPECT_EQ(Find("#props:LitLabel"), nullptr);
    EXPECT_EQ(Find("#props:TintLabel"), nullptr);
    EXPECT_EQ(Find("#props:LabelLabel")->GetTextColor(), Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Find("#props:LabelLabel")->GetTextScale(), Math::Vec2(0.3f, 0.3f));

    // The check box's second rectangle reaches the window's right edge; it toggles.
    auto& lit = Editor<UI::Button>("Lit");
    EXPECT_EQ(lit.GetSecondRectPosition(), lit.GetPosition());
    // Measured from the box's left edge: 1 - 0.05 = 0.95.
    EXPECT_NEAR(lit.GetSecondRectSize().x, 0.95f, 1e-6f);
    EXPECT_EQ(lit.GetToggleSwitch(), 1);

    // Entries: one per matching editable meta, those without an editor too ("Loose" has no range, "Place"
    // no editor kind); "Plain" is not editable and "Global" belongs to another edit mode.
    int withoutEditor = 0;
    for (const auto& [handle, entry] : m_Editor.GetEntries())
        withoutEditor += entry.Editor ? 0 : 1;
    EXPECT_EQ(withoutEditor, 2);
    EXPECT_EQ(Find("#props:Loose"), nullptr);
    EXPECT_EQ(Find("#props:Place"), nullptr);
    EXPECT_EQ(Find("#props:Plain"), nullptr);
    EXPECT_EQ(Find("#props:Global"), nullptr);

    // Clear takes every widget out; a second build without Clear adds a second set.
    const size_t made = m_Editor.GetWidgets().size();
    Build(*m_Piece);
    EXPECT_EQ(m_Editor.GetWidgets().size(), 2 * made);
    m_Editor.Clear();
    EXPECT_TRUE(m_Window->GetChildren().empty());
    EXPECT_TRUE(m_Editor.GetEntries().empty());
}

// A designer is told, above the rows, of a collision mask that meets nothing and of an outline whose lines
// face into the piece, as the level load's log tells of them.
TEST_F(PropEditorTest, ANoteAboveTheRowsSaysWhatTheCollisionSetUpMakesOfThePiece)
{
    WriteTemplates();
    // Each pair of indices is one line between two corners of the square set up below: 0 3, 3 2, 2
    // 1, 1 0 runs clockwise with y pointing up.
    const std::vector<int> clockwise = {0, 3, 3, 2, 2, 1, 1, 0}, counterClockwise = {0, 1, 1, 2, 2, 3, 3, 0};
    struct Case
    {
        const char* Name;
        bool Static;
        std::vector<int> Lines;
        std::int32_t Mask;
        const char* Note; // null: none
    };
    // Masks with a bit in the upper 16 get no note, while 0 and 0x0000FFFF, which have none there,
    // do. With both faults the mask's line comes first. Index 7 lies past the four points, and
    // such an outline is not judged at all.
    const Case cases[] = {
        {"static, clockwise, a category", true, clockwise, 0x00010001, nullptr},
        {"static, counter-clockwise", true, counterClockwise, 0x00010001, "Lignes vers l'interieur"},
        {"static, clockwise, mask 0", true, clockwise, 0, "Ne touche rien"},
        {"static, both", true, counterClockwise, 0, "Ne touche rien\nLignes vers l'interieur"},
        {"static, a line past the points", true, {0, 1, 1, 7}, 0x00010001, nullptr},
        {"dynamic, a group but no category", false, {}, 0x0000FFFF, "Ne touche rien"},
        {"dynamic, a category", false, {}, 0x00020000, nullptr},
    };
    for (const Case& c : cases)
    {
        // Made anew for every case, so that no mask or outline carries over. A dynamic body gets
        // no outline and can earn the mask's note only.
        PieceTest::Owned<Vorn::RigidBody> body(
            static_cast<Vorn::RigidBody*>(c.Static ? Vorn::StaticBody::Inst() : Vorn::DynamicBody::Inst()));
        if (c.Static)
        {
            CF::ArrayOfVec2s points(Math::Vec2(0.0f, 0.0f));
            for (const Math::Vec2& point :
                 {Math::Vec2(0, 0), Math::Vec2(4, 0), Math::Vec2(4, 4), Math::Vec2(0, 4)})
                points.Append(point);
            CF::ArrayOfInts lines(-1);
            for (int index : c.Lines)
                lines.Append(index);
            auto& outlined = static_cast<Vorn::StaticBody&>(*body);
            outlined.SetPoints(points);
            outlined.SetLines(lines);
        }
        body->SetCollisionMask(c.Mask);
        Build(*body);
        const UI::Widget* note = Find(Vorn::PropEditor::DesignNoteName);
        if (!c.Note)
        {
            EXPECT_EQ(note, nullptr) << c.Name;
        }
        else if (note == nullptr)
        {
            // Recorded without leaving the test, so that the editor is still cleared and the
            // remaining cases run.
            ADD_FAILURE() << c.Name << ": no note";
        }
        else
        {
            EXPECT_EQ(note->GetText(), c.Note) << c.Name;
            EXPECT_EQ(note->GetPosition(), Math::Vec2(0.05f, 0.1f)) << c.Name;
            // The rows start below it.
            for (const UI::Widget* widget : m_Editor.GetWidgets())
            {
                const float top = widget == note ? 1.0f : widget->GetPosition().y;
                EXPECT_GE(top, note->GetPosition().y + note->GetSize().y) << c.Name;
            }
        }
        // Done before the body goes out of scope, as the editor was built on it; it also keeps
        // this case's note from being found in the next one.
        m_Editor.Clear();
    }

    // A piece that takes no part in the physics has none.
    Build(*m_Piece);
    EXPECT_EQ(Find(Vorn::PropEditor::DesignNoteName), nullptr);
}

TEST_F(PropEditorTest, SlidersWriteTheNearestStepOrTheValueWithinTheirRange)
{
    WriteTemplates();
    Build(*m_Piece);
    struct Case
    {
        const char* Property;
        float Position;
        float Expected;
    };
    // Integers go to the nearest step: 0.54 of 0 to 10 is 5.4 and gives 5, while 0.55 is 5.5 and
    // gives 6. The float keeps 5.5. Flat computes 3 + 0.7 * 0 = 3.
    const Case cases[] = {
        {"Count", 0.54f, 5.0f}, {"Count", 0.55f, 6.0f}, {"Count", 1.0f, 10.0f}, {"Steps", 0.54f, 5.0f},
        {"Steps", 0.55f, 6.0f}, {"Speed", 0.55f, 5.5f}, {"Speed", 0.0f, 0.0f},  {"Flat", 0.7f, 3.0f},
    };
    for (const Case& c : cases)
    {
        MoveSlider(c.Property, c.Position);
        System::TString text;
        // Reading the text form lets one check serve the float, signed and unsigned properties.
        ASSERT_TRUE(m_Piece->GetProperty(c.Property, &text));
        EXPECT_FLOAT_EQ(static_cast<float>(std::atof(text.c_str())), c.Expected)
            << c.Property << " at " << c.Position;
    }
    // The fields themselves hold what the last case for each one wrote.
    EXPECT_EQ(m_Piece->Count, 10);
    EXPECT_EQ(m_Piece->Steps, 6u);
}

TEST_F(PropEditorTest, ShownValuesAreClampedAndNeverWrittenBack)
{
    WriteTemplates();
    struct Case
    {
        float Speed;
        std::int32_t Count;
        float SpeedAt, CountAt;
    };
    // Over the range 0 to 10, 15 would be 1.5 and shows as 1, -3 shows as 0, and 2.5 shows as
    // 0.25.
    const Case cases[] = {
        {15.0f, 7, 1.0f, 0.7f},
        {-5.0f, -3, 0.0f, 0.0f},
        {2.5f, 12, 0.25f, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Set on the fields directly, since a slider could not produce values outside its range.
        m_Piece->Speed = c.Speed;
        m_Piece->Count = c.Count;
        Build(*m_Piece);
        EXPECT_FLOAT_EQ(Editor<UI::Slider>("Speed").GetSliderPosition(), c.SpeedAt) << c.Speed;
        EXPECT_FLOAT_EQ(Editor<UI::Slider>("Count").GetSliderPosition(), c.CountAt) << c.Count;
        // A range of one value shows the start.
        EXPECT_FLOAT_EQ(Editor<UI::Slider>("Flat").GetSliderPosition(), 0.0f);
        m_Editor.Refresh();
        // Had a clamped position been written back, the Speed of 15 would read 10 here.
        EXPECT_EQ(m_Piece->Speed, c.Speed) << "building and refreshing write nothing";
        EXPECT_EQ(m_Piece->Count, c.Count);
        EXPECT_EQ(m_Piece->Flat, 3);
        m_Editor.Clear();
    }
}

TEST_F(PropEditorTest, HiddenPropertiesFollowTheTriplesIgnoringCase)
{
    WriteTemplates();
    // Name, condition property, condition value.
    const char* const hides[] = {
        "speed",  "TRUE",
        "", // always
        "Count",  "lit",
        "FALSE", // Lit is false
        "Steps",  "NoSuchProperty",
        "", // a missing property reads as empty
        "Flat",   "NoSuchProperty",
        "x", // so it does not equal "x"
        "Label",  "Lit",
        "true",           // Lit is not true
        "Expert", "true", // a trailing pair counts for nothing
    };
    // Seventeen strings: five whole triples and the two left over, which is why Expert still
    // shows. Names and values match in any case, so "speed" hides Speed and "FALSE" equals Lit's
    // value.
    CF::ArrayOfStrings strings;
    for (const char* text : hides)
        strings.Append(text);
    // Set before the build, which is where the hidden rows are left out.
    m_Piece->SetPropsHide(strings);
    Build(*m_Piece);
    const struct
    {
        const char* Name;
        bool Shown;
    } expected[] = {{"Speed", false}, {"Count", false}, {"Steps", false},
                    {"Flat", true},   {"Label", true},  {"Expert", true}};
    for (const auto& row : expected)
        EXPECT_EQ(Find(std::string("#props:") + row.Name) != nullptr, row.Shown) << row.Name;
}

TEST_F(PropEditorTest, GameModeAndTheClassesEditModeChooseTheProperties)
{
    WriteTemplates();
    Build(*m_Piece, true);
    EXPECT_EQ(Find("#props:Expert"), nullptr) << "not simple";
    EXPECT_NE(Find("#props:Speed"), nullptr);
    // Without this the first build's widgets would stay in the window and could be found among
    // those of the level's settings.
    m_Editor.Clear();

    // The level's settings show the properties of their edit mode alone, not the piece's "editable" ones.
    PieceTest::Owned<Vorn::LevelProperties> level(
        static_cast<Vorn::LevelProperties*>(Vorn::LevelProperties::Inst()));
    Build(*level);
    EXPECT_NE(Find("#props:GRAVITYANGLENAME"), nullptr);
    EXPECT_EQ(Find("#props:PieceSkin"), nullptr);
}

TEST_F(PropEditorTest, CaptionsAreTranslatedAndShowTheValueAfterEachEdit)
{
    WriteTemplates();
    m_Piece->Speed = 2.5f;
    Build(*m_Piece);
    EXPECT_EQ(CaptionOf("Speed"), "Vitesse ( 2.5 )");
    EXPECT_EQ(CaptionOf("Count"), "Nombre");
    // "Steps" has no line in the translation file. Captions keep the lookup's placeholder, whereas
    // enumeration choices fall back to the entry's name.
    EXPECT_EQ(CaptionOf("Steps"), "UNK STR") << "a caption shows whatever the lookup gives";
    EXPECT_EQ(Editor("Lit").GetText(), "Allume") << "the check box carries its caption";
    EXPECT_EQ(Editor("Tint").GetText(), "Teinte");

    MoveSlider("Speed", 0.55f);
    EXPECT_EQ(CaptionOf("Speed"), "Vitesse ( 5.5 )");
    // Changed behind the editor's back: Refresh moves the slider to 1 / 10 = 0.1, but the
    // caption's value is rewritten only by an edit.
    m_Piece->Speed = 1.0f;
    m_Editor.Refresh();
    EXPECT_EQ(CaptionOf("Speed"), "Vitesse ( 5.5 )") << "a refresh leaves the captions";
    EXPECT_FLOAT_EQ(Editor<UI::Slider>("Speed").GetSliderPosition(), 0.1f);
}

TEST_F(PropEditorTest, EnumerationChoicesAreTranslatedColouredOrLeftOut)
{
    WriteTemplates();
    // Both values are set before the build, so the boxes' first text comes from the build and not
    // from a choice.
    m_Piece->Kind = 3;
    m_Piece->Colour = "Red";
    Build(*m_Piece);

    // "_Last" entries are left out; an untranslated entry shows its name.
    auto& kind = Editor<UI::ComboBox>("Kind");
    std::vector<std::string> texts;
    for (const UI::Button* choice : kind.GetChoices())
        texts.push_back(choice->GetText().c_str());
    // "Large" has no translation and shows as it is.
    EXPECT_EQ(texts, (std::vector<std::string>{"Petit", "Large", "Enorme"}));
    EXPECT_EQ(kind.GetButtonByID(2), nullptr);
    EXPECT_EQ(kind.GetText(), "Enorme");

    // The game colours but the first show as bars of their colour.
    auto& colour = Editor<UI::ComboBox>("Colour");
    ASSERT_EQ(colour.GetChoices().size(), 6u);
    EXPECT_EQ(colour.GetButtonByID(0)->GetText(), "Sans couleur");
    // Starts at 1 because entry 0, "No color", is shown as text. For the bars the text says
    // nothing, and the colour alone tells them apart.
    for (int index = 1; index < 6; ++index)
    {
        const UI::Button* bar = colour.GetButtonByID(index);
        const Math::Vec4& expected = Vorn::GameColorTable[index];
        const Math::Color shade(expected.x, expected.y, expected.z, expected.w);
        EXPECT_EQ(bar->GetText(), "############") << index;
        EXPECT_EQ(bar->GetTextColor(), shade) << index;
        EXPECT_EQ(bar->GetTextColor2(), shade) << index;
    }
    // The box takes over the bar and the colour of the choice that matches the stored "Red".
    EXPECT_EQ(colour.GetText(), "############");
    EXPECT_EQ(colour.GetTextColor(), Math::Color(1.0f, 27.0f / 255.0f, 44.0f / 255.0f, 1.0f));

    // The box shows the stored text, "Default" for "NULL", in the edit box as in the combo box.
    struct Case
    {
        const char* Value;
        const char* Combo;
        const char* Edit;
    };
    const Case cases[] = {{"No color", "No color", "No color"}, {"NULL", "Default", "Default"}};
    for (const Case& c : cases)
    {
        m_Piece->Colour = c.Value;
        m_Piece->Label = c.Value;
        // Updates the existing widgets, so the references taken above stay valid. The box then
        // shows the stored "No color" and not the translation "Sans couleur" that its choice
        // carries.
        m_Editor.Refresh();
        EXPECT_EQ(colour.GetText(), c.Combo) << c.Value;
        EXPECT_EQ(Editor("Label").GetText(), c.Edit) << c.Value;
    }
    // An enumeration value without a choice leaves the text.
    m_Piece->Kind = 2;
    m_Editor.Refresh();
    EXPECT_EQ(kind.GetText(), "Enorme");
}

TEST_F(PropEditorTest, EditsGoStraightIntoThePiece)
{
    WriteTemplates();
    Build(*m_Piece);
    // Writes the id 3, though "Huge" is third in the list. The string property below receives the
    // entry's name instead.
    Choose("Kind", 3);
    EXPECT_EQ(m_Piece->Kind, 3);
    Choose("Colour", 4);
    EXPECT_EQ(m_Piece->Colour, "Yellow");
    Click(Editor("Lit"));
    EXPECT_TRUE(m_Piece->Lit);
    Click(Editor("Lit"));
    EXPECT_FALSE(m_Piece->Lit);

    // Typing into the edit box writes its text through the property's text form.
    Click(Editor("Label"));
    for (char typed : std::string("Gate"))
        UI::WidgetManager::Inst()->ProcessCharacterInput(static_cast<unsigned>(typed), true);
    // Nothing confirms the input or moves the focus away, so the text must reach the piece while
    // it is being typed.
    EXPECT_EQ(m_Piece->Label, "Gate");

    // A combo event with nothing selected changes nothing.
    m_Editor.Clear();
    m_Piece->Kind = 1;
    Build(*m_Piece);
    Msg::Message message;
    Editor<UI::ComboBox>("Kind").RaiseEvent(UI::ComboChangeEvent, message);
    EXPECT_EQ(m_Piece->Kind, 1);
}

TEST_F(PropEditorTest, TheColourDialogStartsAtTheColourAndAnEditIsOpaque)
{
    WriteTemplates();
    Build(*m_Piece);
    // The answers are used in the order queued: the first click is cancelled, the second gets the
    // colour.
    m_Dialogs.QueueColorCancel();
    m_Dialogs.QueueColor(RGB(255, 0, 51));
    Click(Editor("Tint"));
    EXPECT_EQ(m_Piece->Tint, Math::Color(0.5f, 0.25f, 1.0f, 0.5f)) << "cancelled";
    Click(Editor("Tint"));
    // 51 / 255 = 0.2. The dialog's colour has no alpha, so the former 0.5 becomes 1.
    EXPECT_EQ(m_Piece->Tint, Math::Color(1.0f, 0.0f, 0.2f, 1.0f));
    ASSERT_EQ(m_Dialogs.Calls().size(), 2u);
    // The first, cancelled call, when the tint was still the original one.
    const CHOOSECOLORA& asked = m_Dialogs.Calls()[0].Color;
    EXPECT_EQ(asked.Flags, 0x103u);
    EXPECT_EQ(asked.hwndOwner, nullptr);
    // Components are cut off, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75
    // gives 63.
    EXPECT_EQ(asked.rgbResult, RGB(127, 63, 255));
    for (COLORREF custom : asked.CustColors)
        EXPECT_EQ(custom, 0u);
}

TEST_F(PropEditorTest, AMissingOrForeignTemplateSkipsItsWidgetsWithAnErrorEach)
{
    WriteTemplates("PropEditorSlider", "PropEditorComboBox");
    // Loading the templates comes before this, so the counts below cover the build alone.
    m_Log.Clear();
    Build(*m_Piece);
    // Five sliders and three combos (the piece's skin among them).
    EXPECT_EQ(m_Log.Count("ERROR> Widget template 'PropEditorSlider' cannot be made"), 5);
    // The made widget's class is checked, so a button is never used as a combo box. Colour, Kind
    // and PieceSkin each report it.
    EXPECT_EQ(m_Log.Count("ERROR> Widget template 'PropEditorComboBox' makes a 'Button', not a 'ComboBox'"),
              3);
    EXPECT_EQ(Find("#props:Speed"), nullptr);
    // The caption is skipped together with its editor, so no label stands over an empty row.
    EXPECT_EQ(Find("#props:SpeedLabel"), nullptr);
    EXPECT_EQ(Find("#props:Kind"), nullptr);
    // The rows left take no height for the skipped ones: the check box comes first, at the band's top plus
    // the four skipped sliders' and the rangeless float's gaps.
    const UI::Widget* lit = Find("#props:Lit");
    ASSERT_NE(lit, nullptr);
    // Gives 0.15, where the same check box lies at 0.3 when all templates exist.
    EXPECT_NEAR(lit->GetPosition().y, 0.1f + 5 * 0.01f, 1e-6f);
}

} // namespace
