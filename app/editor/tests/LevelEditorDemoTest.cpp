// The level editor on the bundled demo data, as a user works in it through the program: a demo level
// opened through the toolbar, a piece dragged with the pointer, the level saved in both forms, played and
// stopped in place; the two saved forms reload to the same objects and play the same under the same
// recorded drag.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "CF/TemplateInfo.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "System/AutoMemStream.h"
#include "TestSupport/LogCapture.h"
#include "UI/Button.h"
#include "UI/WidgetManager.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "Vorn/RigidBody.h"
#include "Vorn/VornObject.h"
#include "support/DemoEditorRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using EditorTest::DemoEditorRig;
using EditorTest::RecordedFrames;
using Vorn::LevelEditor;
using Vorn::Piece;

// Where the editor saves the changed level, and the filter each file is saved with.
const struct
{
    const char* Path;
    DWORD Filter;
    bool Binary;
} SavedForms[] = {{"@/moved.xlv", 2, false}, {"@/moved.blv", 3, true}};
// Fixed steps a level is played for.
constexpr int PlayedFrames = 150;

// The property system's dump of the object.
std::string Dump(CF::IPropContainer& object)
{
    System::AutoMemStream stream(0x1000, false);
    object.Dump(stream);
    return std::string(static_cast<const char*>(stream.GetMemory()), stream.GetSize());
}

// Adds the bits of the value to an FNV-1a hash.
void HashIn(std::uint64_t& hash, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
    {
        hash ^= (bits >> (8 * i)) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
}

// The words of a text, as spaces and line ends part them.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Every widget below `widget` (itself included) that is shown, with the path of each whose laid-out lines
// split a word of its text.
void FindSplitWords(const UI::Widget& widget, std::vector<std::string>& split, int& laidOut)
{
    if (!widget.GetVisible())
        return;
    const System::TVector<System::TString>& lines = widget.GetTextLines();
    if (!lines.empty())
    {
        ++laidOut;
        std::vector<std::string> wordsOfLines;
        for (const System::TString& line : lines)
            for (const std::string& word : Words(line))
                wordsOfLines.push_back(word);
        if (wordsOfLines != Words(widget.GetShownText()))
            split.push_back(widget.GetPath());
    }
    for (const UI::Widget* child : widget.GetChildren())
        FindSplitWords(*child, split, laidOut);
}

class LevelEditorDemoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Rig.DemoFolder().empty()) << "the test command names the demo data's folder";
        ASSERT_TRUE(m_Rig.Start()) << m_Rig.Log().Text();
    }

    LevelEditor& Page() { return m_Rig.Page(); }

    // Through the toolbar's Open and its dialog.
    void Open(const char* path)
    {
        m_Rig.Dialogs().QueueFile(path);
        Page().OnOpenLevelButton(nullptr, nullptr, nullptr);
        // The pieces' transform caches settle ("Flags" of the dump) as the level shows.
        EXPECT_TRUE(m_Rig.Frames(1));
    }
    // Through the toolbar's Saveas and its dialog, with the filter chosen.
    void SaveAs(const char* path, DWORD filter)
    {
        m_Rig.Dialogs().QueueFile(path, filter);
        Page().OnSaveLevelAsButton(nullptr, nullptr, nullptr);
    }

    Piece* FindPiece(System::EntityId id)
    {
        for (Piece* piece : Page().GetPieces())
            if (piece->GetId() == id)
                return piece;
        return nullptr;
    }
    Piece* FirstDynamicBody()
    {
        for (Piece* piece : Page().GetPieces())
            if (CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), Vorn::DynamicBody::StaticClassId))
                return piece;
        return nullptr;
    }
    // Every piece of the level, in level order, as the property system dumps it.
    std::vector<std::string> Dumps()
    {
        std::vector<std::string> dumps;
        for (Piece* piece : Page().GetPieces())
            dumps.push_back(Dump(*piece));
        return dumps;
    }

    // Drags the piece with the pointer as a user does: the view scrolled over it, a press on it, a move
    // of `pixels` and the release. The piece is then selected and put down on the grid.
    void DragInEditor(Piece& piece, const Math::Vec2& pixels)
    {
        const Math::Vec3 at = piece.GetPosition();
        Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
        ASSERT_NE(camera, nullptr);
        camera->SetPosition(Math::Vec3(at.x, at.y, 200.0f));
        camera->SetLookat(Math::Vec3(at.x, at.y, 0.0f));
        ASSERT_TRUE(m_Rig.Frames(1));
        const Math::Vec2 pixel = m_Rig.ScreenPoint(at);
        RecordedFrames drag;
        drag.Frame({RecordedFrames::Move(pixel)})
            .Frame()
            .Frame({"button 0 down"})
            .Frame({RecordedFrames::Move(pixel + pixels * 0.5f)})
            .Frame({RecordedFrames::Move(pixel + pixels)})
            .Frame()
            .Frame({"button 0 up"});
        ASSERT_TRUE(m_Rig.Play(drag.Text()));
        ASSERT_EQ(Page().GetSelection().size(), 1u);
        EXPECT_EQ(Page().GetSelection().front(), &piece);
        EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle) << "dropped";
        EXPECT_NE(piece.GetPosition(), at) << "dragged away";
        EXPECT_TRUE(Page().IsOnPlacementGrid(piece.GetPosition()));
    }

    // The demo level opened, its first dynamic body dragged, and the level saved in both forms; the id of
    // the dragged piece.
    System::EntityId MoveAPieceAndSave()
    {
        const std::string level = m_Rig.FirstDemoLevel();
        Open(level.c_str());
        EXPECT_EQ(Page().GetOpenedLevelPath(), level);
        Piece* piece = FirstDynamicBody();
        EXPECT_NE(piece, nullptr) << "the demo level has a dynamic body";
        if (!piece)
            return 0;
        DragInEditor(*piece, Math::Vec2(60.0f, -40.0f));
        // A property changed as the property window changes one: the saved files keep it.
        EXPECT_TRUE(piece->SetProperty("Friction", "0.5"));
        for (const auto& form : SavedForms)
            SaveAs(form.Path, form.Filter);
        return piece->GetId();
    }

    // Plays the opened level for PlayedFrames frames, the first ones under the recorded input, then stops
    // it; the hash of every body's position and angle at the end of the last frame. Each piece the first
    // cursor holds is added to `held`.
    std::uint64_t PlayAndHash(const RecordedFrames& input, std::vector<System::EntityId>& held)
    {
        Page().OnPlayButton(nullptr, nullptr, nullptr);
        EXPECT_TRUE(Page().IsPlaying());
        Vorn::Game* game = Page().GetGame() ? Page().GetGame()->GetGame() : nullptr;
        EXPECT_NE(game, nullptr);
        if (!game)
            return 0;
        RecordedFrames frames = input;
        frames.Idle(PlayedFrames - input.Count());
        EXPECT_TRUE(m_Rig.Play(frames.Text(),
                               [&]
                               {
                                   if (Piece* piece = game->GetCursorHeldPiece(0))
                                       if (held.empty() || held.back() != piece->GetId())
                                           held.push_back(piece->GetId());
                               }));
        std::uint64_t hash = 0xCBF29CE484222325ull;
        int bodies = 0;
        for (Piece* piece : Page().GetPieces())
        {
            if (!CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), Vorn::RigidBody::StaticClassId))
                continue;
            for (Vorn::VornObject* object : static_cast<Vorn::RigidBody*>(piece)->GetObjects())
            {
                if (!object->HasBody())
                    continue;
                HashIn(hash, object->GetPosition().x);
                HashIn(hash, object->GetPosition().y);
                HashIn(hash, object->GetAngle());
                ++bodies;
            }
        }
        EXPECT_GT(bodies, 0) << "the level's bodies are still in play";
        Page().OnStopButton(nullptr, nullptr, nullptr);
        EXPECT_FALSE(Page().IsPlaying());
        return hash;
    }

    DemoEditorRig m_Rig;
};

TEST_F(LevelEditorDemoTest, ADemoLevelOpenedChangedSavedInBothFormsPlaysAndStopsInPlace)
{
    const System::EntityId moved = MoveAPieceAndSave();
    ASSERT_NE(moved, 0u);
    const Math::Vec3 movedTo = FindPiece(moved)->GetPosition();
    for (const auto& form : SavedForms)
    {
        SCOPED_TRACE(form.Path);
        const std::string file = m_Rig.User().ReadFile(form.Path + 2);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.compare(0, 6, "<Scene") != 0, form.Binary);
    }
    EXPECT_EQ(Page().GetLevelFileName(), SavedForms[1].Path);

    const std::vector<std::string> before = Dumps();
    Page().OnPlayButton(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Page().IsPlaying());
    ASSERT_NE(FindPiece(moved), nullptr) << "the played level keeps the ids";
    // Within the small random offset a dynamic body starts with.
    EXPECT_LT((FindPiece(moved)->GetPosition() - movedTo).Length(), 0.5f)
        << "play starts from the moved piece";
    ASSERT_TRUE(m_Rig.Frames(PlayedFrames));
    EXPECT_TRUE(Page().IsPlaying());

    Page().OnStopButton(nullptr, nullptr, nullptr);
    EXPECT_FALSE(Page().IsPlaying());
    ASSERT_TRUE(m_Rig.Frames(1));
    EXPECT_EQ(Dumps(), before) << "every piece back where it was before Play";
    ASSERT_NE(FindPiece(moved), nullptr);
    EXPECT_EQ(FindPiece(moved)->GetPosition(), movedTo);
    EXPECT_EQ(TestSupport::ErrorLines(m_Rig.Log().Text()), "");
}

TEST_F(LevelEditorDemoTest, BothSavedFormsReloadToTheSameObjectsAndPlayTheSameUnderTheSameDrag)
{
    const System::EntityId moved = MoveAPieceAndSave();
    ASSERT_NE(moved, 0u);
    const std::vector<std::string> saved = Dumps();

    // The input fed the same to both plays: the pointer to the middle of the screen and time for the view
    // to settle, the space bar (Go) that lets the waiting creatures out and gives the player control; then
    // a drag of the moved piece, aimed in the first form's play: to the piece, a press, upwards for 20
    // frames, the release.
    constexpr int SettleFrames = 50;
    constexpr int GoKey = 57;
    RecordedFrames input;
    input.Frame({RecordedFrames::Move(Math::Vec2(0.5f * m_Rig.Width(), 0.5f * m_Rig.Height()))})
        .Idle(SettleFrames - 1)
        .Frame({"key " + std::to_string(GoKey) + " down"})
        .Frame({"key " + std::to_string(GoKey) + " up"})
        .Idle(5);
    std::vector<std::uint64_t> hashes;
    for (const auto& form : SavedForms)
    {
        SCOPED_TRACE(form.Path);
        Open(form.Path);
        EXPECT_EQ(Dumps(), saved) << "reloaded to the same objects";

        if (hashes.empty())
        {
            Page().OnPlayButton(nullptr, nullptr, nullptr);
            ASSERT_TRUE(m_Rig.Play(input.Text()));
            ASSERT_TRUE(Page().IsPlaying());
            Vorn::IGame& game = *Page().GetGame();
            EXPECT_EQ(game.GetEndState(), Vorn::IGame::Playing) << "neither won nor lost yet";
            EXPECT_TRUE(game.HasPlayerControl()) << "the level waits for the player no more";
            Piece* target = FindPiece(moved);
            ASSERT_NE(target, nullptr);
            EXPECT_NE(target->GetInteractionType(), 0) << "the player may hold it";
            const Math::Vec2 pixel = m_Rig.ScreenPoint(target->GetGrabOffset());
            Page().OnStopButton(nullptr, nullptr, nullptr);
            input.Frame({RecordedFrames::Move(pixel)}).Frame({"button 0 down"});
            for (int i = 1; i <= 20; ++i)
                input.Frame({RecordedFrames::Move(pixel + Math::Vec2(0.0f, -5.0f * static_cast<float>(i)))});
            input.Frame({"button 0 up"});
        }
        std::vector<System::EntityId> held;
        hashes.push_back(PlayAndHash(input, held));
        EXPECT_EQ(held, std::vector<System::EntityId>{moved}) << "the drag held the piece, and only it";
    }
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes[0], hashes[1]) << "the same state after " << PlayedFrames << " steps";
    EXPECT_EQ(TestSupport::ErrorLines(m_Rig.Log().Text()), "");
}

TEST_F(LevelEditorDemoTest, TheEditorShowsItsToolbarTabsAndEveryPlaceablePieceInItsWorldInWholeWords)
{
    UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
    const std::string inventory = "/LevelEditor/Inventory";
    // Every button the page binds, labelled through the translations.
    for (const char* name :
         {"InventoryWindowNew", "InventoryWindowOpen", "InventoryWindowImport", "InventoryWindowSave",
          "InventoryWindowSaveas", "InventoryWindowMain", "InventoryWindowSelect", "InventoryWindowMove",
          "InventoryWindowErase", "InventoryWindowGlobal", "InventoryWindowPlay", "InventoryWindowPlay_ff",
          "InventoryWindowStop", "InventoryButtonMountain", "InventoryButtonIce", "InventoryButtonVolcano",
          "InventoryButtonSpace", "InventoryButtonCenterPiece"})
    {
        SCOPED_TRACE(name);
        UI::Widget* button = widgets.FindWidget(inventory + "/" + name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->GetVisible());
        const std::string text = button->GetShownText();
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("UNK STR"), std::string::npos);
        EXPECT_NE(text[0], '#');
    }
    ASSERT_NE(widgets.FindWidget("/LevelEditor/Prop/PropWindow"), nullptr);
    EXPECT_TRUE(widgets.FindWidget("/LevelEditor/Prop/PropWindow")->GetVisible());

    // One world window at a time, and every placeable piece's button, with its four pictures, in the
    // window of its world.
    const char* const windows[] = {"InventoryWindowCenterPiece", "InventoryWindowMountain",
                                   "InventoryWindowIce", "InventoryWindowVolcano", "InventoryWindowSpace"};
    int shownWindows = 0;
    for (const char* window : windows)
        shownWindows += widgets.FindWidget(inventory + "/" + window)->GetVisible() ? 1 : 0;
    EXPECT_EQ(shownWindows, 1);
    int placeable = 0;
    for (const auto& entry : CF::TemplateFactory::Inst().GetTemplates())
    {
        auto* piece = dynamic_cast<Piece*>(entry.second->GetInst());
        if (!piece || !piece->GetPlaceable())
            continue;
        SCOPED_TRACE(entry.first);
        ++placeable;
        const int world = piece->GetWitchWorld();
        ASSERT_GE(world, Vorn::PW_Normal);
        ASSERT_LE(world, Vorn::PW_Space);
        const UI::Button* found = nullptr;
        for (const UI::Widget* child : widgets.FindWidget(inventory + "/" + windows[world])->GetChildren())
            if (child->GetName().compare(0, entry.first.size() + 2, entry.first + "__") == 0)
                found = dynamic_cast<const UI::Button*>(child);
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found->GetNormalMaterial().GetId(), 0u);
        EXPECT_NE(found->GetHoverMaterial().GetId(), 0u);
        EXPECT_NE(found->GetPressMaterial().GetId(), 0u);
        EXPECT_NE(found->GetDisableMaterial().GetId(), 0u);
    }
    EXPECT_GE(placeable, 10);

    // Texts wrap between words only.
    std::vector<std::string> split;
    int laidOut = 0;
    FindSplitWords(*widgets.GetRoot(), split, laidOut);
    EXPECT_GT(laidOut, 20);
    EXPECT_EQ(split, std::vector<std::string>());
    EXPECT_EQ(TestSupport::ErrorLines(m_Rig.Log().Text()), "");
}

} // namespace
