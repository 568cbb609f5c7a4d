// The inventory: the buttons the page makes for the piece templates in their worlds' windows, the styled
// buttons of swallowers and triggers, taking pieces from a button until its count is used up, and the
// counts given back by cancelled takes and deleted pieces.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "UI/Button.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "Vorn/Swallower.h"
#include "Vorn/TimedTrigger.h"
#include "support/EditorInterface.h"
#include "support/EditorRig.h"
#include "support/PieceRig.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

using EditorTest::EditorRig;
using Vorn::LevelEditor;
using Vorn::Piece;

// Piece templates beside the rig's "Crate" (world Normal): worlds are 0 Normal, 1 Mountain, 2 Ice,
// 3 Volcano, 4 Space.
const struct
{
    // Also the file's name under templates/pieces/. The factory keeps it in lower case, so
    // "IceBlock" is found as "iceblock".
    const char* Name;
    // The file's whole text; what it leaves out comes from the parent. World 5 lies past the last
    // one, 4, so Nowhere has no window to go to.
    const char* Body;
} PieceTemplates[] = {
    {"IceBlock", "<Template parent=\"TestPiece\"><WitchWorld> 2 </WitchWorld></Template>"},
    {"IceFixed", "<Template parent=\"TestPiece\"><WitchWorld> 2 </WitchWorld><Placeable> false </Placeable>"
                 "</Template>"},
    {"IceRock", "<Template parent=\"TestPiece\"><WitchWorld> 2 </WitchWorld></Template>"},
    {"LavaRock", "<Template parent=\"TestPiece\"><WitchWorld> 3 </WitchWorld></Template>"},
    {"MountainRock", "<Template parent=\"TestPiece\"><WitchWorld> 1 </WitchWorld></Template>"},
    {"Nowhere", "<Template parent=\"TestPiece\"><WitchWorld> 5 </WitchWorld></Template>"},
    {"SpaceRock", "<Template parent=\"TestPiece\"><WitchWorld> 4 </WitchWorld></Template>"},
    {"Teleporter", "<Template parent=\"Swallower\"><Teleports> true </Teleports>"
                   "<Image_Color> tele_n </Image_Color></Template>"},
    {"Eater", "<Template parent=\"Swallower\"><Teleports> false </Teleports></Template>"},
    {"Switch", "<Template parent=\"Trigger\"><Clickable> false </Clickable></Template>"},
    {"PushSwitch", "<Template parent=\"Trigger\"><Clickable> true </Clickable></Template>"},
    {"Timer", "<Template parent=\"TimedTrigger\"><Clickable> false </Clickable></Template>"},
    {"Deco", "<Template parent=\"SplineDecoration\"/>"},
    {"Painted",
     "<Template parent=\"TestPiece\"><Image> rock </Image><PushedImage> rock </PushedImage></Template>"},
};

// Loads an editor interface over a known set of piece templates, so that the page fills its
// inventory while the fixture is set up. Tests look up a button's entry with EntryOf, take a piece
// with Click and then compare the entry's count, the page's pieces and its mode. A derived fixture
// changes the interface through Options.
class LevelEditorInventoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the classes are registered, then the inheritance table is built over
        // them, and then the templates that rest on them are loaded.
        Vorn::Swallower::RegClass();
        Vorn::TimedTrigger::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        // The images that Painted and Teleporter name. They are written before the buttons are
        // made, so that those can get real materials.
        m_Rig.Data().Write("rock.tga", RenderTest::Tga(2, 2, 0xFF808080, false));
        m_Rig.Data().Write("tele_n.tga", RenderTest::Tga(2, 2, 0xFF00FF00, false));
        for (const auto& piece : PieceTemplates)
            m_Rig.Data().Write(std::string("templates/pieces/") + piece.Name + ".tpl", piece.Body);
        CF::TemplateFactory::Inst().LoadTemplates("templates/pieces/", false, false);
        // Cleared before the interface is loaded and not after it, so that the errors of the
        // inventory fill stay in the log for the test that counts them.
        m_Log.Clear();
        EditorTest::LoadEditorInterface(m_Rig, Options());
    }
    // Called from SetUp and not from a constructor, so the override of a derived fixture is the
    // one that runs.
    virtual EditorTest::InterfaceOptions Options() const { return EditorTest::InterfaceOptions(); }

    LevelEditor& Page() { return m_Rig.Page(); }

    // The entry of the template's button, or null. The template factory knows its templates by their
    // names in lower case.
    LevelEditor::InventoryEntry* EntryOf(const char* templateName)
    {
        System::TString name(templateName);
        name.LowerCase();
        for (const auto& entry : Page().GetInventory())
            if (entry.second->TemplateName == name)
                return entry.second;
        return nullptr;
    }

    // Raises the event of a button let go over the widget. The result says that the event was
    // consumed, not that a piece was made: it is true for a busy page and a used-up button too.
    bool Click(LevelEditor::InventoryEntry& entry)
    {
        Msg::Message message;
        return entry.Button->RaiseEvent(UI::PointerUnClickEvent, message);
    }

    // Built before the rig and destroyed after it, so messages from the rig's own start and end
    // are captured as well.
    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
};

// Checks the whole way from a template to its button: which window it stands in, where in the row,
// and under which name the page finds it again.
TEST_F(LevelEditorInventoryTest, EachPlaceableTemplateGetsAButtonInTheWindowOfItsWorld)
{
    const struct
    {
        const char* Template;
        const char* Window; // null: no button
        // The first button of a window stands at 0.004 and the next one 0.12 further, at 0.124.
        // IceRock gets the second place and not the third, because IceFixed between them has no
        // button.
        float X;
    } cases[] = {
        {"Crate", "InventoryWindowCenterPiece", 0.004f},
        // Two buttons of one window stand in a row; a template that is not placeable takes no place.
        {"IceBlock", "InventoryWindowIce", 0.004f},
        {"IceFixed", nullptr, 0.0f},
        {"IceRock", "InventoryWindowIce", 0.124f},
        {"LavaRock", "InventoryWindowVolcano", 0.004f},
        {"MountainRock", "InventoryWindowMountain", 0.004f},
        {"SpaceRock", "InventoryWindowSpace", 0.004f},
        {"Nowhere", nullptr, 0.0f},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Template);
        LevelEditor::InventoryEntry* item = EntryOf(entry.Template);
        if (!entry.Window)
        {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Count, 99);
        ASSERT_NE(item->Button, nullptr);
        EXPECT_EQ(item->Button->GetName(), item->ButtonName);
        // Map key, entry and widget carry one name. A piece's UIOwner holds that same name, so
        // counts can be given back through it.
        EXPECT_EQ(Page().GetInventory().at(item->ButtonName), item);
        ASSERT_NE(item->Button->GetParent(), nullptr);
        EXPECT_EQ(item->Button->GetParent()->GetPath(),
                  std::string("/LevelEditor/Inventory/") + entry.Window);
        EXPECT_NEAR(item->Button->GetPosition().x, entry.X, 1e-6f);
        EXPECT_NEAR(item->Button->GetPosition().y, 0.04f, 1e-6f);
    }

    // Names: template, trail, "__" and a counter that starts at 1 with each fill.
    EXPECT_EQ(EntryOf("Crate")->ButtonName, "crate__1");
    std::set<std::string> counters;
    for (const auto& entry : Page().GetInventory())
    {
        const std::string name = entry.first.c_str();
        // Searched from the end, so that a "__" inside a template's name would not be taken for
        // the mark. "crate__1" splits into "crate" and "1".
        const std::size_t mark = name.rfind("__");
        ASSERT_NE(mark, std::string::npos) << name;
        EXPECT_EQ(name.substr(0, mark), entry.second->TemplateName.c_str());
        counters.insert(name.substr(mark + 2));
    }
    // A set drops repeated values, so equal sizes mean that no counter was given out twice.
    EXPECT_EQ(counters.size(), Page().GetInventory().size()) << "every button has its own counter";

    Page().SetWindowNameTrail("_Edit");
    // The names are made during a fill, so a new trail shows up after the page has been entered
    // again.
    EditorTest::ReenterWithLayout(m_Rig);
    ASSERT_NE(EntryOf("Crate"), nullptr);
    EXPECT_EQ(EntryOf("Crate")->ButtonName, "crate_Edit__1") << "the counter starts again with the fill";
}

// Styling depends on the class and on a flag together: a swallower must teleport and a trigger
// must not be clickable. Timer is not clickable either but is a timed trigger, and gets a plain
// button.
TEST_F(LevelEditorInventoryTest, SwallowersThatTeleportAndTriggersNotClickedGetStyledButtons)
{
    const struct
    {
        const char* Template;
        bool Styled;
    } cases[] = {
        {"Teleporter", true},  {"Eater", false}, {"Switch", true},
        {"PushSwitch", false}, {"Timer", false}, {"Crate", false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Template);
        LevelEditor::InventoryEntry* item = EntryOf(entry.Template);
        ASSERT_NE(item, nullptr);
        // The styled template says so in its text; its grey colour becomes white.
        EXPECT_EQ(item->Button->GetText() == "styled", entry.Styled);
        if (std::string(entry.Template) == "Teleporter")
        {
            // Id 0 stands for no material. Teleporter names tele_n as its coloured image, and
            // set-up wrote that file.
            EXPECT_NE(static_cast<UI::Button*>(item->Button)->GetNormalMaterial().GetId(), 0u)
                << "its coloured image";
        }
        if (entry.Styled)
        {
            EXPECT_EQ(item->Button->GetColor(), Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }
}

// Painted names an image and a pushed image and nothing else, so the normal and the press state
// have a material and the other two keep id 0.
TEST_F(LevelEditorInventoryTest, AButtonShowsThePiecesOwnImagesOnItsFourStates)
{
    LevelEditor::InventoryEntry* item = EntryOf("Painted");
    ASSERT_NE(item, nullptr);
    const auto* button = static_cast<UI::Button*>(item->Button);
    EXPECT_NE(button->GetNormalMaterial().GetId(), 0u);
    EXPECT_EQ(button->GetHoverMaterial().GetId(), 0u) << "the piece names no hover image";
    EXPECT_NE(button->GetPressMaterial().GetId(), 0u);
    EXPECT_EQ(button->GetDisableMaterial().GetId(), 0u);
}

// Takes all 99 pieces of one button, ending the drag after each, and then clicks once more. Count,
// button state, selection and mode are checked on every take.
TEST_F(LevelEditorInventoryTest, AButtonMakesPiecesAtThePointerUntilItsCountIsUsedUp)
{
    LevelEditor::InventoryEntry* crates = EntryOf("Crate");
    ASSERT_NE(crates, nullptr);
    // Set before the first click, because a new piece starts where the pointer is.
    Page().SetPointerPosition(Math::Vec3(12.0f, -3.0f, 0.0f));
    for (int take = 1; take <= 99; ++take)
    {
        const std::size_t pieces = Page().GetPieces().size();
        ASSERT_TRUE(Click(*crates));
        ASSERT_EQ(Page().GetPieces().size(), pieces + 1) << "take " << take;
        // New pieces are added at the end of the page's list.
        Piece* piece = Page().GetPieces().back();
        ASSERT_EQ(Page().GetSelection().size(), 1u);
        EXPECT_EQ(Page().GetSelection().front(), piece);
        EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeDragging) << "the new piece follows the pointer";
        EXPECT_EQ(crates->Count, 99 - take);
        // Take 98 leaves one piece and an enabled button; take 99 brings the count to 0 and
        // switches the button off.
        EXPECT_EQ(crates->Button->GetEnabled(), take < 99);
        if (take == 1)
        {
            EXPECT_EQ(piece->GetTemplate(), "crate");
            EXPECT_EQ(piece->GetPosition(), Math::Vec3(12.0f, -3.0f, 0.0f));
            EXPECT_FALSE(piece->GetPlaced()) << "the editor keeps the template's value";
        }
        Entities::EntitiesManager::Inst().Flush();
        // A click during a drag makes no piece, so the loop could not go on without ending this
        // one.
        ASSERT_TRUE(Page().EndDrag());
    }
    const std::size_t pieces = Page().GetPieces().size();
    // Raised straight at the disabled button: the event is still consumed, and the count stays at
    // 0 instead of going to -1.
    EXPECT_TRUE(Click(*crates));
    EXPECT_EQ(Page().GetPieces().size(), pieces) << "the 100th click makes nothing";
    EXPECT_EQ(crates->Count, 0);
}

TEST_F(LevelEditorInventoryTest, ClicksWhileTheEditorIsBusyAreIgnored)
{
    LevelEditor::InventoryEntry* crates = EntryOf("Crate");
    ASSERT_NE(crates, nullptr);
    ASSERT_TRUE(Click(*crates));
    const std::size_t pieces = Page().GetPieces().size();
    // The first click left its piece on the pointer. The second must not take from the count
    // either: 99 - 1 = 98.
    EXPECT_TRUE(Click(*crates)) << "consumed all the same";
    EXPECT_EQ(Page().GetPieces().size(), pieces) << "a drag is running";
    EXPECT_EQ(crates->Count, 98);
}

// The count comes back through the button the piece was taken from, whatever its UIOwner says.
// With the owner naming that same button, giving back by both ways would end at 100.
TEST_F(LevelEditorInventoryTest, ACancelledTakeGivesItsButtonTheCountBackOnce)
{
    const struct
    {
        const char* Owner; // the piece's UIOwner: "button" names the button it was taken from
    } cases[] = {{""}, {"button"}, {"Elsewhere__7"}};
    // The rounds need no reset, since each cancel brings the count back to 99 before the next
    // click.
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Owner);
        LevelEditor::InventoryEntry* crates = EntryOf("Crate");
        ASSERT_NE(crates, nullptr);
        const std::size_t pieces = Page().GetPieces().size();
        ASSERT_TRUE(Click(*crates));
        ASSERT_EQ(crates->Count, 98);
        Piece* piece = Page().GetPieces().back();
        const std::string owner = entry.Owner;
        // The button's real name is known after the fill and cannot stand in the table, so
        // "button" is replaced here.
        piece->SetUIOwner(owner == "button" ? crates->ButtonName : System::TString(entry.Owner));

        // The cancel removes the piece, so the piece pointer is not used after this line.
        Page().CancelDrag();
        EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
        EXPECT_EQ(Page().GetPieces().size(), pieces) << "the piece being placed goes";
        EXPECT_TRUE(Page().GetSelection().empty());
        EXPECT_EQ(crates->Count, 99);
        EXPECT_TRUE(crates->Button->GetEnabled());
    }
}

// Once the drag has ended the page no longer links the piece to its button. UIOwner is then the
// one way back, and a piece without it leaves the count at 98.
TEST_F(LevelEditorInventoryTest, DeletingAPlacedPieceGivesACountBackOnlyThroughItsOwner)
{
    const struct
    {
        bool OwnerNamesButton;
        int CountAfter;
    } cases[] = {{false, 98}, {true, 99}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.OwnerNamesButton);
        // Back to 99, since the first case ends at 98 and the second would otherwise start from
        // there.
        Page().ResetInventoryCounts();
        LevelEditor::InventoryEntry* crates = EntryOf("Crate");
        ASSERT_TRUE(Click(*crates));
        Piece* piece = Page().GetPieces().back();
        if (entry.OwnerNamesButton)
            piece->SetUIOwner(crates->ButtonName);
        Entities::EntitiesManager::Inst().Flush();
        ASSERT_TRUE(Page().EndDrag());
        // The placed piece is still selected after EndDrag, so this deletes exactly that one.
        Page().DeleteSelection();
        EXPECT_EQ(crates->Count, entry.CountAfter);
    }
}

TEST_F(LevelEditorInventoryTest, OnThePlayPageAPieceTakenFromAButtonIsPlaced)
{
    LevelEditor::InventoryEntry* crates = EntryOf("Crate");
    ASSERT_NE(crates, nullptr);
    // The mode counts at the moment the click makes the piece, so it can be switched back before
    // the result is read. In the editor the same click leaves the piece unplaced.
    Page().SetGameMode(true);
    ASSERT_TRUE(Click(*crates));
    Page().SetGameMode(false);
    EXPECT_TRUE(Page().GetPieces().back()->GetPlaced());
}

// A decoration is painted and not carried, so its click selects the new piece and enters the
// painting mode where other pieces would begin a drag.
TEST_F(LevelEditorInventoryTest, ADecorationButtonStartsPaintingWithoutADrag)
{
    LevelEditor::InventoryEntry* decorations = EntryOf("Deco");
    ASSERT_NE(decorations, nullptr);
    ASSERT_TRUE(Click(*decorations));
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeDecorationPainting);
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_EQ(Page().GetSelection().front()->GetTemplate(), "deco");

    // A second decoration ends the first stroke: the first decoration goes.
    const std::size_t pieces = Page().GetPieces().size();
    // One decoration goes and one comes, so the number of pieces stays the same.
    ASSERT_TRUE(Click(*decorations));
    EXPECT_EQ(Page().GetPieces().size(), pieces);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeDecorationPainting);
    // Both clicks were paid for, 99 - 2 = 97: the decoration that was dropped gives no count back.
    EXPECT_EQ(decorations->Count, 97);
}

// Loads the same pieces over an interface that lacks the widget template of the plain buttons.
class LevelEditorInventoryWithoutPlainItemsTest : public LevelEditorInventoryTest
{
protected:
    EditorTest::InterfaceOptions Options() const override
    {
        EditorTest::InterfaceOptions options;
        // The styled buttons use another widget template, which stays available.
        options.MissingTemplates = {"InventoryItem"};
        return options;
    }
};

TEST_F(LevelEditorInventoryWithoutPlainItemsTest, AMissingItemTemplateSkipsItsButtonsWithOneErrorLineEach)
{
    // Only the styled buttons can be made.
    ASSERT_EQ(Page().GetInventory().size(), 2u);
    EXPECT_NE(EntryOf("Teleporter"), nullptr);
    EXPECT_NE(EntryOf("Switch"), nullptr);
    // One line for each placeable template of a plain button: Crate, Deco, Eater, IceBlock, IceRock,
    // LavaRock, LevelProps, MountainRock, Painted, PushSwitch, SpaceRock, Timer.
    EXPECT_EQ(m_Log.Count("ERROR> Widget template 'InventoryItem'"), 12) << m_Log.Text();
}

} // namespace
