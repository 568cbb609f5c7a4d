// Script links on the demo data through the program: a relation group taken from the inventory and
// right-dragged onto the level's crate and plank shows blue arrows; saved in both forms and opened again,
// each keeps both links, through Play and Stop.
#include "CF/ClassFactory.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "TestSupport/LogCapture.h"
#include "UI/Widget.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "Vorn/ScriptRelGroup.h"
#include "support/DemoEditorRig.h"

#include <gtest/gtest.h>

#include <string>
#include <strings.h>

namespace ScriptDemoTests
{

using EditorTest::DemoEditorRig;
using EditorTest::RecordedFrames;
using Vorn::LevelEditor;
using Vorn::Piece;
using Vorn::ScriptPiece;

const char* const DemoLevel = "DATA/levels/mountains/first_gap.blv";
const struct
{
    const char* Path;
    DWORD Filter;
} SavedForms[] = {{"@/linked.blv", 3}, {"@/linked.xlv", 2}};

// Template names are kept in lower case.
bool SameName(const System::TString& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

class ScriptDemoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Rig.DemoFolder().empty()) << "the test command names the demo data's folder";
        ASSERT_TRUE(m_Rig.Start()) << m_Rig.Log().Text();
    }

    LevelEditor& Page() { return m_Rig.Page(); }

    void Open(const char* path)
    {
        m_Rig.Dialogs().QueueFile(path);
        Page().OnOpenLevelButton(nullptr, nullptr, nullptr);
        EXPECT_TRUE(m_Rig.Frames(1));
    }
    Piece* FindByTemplate(const char* name)
    {
        for (Piece* piece : Page().GetPieces())
            if (SameName(piece->GetTemplate(), name))
                return piece;
        return nullptr;
    }
    Vorn::ScriptRelGroup* FindGroup()
    {
        for (Piece* piece : Page().GetPieces())
            if (piece->GetClassId() == Vorn::ScriptRelGroup::StaticClassId)
                return static_cast<Vorn::ScriptRelGroup*>(piece);
        return nullptr;
    }
    // The inventory button that makes pieces of the template.
    UI::Widget* InventoryButton(const char* templateName)
    {
        for (const auto& entry : Page().GetInventory())
            if (SameName(entry.second->TemplateName, templateName) && entry.second->Button)
                return entry.second->Button;
        return nullptr;
    }
    // A right drag from one level point to another, each reached and held still for a frame.
    static void RightDrag(RecordedFrames& frames, const Math::Vec2& from, const Math::Vec2& to)
    {
        frames.Frame({RecordedFrames::Move(from)})
            .Frame()
            .Frame({"button 1 down"})
            .Frame({RecordedFrames::Move((from + to) * 0.5f)})
            .Frame({RecordedFrames::Move(to)})
            .Frame()
            .Frame({"button 1 up"})
            .Frame();
    }
    bool DrawsBlueArrowFrom(const Math::Vec3& from)
    {
        for (const auto& shape : Utilities::GizmoDrawer::Inst().GetShapes())
            if (shape.Kind == Utilities::GizmoDrawer::ShapeKind::Line &&
                shape.Colors[0] == Math::Color(0, 0, 1, 1) &&
                (Math::Vec2(shape.From.x, shape.From.y) - Math::Vec2(from.x, from.y)).Length() < 0.01f)
                return true;
        return false;
    }

    DemoEditorRig m_Rig;
};

TEST_F(ScriptDemoTest, AGroupLinkedToTheCrateAndThePlankKeepsBothLinksInEitherFormThroughPlayAndStop)
{
    Open(DemoLevel);
    Piece* crate = FindByTemplate("Crate");
    Piece* plank = FindByTemplate("Plank");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(plank, nullptr);
    const ScriptPiece::IdList links = {crate->GetId(), plank->GetId()};

    // The view over both, the group to be put down above the crate.
    const Math::Vec3 middle = (crate->GetPosition() + plank->GetPosition()) * 0.5f;
    Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(Math::Vec3(middle.x, middle.y, 250.0f));
    camera->SetLookat(Math::Vec3(middle.x, middle.y, 0.0f));
    ASSERT_TRUE(m_Rig.Frames(1));
    const Math::Vec3 groupAt = crate->GetPosition() + Math::Vec3(0.0f, 20.0f, 0.0f);
    UI::Widget* button = InventoryButton("ScriptGroup");
    ASSERT_NE(button, nullptr) << "the group is in the inventory";

    // The button's click makes the group at the pointer and drags it; the pointer puts it down.
    Page().OnInventoryButtonClick(button, nullptr, nullptr);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeDragging);
    RecordedFrames input;
    input.Frame({RecordedFrames::Move(m_Rig.ScreenPoint(groupAt))})
        .Frame()
        .Frame({"button 0 down"})
        .Frame({"button 0 up"})
        .Frame();
    ASSERT_TRUE(m_Rig.Play(input.Text()));
    Vorn::ScriptRelGroup* group = FindGroup();
    ASSERT_NE(group, nullptr) << "made from the inventory";
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle) << "put down";

    RecordedFrames linking;
    const Math::Vec2 groupPixel = m_Rig.ScreenPoint(group->GetPosition());
    RightDrag(linking, groupPixel, m_Rig.ScreenPoint(crate->GetPosition()));
    RightDrag(linking, groupPixel, m_Rig.ScreenPoint(plank->GetPosition()));
    ASSERT_TRUE(m_Rig.Play(linking.Text()));
    EXPECT_EQ(group->GetRelationshipIds(), links);
    // The group's camera pass, as each frame runs it (the frame's shapes are gone once it ends); what the
    // pass queued for drawing is drawn and dropped by the frame that follows.
    Utilities::GizmoDrawer::Inst().Clear();
    group->CameraUpdate(*camera, 0);
    const bool blue = DrawsBlueArrowFrom(group->GetPosition());
    ASSERT_TRUE(m_Rig.Frames(1));
    EXPECT_TRUE(blue) << "the links show as blue arrows";

    for (const auto& form : SavedForms)
    {
        m_Rig.Dialogs().QueueFile(form.Path, form.Filter);
        Page().OnSaveLevelAsButton(nullptr, nullptr, nullptr);
    }
    for (const auto& form : SavedForms)
    {
        SCOPED_TRACE(form.Path);
        // The level without the group first, so the group found is the one read from the saved file.
        Open(DemoLevel);
        ASSERT_EQ(FindGroup(), nullptr);
        Open(form.Path);
        ASSERT_NE(FindGroup(), nullptr);
        EXPECT_EQ(FindGroup()->GetRelationshipIds(), links);
        Page().OnPlayButton(nullptr, nullptr, nullptr);
        ASSERT_TRUE(Page().IsPlaying());
        ASSERT_TRUE(m_Rig.Frames(10));
        ASSERT_NE(FindGroup(), nullptr);
        EXPECT_EQ(FindGroup()->GetRelationshipIds(), links) << "in play";
        Page().OnStopButton(nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_Rig.Frames(1));
        ASSERT_NE(FindGroup(), nullptr);
        EXPECT_EQ(FindGroup()->GetRelationshipIds(), links) << "after Stop";
    }
    EXPECT_EQ(TestSupport::ErrorLines(m_Rig.Log().Text()), "");
}

} // namespace ScriptDemoTests
