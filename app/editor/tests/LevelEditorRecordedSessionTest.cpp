// The editor driven as a user drives it: recorded input (the input stand-in's text form) played through
// the application's frame loop selects a piece, drags it, turns it with the gizmo's "GizmoRR", switches a
// property in the property window, saves the level as ".xlv" through the file dialog and opens it again;
// the opened level holds the piece where it was put, turned and with the property switched.
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "CF/TemplateFactory.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8RenderManager.h"
#include "OSWin/ScriptedDialogs.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "Vorn/PieceCreation.h"
#include "support/EditorInterface.h"
#include "support/EditorRig.h"
#include "support/PieceRig.h"
#include "support/RecordedInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace EditorTest
{

// A piece with one switch that the property window shows as a check box.
class RecordedLamp : public PieceTest::TestPiece
{
    CF_DECLARE_CLASS(RecordedLamp, PieceTest::TestPiece, 0x7E57E0B7)
public:
    const bool& GetLit() const { return m_Lit; }
    void SetLit(const bool& lit) { m_Lit = lit; }

private:
    bool m_Lit = false;
};

CF_IMPLEMENT_CLASS(RecordedLamp, "RecordedLamp", 1)

void RecordedLamp::Describe(CF::ClassBuilder<RecordedLamp>& c)
{
    c.Property<CF::PRT_Bool>("Lit", &RecordedLamp::GetLit, &RecordedLamp::SetLit, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:Lit"));
}

} // namespace EditorTest

namespace
{

using EditorTest::RecordedLamp;
using Vorn::LevelEditor;
using Vorn::Piece;

constexpr float GizmoStep = 0.3926991f;

class RecordedSessionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RecordedLamp::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        m_Rig.Data().Write("templates/recorded/Lamp.tpl", "<Template parent=\"RecordedLamp\"/>");
        CF::TemplateFactory::Inst().LoadTemplates("templates/recorded/", false, false);
        System::FileAccessor::Inst()->Mount("@", m_User.Path(),
                                            System::FileAccessor::Read | System::FileAccessor::Write);
        m_PreviousDialogs = OSWin::SetDialogs(&m_Dialogs);
        m_Rig.AddCamera(Math::Vec3(0.0f, 0.0f, 200.0f));
        // Entering the page again puts the camera above the level's origin.
        EditorTest::LoadEditorInterface(m_Rig);
        New3D::DX8RenderManager::Inst()->GetDisplayDim(&m_Width, &m_Height);
    }
    void TearDown() override { OSWin::SetDialogs(m_PreviousDialogs); }

    LevelEditor& Page() { return m_Rig.Page(); }

    // Plays the frames through the frame loop, as the application's pump does.
    void Play(const std::vector<std::string>& frames)
    {
        std::string text = "size " + std::to_string(m_Width) + " " + std::to_string(m_Height) + "\n";
        for (std::size_t i = 0; i < frames.size(); ++i)
            text += "frame " + std::to_string(i) + " 20\n" + frames[i];
        ASSERT_TRUE(EditorTest::PlayThroughFrameLoop(m_Rig.App(), text, m_Width, m_Height)) << m_Log.Text();
    }
    static std::string Move(const Math::Vec2& pixel)
    {
        return "move " + std::to_string(static_cast<int>(pixel.x)) + " " +
               std::to_string(static_cast<int>(pixel.y)) + "\n";
    }
    // A frame that moves the pointer to the pixel, one that presses the main button and one that lets go.
    static std::vector<std::string> Click(const Math::Vec2& pixel)
    {
        return {Move(pixel), "button 0 down\n", "button 0 up\n"};
    }

    // The middle of a widget of the property window, in pixels.
    Math::Vec2 PropWindowWidget(const char* name)
    {
        UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
        UI::Widget* window = nullptr;
        UI::Widget* widget = nullptr;
        for (UI::Widget* candidate : widgets.FindWidget("/LevelEditor/Prop", false)->GetChildren())
            if (candidate->GetName() == "PropWindow")
                window = candidate;
        if (window)
            for (UI::Widget* candidate : window->GetChildren())
                if (candidate->GetName() == name)
                    widget = candidate;
        EXPECT_NE(widget, nullptr) << name;
        if (!widget)
            return Math::Vec2(0.0f, 0.0f);
        const UI::Rect rect = widget->GetPixelRect();
        return rect.Min + rect.Size * 0.5f;
    }
    // A toolbar button moved to its own place at the right of the toolbar, so that a click finds it.
    Math::Vec2 ToolbarButton(const char* name, float x)
    {
        UI::Widget* button =
            UI::WidgetManager::Inst()->FindWidget(std::string("/LevelEditor/Inventory/") + name, false);
        EXPECT_NE(button, nullptr) << name;
        if (!button)
            return Math::Vec2(0.0f, 0.0f);
        button->SetPosition(Math::Vec2(x, 0.1f));
        const UI::Rect rect = button->GetPixelRect();
        return rect.Min + rect.Size * 0.5f;
    }

    TestSupport::LogCapture m_Log;
    EditorTest::EditorRig m_Rig;
    TestSupport::ScratchFolder m_User;
    OSWin::ScriptedDialogs m_Dialogs;
    OSWin::IDialogs* m_PreviousDialogs = nullptr;
    unsigned m_Width = 0;
    unsigned m_Height = 0;
};

TEST_F(RecordedSessionTest, ASelectedPieceDraggedTurnedAndSwitchedIsFoundSoInTheReopenedLevel)
{
    Piece* lamp = Vorn::CreatePiece("Lamp", Math::Mat4::Identity, 0);
    ASSERT_NE(lamp, nullptr);
    Page().AddPiece(lamp, "Lamp");
    Entities::EntitiesManager::Inst().Flush();
    lamp->SetStaticBBox(Math::AABB(Math::Vec3(-2.0f, -2.0f, -1.0f), Math::Vec3(2.0f, 2.0f, 1.0f)));

    // Over the lamp at the screen's middle (the camera looks straight down at it): a frame to draw the
    // view, a press, a drag to the right and down inside the editing area, the release.
    const Math::Vec2 middle(m_Width * 0.5f, m_Height * 0.5f);
    Play({Move(middle), "", "button 0 down\n", Move(middle + Math::Vec2(50.0f, 20.0f)),
          Move(middle + Math::Vec2(100.0f, 40.0f)), "", "button 0 up\n"});
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    ASSERT_EQ(Page().GetSelection().front(), lamp);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle) << "dropped";
    const Math::Vec3 dropped = lamp->GetPosition();
    EXPECT_NE(dropped, Math::Vec3(0.0f, 0.0f, 0.0f)) << "dragged away";
    EXPECT_TRUE(Page().IsOnPlacementGrid(dropped)) << "and put down on the grid";

    // The gizmo's positive small turn, then the lamp's switch in the property window.
    Play(Click(PropWindowWidget("GizmoRR")));
    Play(Click(PropWindowWidget("#props:Lit")));
    EXPECT_TRUE(static_cast<RecordedLamp*>(lamp)->GetLit());
    EXPECT_NEAR(lamp->GetTransform().GetVector(0).x, std::cos(GizmoStep), 1e-5f);

    // Saved as an XML level through the dialog, then opened again.
    m_Dialogs.QueueFile("@/session.xlv", 2);
    Play(Click(ToolbarButton("InventoryWindowSaveas", 0.9f)));
    ASSERT_FALSE(m_User.ReadFile("session.xlv").empty());
    EXPECT_EQ(m_User.ReadFile("session.xlv").compare(0, 6, "<Scene"), 0) << "written as XML";
    m_Dialogs.QueueFile("@/session.xlv");
    Play(Click(ToolbarButton("InventoryWindowOpen", 0.8f)));

    RecordedLamp* opened = nullptr;
    for (Piece* piece : Page().GetPieces())
        if (piece->GetClassId() == RecordedLamp::StaticClassId)
            opened = static_cast<RecordedLamp*>(piece);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(static_cast<Piece*>(opened), lamp) << "read from the file";
    EXPECT_EQ(opened->GetPosition(), dropped);
    const Math::Mat4& turned = opened->GetTransform();
    EXPECT_NEAR(turned.GetVector(0).x, std::cos(GizmoStep), 1e-5f);
    EXPECT_NEAR(turned.GetVector(0).y, -std::sin(GizmoStep), 1e-5f);
    EXPECT_NEAR(turned.GetVector(1).x, std::sin(GizmoStep), 1e-5f);
    EXPECT_TRUE(opened->GetLit());
}

} // namespace
