// Layouts, paths, templates and the tree's ownership.
#include "CF/MetaData.h"
#include "CF/TemplateFactory.h"
#include "Font/Font3D.h"
#include "UI/Button.h"
#include "UI/Pointer.h"
#include "UI/Slider.h"
#include "UI/Window.h"
#include "UI/Window3D.h"
#include "support/UIRig.h"

#include <gtest/gtest.h>

namespace
{

// Checks how layout files become a tree of widgets: placement by path, templates and clones, error
// messages, and who destroys what. The rig is made afresh for each test; a test writes layout or
// template text into it, loads it through the widget manager or the template factory, and then
// looks at the tree and the log. Several tests start from the menu below, a window holding a
// button and a box with a slider, so its names and fractions are the numbers they expect. Widgets
// taken out of the tree, or never added, are destroyed by the test itself.
const char* const kMenu = "<Layout>"
                          "<Class classname=\"Window\">"
                          "<Name> Menu </Name><Position> (0.25,0.25) </Position><Size> (0.5,0.5) </Size>"
                          "<Color> (0,0,1,1) </Color>"
                          "<Children>"
                          "<_0 classname=\"Button\"><Name> Play </Name><Text> Play </Text>"
                          "<Position> (0.1,0.2) </Position><Size> (0.4,0.25) </Size></_0>"
                          "<_1 classname=\"Widget\"><Name> Box </Name>"
                          "<Children><_0 classname=\"Slider\"><Name> Volume </Name></_0></Children></_1>"
                          "</Children>"
                          "</Class>"
                          "</Layout>";

class LayoutTest : public testing::Test
{
protected:
    // A fatal assertion here keeps the test body from running on a rig that did not start.
    void SetUp() override { ASSERT_TRUE(m_Rig.IsReady()); }

    UITest::UIRig m_Rig;
};

// Finds widgets by path and follows one button's placement from fractions to screen and pixels. A
// trailing slash makes no difference to a path, and both an empty path and a lone slash give the
// root, while an unknown name gives null.
TEST_F(LayoutTest, ALayoutLoadsIntoTheTreeWithItsPaths)
{
    UI::Widget* menu = m_Rig.LoadLayout("data/uimenu/Menu.layout", kMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(dynamic_cast<UI::Window*>(menu), nullptr);
    EXPECT_EQ(m_Rig.UI().FindWidget("/Menu"), menu);
    EXPECT_EQ(m_Rig.UI().FindWidget("Menu/"), menu);
    UI::Widget* play = m_Rig.UI().FindWidget("/Menu/Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetPath(), "/Menu/Play");
    EXPECT_EQ(play->GetParentPath(), "/Menu");
    EXPECT_EQ(play->GetParent(), menu);
    EXPECT_EQ(m_Rig.UI().FindWidget("/Menu/Box/Volume")->GetParentPath(), "/Menu/Box");
    EXPECT_EQ(m_Rig.UI().FindWidget("/Menu/Nothing"), nullptr);
    EXPECT_EQ(m_Rig.UI().FindWidget(""), m_Rig.UI().GetRoot());
    EXPECT_EQ(m_Rig.UI().FindWidget("/"), m_Rig.UI().GetRoot());

    // Positions and sizes are fractions of the parent.
    const UI::Rect screen = play->GetScreenRect();
    // Play starts a tenth of the way into a window that is half the screen wide: 0.25 + 0.1 * 0.5
    // = 0.30. Down the screen it is 0.25 + 0.2 * 0.5 = 0.35.
    EXPECT_FLOAT_EQ(screen.Min.x, 0.25f + 0.1f * 0.5f);
    EXPECT_FLOAT_EQ(screen.Min.y, 0.25f + 0.2f * 0.5f);
    EXPECT_FLOAT_EQ(screen.Size.x, 0.2f);
    // The height is 0.25 of the window's 0.5, so 0.125 of the screen, which is 96 of 768 pixels.
    EXPECT_FLOAT_EQ(play->GetPixelRect().Size.y, 0.125f * 768.0f);
    // Play covers 0.30 to 0.50 across and 0.35 to 0.475 down, so the two points lie just inside
    // and just outside its left edge.
    EXPECT_TRUE(play->HitTest(Math::Vec2(0.31f, 0.36f)));
    EXPECT_FALSE(play->HitTest(Math::Vec2(0.29f, 0.36f)));

    // The screen position moves a widget from its parent's corner; placement is worked out again.
    play->SetScreenPosition(Math::Vec2(0.05f, 0.0f));
    // The offset is added to the place the fractions give and does not replace it: 0.30 + 0.05 =
    // 0.35.
    EXPECT_FLOAT_EQ(play->GetScreenRect().Min.x, 0.35f);
    menu->SetPosition(Math::Vec2(0.0f, 0.25f));
    // Moving the parent moves the child with it, and the child's own offset stays: 0 + 0.1 * 0.5 +
    // 0.05 = 0.1.
    EXPECT_FLOAT_EQ(play->GetScreenRect().Min.x, 0.1f);
}

// A top-level widget goes under the widget its ParentPath names. When nothing is at that path the
// widget is not dropped: it is put under the root and a warning is logged.
TEST_F(LayoutTest, ALayoutGoesUnderTheWidgetItsParentPathNames)
{
    m_Rig.LoadLayout("a.layout", kMenu);
    UI::Widget* extra =
        m_Rig.LoadLayout("b.layout", "<Layout><Class classname=\"Button\"><Name> Extra </Name>"
                                     "<ParentPath> /Menu/Box </ParentPath></Class>"
                                     "<Class classname=\"Button\"><Name> Lost </Name>"
                                     "<ParentPath> /Nowhere </ParentPath></Class></Layout>");
    // The layout holds two top-level widgets, and the loader hands back the first of them.
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(m_Rig.UI().FindWidget("/Menu/Box/Extra"), extra);
    EXPECT_NE(m_Rig.UI().FindWidget("/Lost"), nullptr);
    EXPECT_TRUE(
        m_Rig.Log().Contains("WARNING> Layout 'b.layout': widget 'Lost' goes under the root, as no widget is "
                             "at '/Nowhere'\n"));
}

// Mixes objects of a class that is no widget, both named directly and made through a template,
// with real widgets. The odd ones must go, at the top level as well as among children, without
// taking their neighbours with them.
TEST_F(LayoutTest, ObjectsThatAreNoWidgetsAreDestroyedWithAnError)
{
    // The class has to be registered before the template and the layout can make objects of it by
    // name.
    Font::Font3D::RegClass();
    m_Rig.Write("templates/Label3D.tpl", "<Template parent=\"Font3D\"><Text> label </Text></Template>");
    CF::TemplateFactory::Inst().LoadTemplates("templates/", false, false);
    UI::Widget* root = m_Rig.LoadLayout(
        "odd.layout", "<Layout><Class classname=\"Font3D\"><Text> 3D </Text></Class>"
                      "<Class classname=\"Window\"><Name> Holder </Name><Children>"
                      "<_0 classname=\"Font3D\"/><_1 classname=\"Button\"><Name> Kept </Name></_1>"
                      "<_2 classname=\"Label3D\"/></Children></Class>"
                      "<Class classname=\"Label3D\"/></Layout>");
    EXPECT_TRUE(m_Rig.Log().Contains(
        "ERROR> Layout 'odd.layout': an object of class 'Font3D' is no widget and is left out\n"));
    // These two are the children _0 and _2 of Holder. They are refused by the child array, with a
    // message of its own, and the two objects at the top level are refused by the layout loader.
    EXPECT_EQ(m_Rig.Log().Count("ERROR> An array element cannot hold an object of class Font3D\n"), 2);
    EXPECT_EQ(m_Rig.Log().Count("ERROR> Layout 'odd.layout': an object of class 'Font3D' is no widget"), 2)
        << "a template of another class is no widget either";
    ASSERT_NE(root, nullptr);
    // The first object in the file was left out, so the widget handed back is the first one that
    // was kept.
    EXPECT_EQ(root->GetName(), "Holder");
    ASSERT_EQ(root->GetChildren().size(), 1u);
    EXPECT_EQ(root->GetChildren()[0]->GetName(), "Kept");
    EXPECT_EQ(m_Rig.UI().GetRoot()->GetChildren().size(), 1u);
}

// Each row is a layout that yields no widget: cut off in the middle, empty, without any class, or
// of an unknown class. Loading must return false, log the reason and leave the tree as it was.
TEST_F(LayoutTest, BrokenAndMissingLayoutsFailSoftly)
{
    const struct
    {
        const char* text;
        const char* logged;
    } rows[] = {
        {"<Layout><Class classname=\"Window\"><Name> Cut", "ERROR> XML file 'cut.layout' does not parse"},
        {"", "ERROR> Layout 'cut.layout' holds no widget\n"},
        {"<Layout/>", "ERROR> Layout 'cut.layout' holds no widget\n"},
        {"<Layout><Class classname=\"NoSuchClass\"/></Layout>",
         "ERROR> Layout 'cut.layout' holds no widget\n"},
    };
    for (const auto& row : rows)
    {
        // Clearing the log for each row makes sure that the message found below comes from this
        // row.
        m_Rig.Log().Clear();
        m_Rig.Write("cut.layout", row.text);
        // The pointer starts as a value that is not null and must not be followed, so the check
        // for null below proves that a failed load writes to it.
        UI::Widget* root = reinterpret_cast<UI::Widget*>(1);
        EXPECT_FALSE(m_Rig.UI().LoadXml("cut.layout", &root)) << row.text;
        EXPECT_EQ(root, nullptr);
        EXPECT_TRUE(m_Rig.Log().Contains(row.logged)) << m_Rig.Log().Text().c_str();
    }
    // The result pointer is optional: null may be passed when the caller does not want the widget.
    EXPECT_FALSE(m_Rig.UI().LoadXml("missing.layout", nullptr));
    EXPECT_TRUE(m_Rig.Log().Contains("ERROR> Layout 'missing.layout' not found\n"));
    // Checked after all the rows, so nothing half-built by any of the failed loads may have stayed
    // under the root.
    EXPECT_TRUE(m_Rig.UI().GetRoot()->GetChildren().empty());
}

// Takes a widget made from a template and a clone of a widget in the tree through the same steps:
// name it, add it, find its children by path, remove it.
TEST_F(LayoutTest, TemplatesMakeWidgetsAndClonesKeepTheirTemplatesParent)
{
    m_Rig.LoadLayout("menu.layout", kMenu);
    m_Rig.Write("templates/ui/LELayerButton.tpl",
                "<Template parent=\"Button\"><Size> (0.1,0.05) </Size><ToggleSwitch> 1 </ToggleSwitch>"
                "<Children><_0 classname=\"Widget\"><Name> Mark </Name></_0></Children></Template>");
    // The template lies one directory further down, in templates/ui, and is found from here all
    // the same.
    CF::TemplateFactory::Inst().LoadTemplates("templates/", false, false);
    auto* button = dynamic_cast<UI::Button*>(CF::TemplateFactory::Inst().Create("LELayerButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetToggleSwitch(), 1);
    EXPECT_EQ(button->GetSize(), Math::Vec2(0.1f, 0.05f));
    button->SetName("Layer_Gizmo");
    // AddWidget takes no parent, so the path set here decides where the widget goes.
    button->SetParentPath("/Menu");
    ASSERT_TRUE(m_Rig.UI().AddWidget(button));
    EXPECT_EQ(m_Rig.UI().FindWidget("/Menu/Layer_Gizmo/Mark")->GetParent(), button);

    // A clone of a widget of the tree has its own children and goes next to it.
    UI::Widget* play = m_Rig.UI().FindWidget("/Menu/Box");
    // The box is cloned with its slider. The clone is outside the tree and has no parent, but it
    // still carries the path /Menu, which is why it can be added below without setting one.
    auto* copy = dynamic_cast<UI::Widget*>(CF::CloneObject(*play));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    // The new name keeps the paths of the copy and of the original apart, so that each can be
    // looked up.
    copy->SetName("Box2");
    ASSERT_TRUE(m_Rig.UI().AddWidget(copy));
    UI::Widget* volume = m_Rig.UI().FindWidget("/Menu/Box2/Volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_NE(volume, m_Rig.UI().FindWidget("/Menu/Box/Volume"));

    // Added widgets stay their makers': taken out without being destroyed, they can come back.
    m_Rig.UI().RemoveWidget(copy, false);
    EXPECT_EQ(m_Rig.UI().FindWidget("/Menu/Box2"), nullptr);
    EXPECT_FALSE(m_Rig.UI().IsInTree(copy));
    ASSERT_TRUE(m_Rig.UI().AddWidget(copy));
    // The slider came back together with the clone, so removing a widget without destroying it
    // keeps its children attached.
    EXPECT_TRUE(m_Rig.UI().IsInTree(volume));
    m_Rig.UI().RemoveWidget(copy, true);
    m_Rig.UI().RemoveWidget(button, true);
    // What remains is what the layout made, Play and Box. The clone and the template's button are
    // gone.
    EXPECT_EQ(m_Rig.UI().FindWidget("/Menu")->GetChildren().size(), 2u);
}

// A template can name any registered class, so the maker has to compare what came out with the
// kind that was asked for. A mismatch gives null and one error, and so does a template that does
// not exist.
TEST_F(LayoutTest, AWidgetFromATemplateIsOfItsKindOrSkippedWithOneError)
{
    // Registers a class that is no widget, so that MadeHelp can be made and is refused for its
    // kind, not for being unknown.
    CF::MetaHelp::RegClass();
    m_Rig.Write("templates/made/MadeSlider.tpl",
                "<Template parent=\"Slider\"><SliderPosition> 0.5 </SliderPosition></Template>");
    m_Rig.Write("templates/made/MadeButton.tpl", "<Template parent=\"Button\"></Template>");
    m_Rig.Write("templates/made/MadeHelp.tpl", "<Template parent=\"MetaHelp\"></Template>");
    CF::TemplateFactory::Inst().LoadTemplates("templates/made/", false, false);

    struct Case
    {
        const char* Template;
        // The kind asked for. A class derived from it is accepted too: MadeSlider passes as a
        // Widget in the second row.
        System::ClassId Kind;
        const char* Error; // null: made
    };
    const Case cases[] = {
        {"MadeSlider", UI::Slider::StaticClassId, nullptr},
        {"MadeSlider", UI::Widget::StaticClassId, nullptr},
        {"MadeButton", UI::Slider::StaticClassId,
         "ERROR> Widget template 'MadeButton' makes a 'Button', not a 'Slider': the widget is skipped\n"},
        {"MadeHelp", UI::Widget::StaticClassId,
         "ERROR> Widget template 'MadeHelp' makes a 'MetaHelp', not a 'Widget': the widget is skipped\n"},
        {"NoSuchButton", UI::Widget::StaticClassId,
         "ERROR> Widget template 'NoSuchButton' cannot be made: the widget is skipped\n"},
    };
    for (const Case& c : cases)
    {
        m_Rig.Log().Clear();
        UI::Widget* widget = UI::Widget::CreateFromTemplate(c.Template, c.Kind);
        // Exactly one of the two holds in each row: a widget comes back, or an error is expected.
        EXPECT_EQ(widget == nullptr, c.Error != nullptr) << c.Template;
        if (widget)
        {
            // The object keeps its real class even when only a Widget was asked for.
            EXPECT_EQ(widget->GetClassId(), UI::Slider::StaticClassId);
            // It was never added to the tree, so the test has to destroy it.
            widget->Destruct(true);
        }
        // Counting every error, not only the expected one, shows that a refused widget is reported
        // once and a made one not at all.
        EXPECT_EQ(m_Rig.Log().Count("ERROR>"), c.Error ? 1 : 0) << c.Template;
        if (c.Error)
        {
            EXPECT_TRUE(m_Rig.Log().Contains(c.Error)) << m_Rig.Log().Text().c_str();
        }
    }
    // The typed call hands back the kind it asked for.
    UI::Slider* slider = UI::Widget::CreateFromTemplate<UI::Slider>("MadeSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetSliderPosition(), 0.5f);
    slider->Destruct(true);
    EXPECT_EQ(UI::Widget::CreateFromTemplate<UI::Slider>("MadeButton"), nullptr);
}

// Covers both ends of ownership: a widget that could not be added, and one that a layout made and
// the caller took out.
TEST_F(LayoutTest, AddingNeedsAParentAndRemovingAWidgetOfALayoutTakesItFromItsParent)
{
    m_Rig.LoadLayout("menu.layout", kMenu);
    auto* orphan = static_cast<UI::Widget*>(UI::Widget::Inst());
    orphan->SetName("Orphan");
    orphan->SetParentPath("/Gone");
    // Unlike a layout's widget, which falls back to the root, a widget added by code with an
    // unknown parent path is refused. It still belongs to the caller.
    EXPECT_FALSE(m_Rig.UI().AddWidget(orphan));
    EXPECT_TRUE(m_Rig.Log().Contains("WARNING> Widget 'Orphan' is not added: no widget is at '/Gone'\n"));
    // Destroyed when asked, in the tree or not.
    m_Rig.UI().RemoveWidget(orphan, true);

    UI::Widget* play = m_Rig.UI().FindWidget("/Menu/Play");
    m_Rig.UI().RemoveWidget(play, false);
    EXPECT_EQ(m_Rig.UI().FindWidget("/Menu/Play"), nullptr);
    // Only Box is left, so the parent's own child array has let go of the widget as well as the
    // path lookup.
    EXPECT_EQ(m_Rig.UI().FindWidget("/Menu")->GetChildArray().GetSize(), 1u);
    // The caller owns it now.
    play->Destruct(true);
}

// Adds two widgets by hand, one marked as created by code and one not, and then destroys the
// manager with its tree. The marked one goes with the tree and must not be touched afterwards; the
// other still belongs to the test.
TEST_F(LayoutTest, AtTheEndOnlyWidgetsMadeByCodeGoWithTheTree)
{
    m_Rig.LoadLayout("menu.layout", kMenu);
    auto* byCode = static_cast<UI::Widget*>(UI::Widget::Inst());
    byCode->SetCreatedByCode(true);
    byCode->SetParentPath("/Menu");
    auto* kept = static_cast<UI::Widget*>(UI::Widget::Inst());
    kept->SetParentPath("/Menu/Box");
    ASSERT_TRUE(m_Rig.UI().AddWidget(byCode));
    ASSERT_TRUE(m_Rig.UI().AddWidget(kept));
    UI::WidgetManager::DestroyInst();
    // The maker's widget is out of the tree and still there (the sanitizer build reports a leak or a
    // second destruction).
    EXPECT_EQ(kept->GetParent(), nullptr);
    kept->Destruct(true);
}

// A layout may describe pointers. These set up the pointers the manager already has, chosen by
// CursorIndex, and add nothing to the tree.
TEST_F(LayoutTest, APointerLayoutDressesTheManagersPointers)
{
    // Nothing has been written at this path yet, so the first load fails; the same call succeeds
    // once the file is there.
    EXPECT_TRUE(m_Rig.UI().LoadXml("data/uimenu/Pointer.layout", nullptr) == false);
    m_Rig.Write(
        "data/uimenu/Pointer.layout",
        "<Layout><Class classname=\"Pointer\"><CursorIndex> 1 </CursorIndex><Size> (0.02,0.03) </Size>"
        "<Opacity> 0.5 </Opacity></Class>"
        "<Class classname=\"Pointer\"><CursorIndex> 7 </CursorIndex></Class></Layout>");
    UI::Widget* root = reinterpret_cast<UI::Widget*>(1);
    // Loading succeeds though no widget comes out and one of the two pointers is refused. A layout
    // without widgets is a failure only when it has no usable pointer either.
    EXPECT_TRUE(m_Rig.UI().LoadXml("data/uimenu/Pointer.layout", &root));
    EXPECT_EQ(root, nullptr) << "pointers are not widgets of the tree";
    const UI::Pointer& second = *m_Rig.UI().GetPointer(1);
    EXPECT_EQ(second.GetSize(), Math::Vec2(0.02f, 0.03f));
    EXPECT_FLOAT_EQ(second.GetOpacity(), 0.5f);
    EXPECT_EQ(second.GetCursorIndex(), 1);
    EXPECT_TRUE(m_Rig.Log().Contains(
        "WARNING> Layout 'data/uimenu/Pointer.layout': a pointer of cursor 7 is left out\n"));
    EXPECT_TRUE(m_Rig.UI().GetRoot()->GetChildren().empty());
}

// Checks what a 3D window holds: a viewpoint of its own, which the layout can fill and a clone
// copies, and an entity to show, which it only points to.
TEST_F(LayoutTest, AWindow3DKeepsItsSceneAndItsViewpoint)
{
    UI::Widget* loaded =
        m_Rig.LoadLayout("speaker.layout", "<Layout><Class classname=\"Window3D\"><Name> Speaker </Name>"
                                           "<ViewEntity><Name> eye </Name></ViewEntity></Class></Layout>");
    auto* window = dynamic_cast<UI::Window3D*>(loaded);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetViewEntity().GetName(), "eye");
    window->Init3DScene(42);
    auto* shown = static_cast<Entities::SceneEntity*>(Entities::SceneEntity::Inst());
    shown->SetId(7);
    window->SetEntity(shown);
    EXPECT_EQ(window->GetDisplayList(), 42u);
    EXPECT_EQ(window->GetEntity(), shown);
    // Renamed after loading, so the clone must take the name from the live window: it would be
    // "eye" if it came from the layout.
    window->ViewEntity().SetName("placed");
    auto* copy = dynamic_cast<UI::Window3D*>(CF::CloneObject(*window));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetViewEntity().GetName(), "placed");
    // The window lets go of the entity before the test destroys it, so that the window in the tree
    // is not left pointing at a dead object.
    window->SetEntity(nullptr);
    EXPECT_EQ(window->GetEntity(), nullptr);
    // The clone was never added to the tree and the entity was made here, so both are the test's
    // to destroy.
    copy->Destruct(true);
    shown->Destruct(true);
}

} // namespace
