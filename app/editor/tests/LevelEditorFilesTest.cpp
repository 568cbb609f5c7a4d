// The page's level files: the rules of reading (the level properties first, once, always there), import
// under new ids, opening, saving through the dialog with its extension rule, and the saves that must not
// lose a file.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "OSWin/ScriptedDialogs.h"
#include "Scripting/ScriptingManager.h"
#include "System/AutoMemStream.h"
#include "System/FileAccessor.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/LevelProperties.h"
#include "support/EditorRig.h"
#include "support/FormatSupport.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EditorTest
{

// A piece that refers to another by id, as script links do.
class LinkPiece : public PieceTest::TestPiece
{
    // The class has its own id and is known to the class factory only after RegClass(), which the
    // fixture calls in SetUp().
    CF_DECLARE_CLASS(LinkPiece, PieceTest::TestPiece, 0x7E57E001)
public:
    const System::EntityId& GetTarget() const { return m_Target; }
    void SetTarget(const System::EntityId& target) { m_Target = target; }
    // An id that is not in the map is kept, so a link to a piece outside the renumbered set still
    // points where it did.
    void RemapIds(const IdMap& ids) override
    {
        const auto found = ids.find(m_Target);
        if (found != ids.end())
            m_Target = found->second;
    }

private:
    System::EntityId m_Target = 0;
};

CF_IMPLEMENT_CLASS(LinkPiece, "LinkPiece", 1)

void LinkPiece::Describe(CF::ClassBuilder<LinkPiece>& c)
{
    // Being a described property, the target is written to a level file and read back with the
    // piece, which the import test depends on.
    c.Property<CF::PRT_EntityId>("Target", &LinkPiece::GetTarget, &LinkPiece::SetTarget);
}

} // namespace EditorTest

namespace
{

using EditorTest::LinkPiece;
using Vorn::LevelEditor;
using Vorn::LevelProperties;
using Vorn::Piece;

// A typical test builds objects with Level(), Loose() and Link(), turns them into bytes with
// File(), and feeds those to the page through Load() or as a file on disk. Dialogs are answered
// from a queue that the test fills beforehand.
class LevelEditorFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The class must be registered before the inheritance table is built, or the table would
        // lack it.
        LinkPiece::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        // Paths that begin with "@" lead to the scratch folder, so what the page saves as
        // "@/a.blv" is read back with UserFile("a.blv").
        System::FileAccessor::Inst()->Mount("@", m_User.Path(),
                                            System::FileAccessor::Read | System::FileAccessor::Write);
        m_PreviousDialogs = OSWin::SetDialogs(&m_Dialogs);
    }
    // The scripted dialogs are a member of the fixture and die with it, so the earlier ones are
    // put back before that happens.
    void TearDown() override { OSWin::SetDialogs(m_PreviousDialogs); }

    LevelEditor& Page() { return m_Rig.Page(); }
    // A snapshot of the list, which does not follow later changes to the level. The pieces
    // themselves are the page's own.
    const std::vector<Piece*> Pieces() { return {Page().GetPieces().begin(), Page().GetPieces().end()}; }

    // Objects made as a file holds them: level properties from their template, pieces of the classes.
    static Piece* Level(System::EntityId id)
    {
        auto* level = static_cast<Piece*>(CF::TemplateFactory::Inst().Create("LevelProps"));
        level->SetId(id);
        return level;
    }
    static Piece* Loose(System::EntityId id, float x)
    {
        auto* piece = static_cast<Piece*>(PieceTest::TestPiece::Inst());
        piece->SetId(id);
        piece->SetPosition(Math::Vec3(x, 0, 0));
        return piece;
    }
    static LinkPiece* Link(System::EntityId id, System::EntityId target)
    {
        auto* piece = static_cast<LinkPiece*>(LinkPiece::Inst());
        piece->SetId(id);
        piece->SetTarget(target);
        return piece;
    }

    // The objects written as a level file, then destroyed.
    static std::string File(System::TVector<Piece*> objects, bool binary)
    {
        // The objects are used up: after the call, the caller's pointers are dead. With the
        // originals gone, what a test later finds in the page has come from the bytes.
        System::AutoMemStream stream(0x1000, false);
        EXPECT_TRUE(Vorn::LevelFiles::WriteLevel(stream, objects, binary));
        for (Piece* object : objects)
            object->Destruct(true);
        // The size is passed explicitly because a binary level may contain zero bytes, which would
        // end a plain C string early.
        return std::string(static_cast<const char*>(stream.GetMemory()), stream.GetSize());
    }

    // The form given here must be the one the bytes were written in. With newIds, the loaded
    // pieces are renumbered and their links follow.
    bool Load(std::string bytes, bool levelPropertiesFirst, bool binary, bool newIds)
    {
        // The stream works on the memory of the by-value parameter, which lives until the load has
        // returned.
        System::MemoryStream stream(bytes.data(), bytes.size(), false);
        return Page().LoadLevel(stream, levelPropertiesFirst, binary, false, newIds);
    }

    std::string UserFile(const std::string& path) const { return m_User.ReadFile(path); }
    // Each piece of the level as its id and property texts, in level order.
    std::vector<std::string> Texts()
    {
        // Comparing two of these lists covers the number of pieces, their order, their ids and
        // their property values at once.
        std::vector<std::string> texts;
        for (Piece* piece : Page().GetPieces())
            texts.push_back(std::to_string(piece->GetId()) + PropTest::ValueTexts(*piece));
        return texts;
    }

    EditorTest::EditorRig m_Rig;
    TestSupport::ScratchFolder m_User;
    OSWin::ScriptedDialogs m_Dialogs;
    OSWin::IDialogs* m_PreviousDialogs = nullptr;
};

bool IsLevelProperties(const Piece* piece)
{
    // Asks for inheritance and not for an equal class id, so a class derived from LevelProperties
    // counts as well.
    return CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), LevelProperties::StaticClassId);
}

// Each list of ids is written and loaded in both forms. Whatever the file holds, the page must end
// with exactly one level properties piece, at index 0, followed by the other pieces in file order.
TEST_F(LevelEditorFilesTest, TheLevelPropertiesComeFirstOnceAndAlways)
{
    // The log is searched for these exact texts, so a change of wording in the loader has to be
    // repeated here.
    const char* const NotFirst =
        "WARNING> LevelProperties is not the first piece, meshs loaded before load of "
        "LevelProperties will not use the specialised backgroup version (like cube "
        "instead of cube_forest).\n";
    const char* const Twice = "WARNING> More than one LevelProperties found, cleaning up...\n";
    const struct
    {
        const char* Name;
        std::vector<System::EntityId> Ids; // 0: level properties, by position; others: loose pieces
        System::EntityId Kept;             // the id of the level properties in the page afterwards
        int NotFirstWarnings;
        int TwiceWarnings;
    } cases[] = {
        {"first", {65535, 10, 11}, 65535, 0, 0},
        {"not first", {10, 65535, 11}, 65535, 1, 0},
        {"twice, the last wins", {65535, 10, 500, 11}, 500, 0, 1},
        {"missing: a default one", {10, 11}, LevelEditor::LevelPropertiesId, 1, 0},
    };
    for (bool binary : {true, false})
    {
        for (const auto& entry : cases)
        {
            SCOPED_TRACE(testing::Message() << entry.Name << (binary ? " binary" : " XML"));
            // With false as its first argument, the clear leaves no level properties behind, so
            // the piece found at index 0 afterwards comes from the load.
            Page().ClearLevel(false, true);
            System::TVector<Piece*> objects;
            std::vector<System::EntityId> pieceIds;
            for (System::EntityId id : entry.Ids)
            {
                // Two ids stand for level properties, so that one file can hold two of them and
                // still show which was kept.
                const bool level = id == 65535 || id == 500;
                objects.push_back(level ? Level(id) : Loose(id, static_cast<float>(id)));
                // Collects the ids expected after the level properties. For {65535, 10, 500, 11}
                // they are 10 and 11, and the page must hold 500, 10, 11.
                if (!level)
                    pieceIds.push_back(id);
            }
            // A new capture for each case, so the warnings of one case are not counted in the
            // next.
            TestSupport::LogCapture log;
            EXPECT_TRUE(Load(File(objects, binary), true, binary, false));
            EXPECT_EQ(log.Count(NotFirst), entry.NotFirstWarnings);
            EXPECT_EQ(log.Count(Twice), entry.TwiceWarnings);

            const std::vector<Piece*> pieces = Pieces();
            ASSERT_EQ(pieces.size(), pieceIds.size() + 1);
            EXPECT_TRUE(IsLevelProperties(pieces[0]));
            EXPECT_EQ(pieces[0]->GetId(), entry.Kept);
            // The context must point at the piece that was kept. With two in the file, the first
            // is cleaned up, and a pointer to it would dangle.
            EXPECT_EQ(Page().GetContext()->CurrentLevel, pieces[0]);
            for (size_t i = 0; i < pieceIds.size(); ++i)
            {
                EXPECT_EQ(pieces[i + 1]->GetId(), pieceIds[i]);
                EXPECT_FALSE(IsLevelProperties(pieces[i + 1]));
            }
            // Every piece of the level is registered.
            for (Piece* piece : pieces)
                EXPECT_EQ(Entities::EntitiesManager::Inst().QueryEntity(piece->GetId()), piece);
        }
    }
}

// Imports into a level that already uses one of the file's ids. The existing pieces must keep
// their ids, and the imported link must follow its own target to the new id.
TEST_F(LevelEditorFilesTest, AnImportAddsThePiecesUnderNewIdsWithTheirLinksAndSelectsThem)
{
    // With true as its first argument, the cleared level gets level properties of its own, which
    // the import must leave in place.
    Page().ClearLevel(true, true);
    Piece* crate = m_Rig.AddCrate(0, 0);
    const System::EntityId crateId = crate->GetId();
    Piece* level = Page().GetContext()->CurrentLevel;

    // The imported file holds its own level properties, a piece that takes the crate's id and a piece
    // linked to it.
    const std::string file = File({Level(65535), Loose(crateId, 5), Link(crateId + 1, crateId)}, false);
    TestSupport::LogCapture log;
    // The import does not ask for level properties first, reads XML and gives new ids.
    EXPECT_TRUE(Load(file, false, false, true));

    const std::vector<Piece*> pieces = Pieces();
    // The level properties and the crate that were there, plus the two imported pieces. The level
    // properties of the imported file are dropped.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], level);
    EXPECT_EQ(pieces[1], crate);
    EXPECT_EQ(crate->GetId(), crateId);
    Piece* moved = pieces[2];
    auto* link = static_cast<LinkPiece*>(pieces[3]);
    EXPECT_NE(moved->GetId(), crateId);
    EXPECT_NE(link->GetId(), crateId + 1);
    // Without the remapping, the link would still hold the crate's id and so point at the wrong
    // piece of the merged level.
    EXPECT_EQ(link->GetTarget(), moved->GetId());
    EXPECT_TRUE(log.Contains("ID of piece " + std::to_string(crateId) + " (TestPiece) has been changed to " +
                             std::to_string(moved->GetId()) + "\n"));
    EXPECT_TRUE(log.Contains("ID of piece " + std::to_string(crateId + 1) +
                             " (LinkPiece) has been changed to " + std::to_string(link->GetId()) + "\n"));
    // Only the imported pieces are selected, in file order; the crate is not among them.
    ASSERT_EQ(Page().GetSelection().size(), 2u);
    EXPECT_EQ(Page().GetSelection()[0], moved);
    EXPECT_EQ(Page().GetSelection()[1], link);
    EXPECT_EQ(Page().GetContext()->CurrentLevel, level);
}

TEST_F(LevelEditorFilesTest, OpeningSetsThePathAndTellsADamagedLevelFromAWholeOne)
{
    const std::string whole = File({Level(65535), Loose(10, 1), Loose(11, 2)}, true);
    m_Rig.Data().Write("levels/whole.blv", whole);
    // Losing its last 30 bytes damages the third object, while the two before it can still be
    // read.
    m_Rig.Data().Write("levels/cut.blv", whole.substr(0, whole.size() - 30));
    // The same good bytes under another extension: the refusal comes from the name, not from the
    // content.
    m_Rig.Data().Write("levels/old.rpl", whole);
    const struct
    {
        const char* Path;
        bool Result;
        size_t Pieces;
        const char* Logged;
    } cases[] = {
        {"levels/whole.blv", true, 3, ""},
        {"levels/cut.blv", false, 2, "ERROR> "},
        {"levels/missing.xlv", false, 0,
         "WARNING> Unable to open level stream from file 'levels/missing.xlv'\n"},
        {"levels/old.rpl", false, 0,
         "WARNING> Unable to load a level from a replay file because the replay feature is not compiled\n"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Path);
        Page().ClearLevel(false, true);
        TestSupport::LogCapture log;
        EXPECT_EQ(Page().OpenLevel(entry.Path), entry.Result);
        // The path is set even when opening fails, so it tells what was last asked for, not what
        // was loaded.
        EXPECT_EQ(Page().GetOpenedLevelPath(), entry.Path);
        // A damaged level keeps what could be read: the cut file returns false, yet leaves its
        // level properties and one piece in the page.
        EXPECT_EQ(Page().GetPieces().size(), entry.Pieces);
        EXPECT_TRUE(log.Contains(entry.Logged)) << log.Text();
    }
}

// Restarts the page once for each answer of the script and looks at the level it begins with.
TEST_F(LevelEditorFilesTest, ThePageBeginsOnTheLevelItsScriptNamesOrOnANewLevel)
{
    m_Rig.Data().Write("DATA/levels/demo/one.xlv", File({Level(65535), Loose(10, 1), Loose(11, 2)}, false));
    Scripting::ScriptingManager& scripts = *Scripting::ScriptingManager::Inst();
    const struct
    {
        const char* Name; // what the script's GetLevelName answers; null leaves it unset
        const char* Opened;
        std::size_t Pieces;
    } cases[] = {
        {"demo/one.xlv", "~/DATA/levels/demo/one.xlv", 3},
        // A level that does not open, and none named: a new level of its level properties alone.
        {"demo/missing.xlv", "~/DATA/levels/demo/missing.xlv", 1},
        {nullptr, "", 1},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name ? entry.Name : "none");
        // The temporary string lives until the end of the whole statement, so its c_str() is still
        // valid during the call.
        scripts.RunString(entry.Name ? (std::string("EditorLevelName = '") + entry.Name + "'").c_str()
                                     : "EditorLevelName = nil",
                          0, 0);
        TestSupport::LogCapture log;
        // The page is already running, so it is ended and begun again to make it ask the script
        // anew.
        Page().EndState(System::TString());
        // A name left over from earlier work, there to show that beginning the page clears it.
        Page().SetLevelFileName("@/kept.xlv");
        Page().BeginState(System::TString());
        ASSERT_EQ(Page().GetPieces().size(), entry.Pieces);
        EXPECT_TRUE(IsLevelProperties(Page().GetPieces().front()));
        if (entry.Name)
        {
            EXPECT_EQ(Page().GetOpenedLevelPath(), entry.Opened);
        }
        // The game's level is no file of the designer's: Save asks where to save.
        EXPECT_EQ(Page().GetLevelFileName(), "");
    }
    // The scripting manager is shared, so the variable is unset again for whatever runs next.
    scripts.RunString("EditorLevelName = nil", 0, 0);
}

// The rule looks for a dot anywhere in the path. "@/dir.x/f" therefore gets no extension, because
// of the dot in its folder, and "@/e.BLV" keeps its own although another filter was chosen.
TEST_F(LevelEditorFilesTest, SaveAsAppendsTheFiltersExtensionOnlyToAPathWithoutAnyDot)
{
    const struct
    {
        const char* Chosen;
        DWORD Filter; // at the close; 0 keeps the preset "Binary level (*.blv)"
        const char* Written;
        bool Binary;
    } cases[] = {
        {"@/a", 0, "a.blv", true},      {"@/b", 2, "b.xlv", false},    {"@/c", 4, "c.rpl", false},
        {"@/d.xlv", 0, "d.xlv", false}, {"@/e.BLV", 2, "e.BLV", true}, {"@/dir.x/f", 0, "dir.x/f", false},
    };
    Page().ClearLevel(true, true);
    m_Rig.AddCrate(2.5f, 5.0f);
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Chosen);
        // The answer has to be queued before the button is pressed, because the handler opens the
        // dialog at once.
        m_Dialogs.QueueFile(entry.Chosen, entry.Filter);
        TestSupport::LogCapture log;
        // The handler returns false for a successful save and for a cancelled one alike, so the
        // outcome is read from the file and the level name.
        EXPECT_FALSE(Page().OnSaveLevelAsButton(nullptr, nullptr, nullptr));
        const std::string written = UserFile(entry.Written);
        ASSERT_FALSE(written.empty());
        // An XML level begins with "<Scene", so any other beginning means binary. The form follows
        // the final extension without regard to case: ".BLV" is binary, while ".rpl" and a name
        // without extension give XML.
        EXPECT_EQ(written.compare(0, 6, "<Scene") != 0, entry.Binary);
        EXPECT_EQ(Page().GetLevelFileName(), System::TString("@/") + entry.Written);
    }
    const OSWin::ScriptedDialogs::Call& call = m_Dialogs.Calls().back();
    EXPECT_EQ(call.Type, OSWin::ScriptedDialogs::Kind::Save);
    EXPECT_EQ(call.File.Title, "Save level");
    // The dialog counts its filters from 1, so index 3 is Filters[2], the binary level.
    EXPECT_EQ(call.File.nFilterIndex, 3u);
    EXPECT_EQ(call.File.Flags, OFN_CREATEPROMPT);
    ASSERT_EQ(call.File.Filters.size(), 4u);
    EXPECT_EQ(call.File.Filters[2].Description, "Binary level (*.blv)");
    EXPECT_EQ(call.File.Filters[2].Pattern, "*.blv");
    // The dialog starts in the designer's level folder, made for it, and offers the game's levels to
    // open but not to save into.
    EXPECT_EQ(call.File.File, "@/Levels/");
    EXPECT_TRUE(System::FileAccessor::Inst()->Exists("@/Levels"));
    ASSERT_EQ(call.File.Places.size(), 2u);
    EXPECT_EQ(call.File.Places[0].Folder, "@/Levels/");
    EXPECT_FALSE(call.File.Places[0].ReadOnly);
    EXPECT_EQ(call.File.Places[1].Folder, "~/DATA/levels/");
    EXPECT_TRUE(call.File.Places[1].ReadOnly);

    // A cancelled dialog writes nothing and keeps the name.
    m_Dialogs.QueueFileCancel();
    TestSupport::LogCapture log;
    EXPECT_FALSE(Page().OnSaveLevelAsButton(nullptr, nullptr, nullptr));
    // The name is still that of the last case in the table.
    EXPECT_EQ(Page().GetLevelFileName(), "@/dir.x/f");
}

TEST_F(LevelEditorFilesTest, ALevelSurvivesSaveReopenPlayAndStopInBothForms)
{
    Page().ClearLevel(true, true);
    // One crate gets a changed property, so a save that dropped it would show as a difference in
    // the texts.
    m_Rig.AddCrate(2.5f, 5.0f)->SetMoveable(false);
    m_Rig.AddCrate(-10.0f, 7.5f);
    // Taken from the level as built, before any file exists, so both forms are measured against
    // the same original.
    const std::vector<std::string> before = Texts();

    for (const char* path : {"@/level.blv", "@/level.xlv"})
    {
        SCOPED_TRACE(path);
        TestSupport::LogCapture log;
        ASSERT_TRUE(Page().WriteLevelFile(path));
        // The page is emptied so that the pieces compared next can only come from the file.
        Page().ClearLevel(false, true);
        ASSERT_TRUE(Page().OpenLevel(path));
        EXPECT_EQ(Texts(), before);
        // Play and Stop give the same level back.
        Page().Play(false, false);
        // If play did not start, Stop() would have nothing to restore and the comparison below
        // would prove nothing.
        ASSERT_TRUE(Page().IsPlaying());
        Page().Stop();
        EXPECT_EQ(Texts(), before);
    }
}

// The blocks run in order on the same page, and each takes over the level and the file name that
// the one before left.
TEST_F(LevelEditorFilesTest, SavesNeverLoseAFile)
{
    Page().ClearLevel(true, true);
    m_Rig.AddCrate(0, 0);
    {
        // A folder that cannot be written keeps its file and says so.
        m_Rig.Data().Write("levels/kept.xlv", "old level");
        TestSupport::LogCapture log;
        // The "~" folder can be read but not written through the page, so the save must report
        // failure.
        EXPECT_FALSE(Page().WriteLevelFile("~/levels/kept.xlv"));
        EXPECT_EQ(log.Count("ERROR> Unable to write level file '~/levels/kept.xlv'\n"), 1);
    }
    {
        // "Save" of a level read only in part writes nothing over it.
        const std::string whole = File({Level(65535), Loose(10, 1), Loose(11, 2)}, false);
        // Half of the XML text: enough to be opened, but not a whole level.
        const std::string cut = whole.substr(0, whole.size() / 2);
        m_User.WriteFile("cut.xlv", cut);
        m_Dialogs.QueueFile("@/cut.xlv");
        TestSupport::LogCapture log;
        EXPECT_FALSE(Page().OnOpenLevelButton(nullptr, nullptr, nullptr));
        // The page takes the name of a damaged file too, which is why Save needs a guard of its
        // own against writing over it.
        EXPECT_EQ(Page().GetLevelFileName(), "@/cut.xlv");
        EXPECT_FALSE(Page().OnSaveLevelButton(nullptr, nullptr, nullptr));
        EXPECT_EQ(log.Count("ERROR> Level '@/cut.xlv' was read only in part"), 1);
        // The line that announces a save is missing, so the save was refused before it began.
        EXPECT_EQ(log.Count("DEBUG> Saving current scene...\n"), 0);
        EXPECT_EQ(UserFile("cut.xlv"), cut);
        // "Saveas" writes where the user chooses, and that file can be saved over.
        m_Dialogs.QueueFile("@/whole.xlv");
        EXPECT_FALSE(Page().OnSaveLevelAsButton(nullptr, nullptr, nullptr));
        EXPECT_FALSE(UserFile("whole.xlv").empty());
        // After a successful save elsewhere, the level no longer counts as partly read, and Save
        // writes to the new name without asking.
        EXPECT_FALSE(Page().OnSaveLevelButton(nullptr, nullptr, nullptr));
        EXPECT_EQ(log.Count("DEBUG> Saving current scene...\n"), 1);
    }
    {
        // "New" forgets the name: "Save" asks for one.
        EXPECT_FALSE(Page().OnNewLevelButton(nullptr, nullptr, nullptr));
        EXPECT_TRUE(Page().GetLevelFileName().empty());
        // With no name to save under, Save opens the dialog, so an answer must be waiting for it.
        m_Dialogs.QueueFileCancel();
        TestSupport::LogCapture log;
        EXPECT_FALSE(Page().OnSaveLevelButton(nullptr, nullptr, nullptr));
        EXPECT_EQ(m_Dialogs.Calls().back().Type, OSWin::ScriptedDialogs::Kind::Save);
    }
}

TEST_F(LevelEditorFilesTest, AnImportThatDoesNotOpenSaysSoAndChangesNothing)
{
    Page().ClearLevel(true, true);
    m_Rig.AddCrate(0, 0);
    m_Dialogs.QueueFile("@/none.xlv");
    TestSupport::LogCapture log;
    EXPECT_FALSE(Page().OnImportLevelButton(nullptr, nullptr, nullptr));
    EXPECT_EQ(log.Count("WARNING> Unable to open level stream from file '@/none.xlv'\n"), 1);
    // The level properties and the crate, just as before the import.
    EXPECT_EQ(Page().GetPieces().size(), 2u);
    const OSWin::ScriptedDialogs::Call& call = m_Dialogs.Calls().back();
    EXPECT_EQ(call.Type, OSWin::ScriptedDialogs::Kind::Open);
    EXPECT_EQ(call.File.Title, "Import level");
    // Opening demands an existing path and file, unlike the save dialog, which offers to create
    // one.
    EXPECT_EQ(call.File.Flags, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
}

} // namespace
