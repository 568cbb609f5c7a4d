// The editing interface the page sets up when it begins: the layer buttons, the toolbar's and the world
// tabs' handlers, the light editor's buttons, a layout without Play and Stop, and the play page, which
// sets up only its counters.
#include "CF/XMLSerializer.h"
#include "Cam/EditorCameraController.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/IKeyboard.h"
#include "Msg/Message.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/Pointer.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Light.h"
#include "Vorn/LightsManager.h"
#include "Vorn/Piece.h"
#include "support/EditorInterface.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using EditorTest::EditorRig;
using Vorn::LevelEditor;

// A layer whose name is longer than a layer button shows.
const char* const LongLayerName = "Backgrounds1";

// A light file of that many lights at their defaults.
std::string LightFileOf(int count)
{
    std::vector<char> bytes(1 << 16);
    System::MemoryStream stream(bytes.data(), bytes.size(), false);
    CF::XMLSerializer serializer(stream);
    for (int i = 0; i < count; ++i)
    {
        CF::IPropContainer* light = Vorn::Light::Inst();
        serializer.Open(light, nullptr);
        light->Serialize(&serializer, nullptr);
        serializer.Close(light);
        light->Destruct(true);
    }
    return "<Light>\n\n" + std::string(bytes.data(), stream.Tell()) + "</Light>\n\n";
}

class LevelEditorWidgetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Entities::EntitiesManager::Inst().GetRenderingLayerId(LongLayerName, true);
        m_Log.Clear();
        EditorTest::LoadEditorInterface(m_Rig, Options());
        m_Rig.TakeEvents();
    }
    virtual EditorTest::InterfaceOptions Options() const { return EditorTest::InterfaceOptions(); }

    LevelEditor& Page() { return m_Rig.Page(); }
    UI::Widget* Find(const std::string& path) { return UI::WidgetManager::Inst()->FindWidget(path, false); }
    UI::Widget* Toolbar(const std::string& name) { return Find("/LevelEditor/Inventory/" + name); }
    bool Raise(UI::Widget* widget, const char* event)
    {
        Msg::Message message;
        return widget->RaiseEvent(event, message);
    }
    // A drag of one crate: the editor is busy.
    void StartDrag()
    {
        Page().Select(m_Rig.AddCrate(0.0f, 0.0f));
        Page().StartSelectionDrag(false);
        ASSERT_TRUE(Page().IsBusy());
    }

    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
};

TEST_F(LevelEditorWidgetsTest, EachRenderingLayerGetsAButtonInARow)
{
    const auto& layers = Entities::EntitiesManager::Inst().GetRenderingLayers();
    const auto& buttons = Page().GetLayerButtons();
    ASSERT_EQ(buttons.size(), layers.size());
    bool longSeen = false;
    for (std::size_t i = 0; i < layers.size(); ++i)
    {
        SCOPED_TRACE(layers[i].Name.c_str());
        const UI::Button* button = buttons[i];
        EXPECT_EQ(button->GetName(), "Layer_" + layers[i].Name);
        EXPECT_EQ(button->GetText(), layers[i].Name.substr(0, 9));
        EXPECT_EQ(button->GetParentPath(), "/LevelEditor");
        EXPECT_EQ(Find("/LevelEditor/Layer_" + layers[i].Name), button);
        // From the template's place, each the width of the one before and 0.005 further.
        const float x =
            EditorTest::LayerButtonX + static_cast<float>(i) * (EditorTest::LayerButtonWidth + 0.005f);
        EXPECT_NEAR(button->GetPosition().x, x, 1e-5f);
        EXPECT_NEAR(button->GetPosition().y, EditorTest::LayerButtonY, 1e-6f);
        longSeen = longSeen || layers[i].Name == LongLayerName;
    }
    EXPECT_TRUE(longSeen);
    EXPECT_EQ(Find(std::string("/LevelEditor/Layer_") + LongLayerName)->GetText(), "Backgroun");
}

TEST_F(LevelEditorWidgetsTest, ALayerButtonShowsAndHidesItsLayer)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    const int gizmo = entities.GetRenderingLayerId("Gizmo", false);
    auto* button = static_cast<UI::Button*>(Find("/LevelEditor/Layer_Gizmo"));
    ASSERT_NE(button, nullptr);

    // The button's toggle has flipped when its event comes.
    button->SetToggleState(0);
    Raise(button, UI::PointerClickEvent);
    EXPECT_FALSE(entities.IsVisible(gizmo));
    EXPECT_FALSE(Utilities::GizmoDrawer::Inst().IsEnabled()) << "the gizmo drawer follows its layer";
    button->SetToggleState(1);
    Raise(button, UI::PointerClickEvent);
    EXPECT_TRUE(entities.IsVisible(gizmo));
    EXPECT_TRUE(Utilities::GizmoDrawer::Inst().IsEnabled());

    // The update sets each button from its layer.
    const int script = entities.GetRenderingLayerId("Script", false);
    Page().SetLayerVisible(script, false);
    Page().Update(20.0f, false);
    EXPECT_EQ(static_cast<UI::Button*>(Find("/LevelEditor/Layer_Script"))->GetToggleState(), 0);
}

TEST_F(LevelEditorWidgetsTest, TheMainAndGlobalButtonsActOnlyWhileTheEditorIsIdle)
{
    EXPECT_FALSE(Raise(Toolbar("InventoryWindowMain"), UI::PointerUnClickEvent));
    EXPECT_EQ(m_Rig.TakeEvents(), "OnPause ");

    Vorn::LevelProperties* level = Page().GetContext()->CurrentLevel;
    ASSERT_NE(level, nullptr);
    Page().Select(m_Rig.AddCrate(5.0f, 5.0f));
    EXPECT_FALSE(Raise(Toolbar("InventoryWindowGlobal"), UI::PointerUnClickEvent));
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_EQ(Page().GetSelection().front(), level) << "the level's properties alone";

    Page().ClearSelection();
    StartDrag();
    Raise(Toolbar("InventoryWindowMain"), UI::PointerUnClickEvent);
    EXPECT_EQ(m_Rig.TakeEvents(), "");
    Raise(Toolbar("InventoryWindowGlobal"), UI::PointerUnClickEvent);
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_NE(Page().GetSelection().front(), level);
}

TEST_F(LevelEditorWidgetsTest, AWorldTabShowsItsWindowAndHidesTheOthers)
{
    const char* const worlds[] = {"Mountain", "Ice", "Volcano", "Space", "CenterPiece"};
    for (const char* shown : worlds)
    {
        SCOPED_TRACE(shown);
        EXPECT_FALSE(Raise(Toolbar(std::string("InventoryButton") + shown), UI::PointerUnClickEvent));
        for (const char* world : worlds)
            EXPECT_EQ(Toolbar(std::string("InventoryWindow") + world)->GetVisible(), world == shown) << world;
    }
}

TEST_F(LevelEditorWidgetsTest, TheLightEditButtonSelectsTheComboBoxsLightWhenThereIsOne)
{
    Vorn::LightsManager lights;
    Page().GetContext()->Lights = &lights;
    Vorn::Piece* crate = m_Rig.AddCrate(0.0f, 0.0f);
    Page().Select(crate);

    // The combo box selects nothing (-1, taken as 0) and the list is empty: the selection stays.
    EXPECT_TRUE(Raise(Find("/LightEditor/LightEditButton"), UI::PointerUnClickEvent));
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_EQ(Page().GetSelection().front(), crate);
    EXPECT_TRUE(Raise(Find("/LightEditor/LightSaveButton"), UI::PointerUnClickEvent));

    m_Rig.Data().Write("lights/two.light", LightFileOf(2));
    ASSERT_TRUE(lights.LoadLightFile("lights/two.light"));
    ASSERT_EQ(lights.GetLights().size(), 2u);
    EXPECT_TRUE(Raise(Find("/LightEditor/LightEditButton"), UI::PointerUnClickEvent));
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_EQ(Page().GetSelection().front(), lights.GetLights()[0]);
    EXPECT_EQ(lights.GetLights()[0]->GetContext(), Page().GetContext()) << "the light reaches the page";

    Page().ClearSelection();
    Page().GetContext()->Lights = nullptr;
}

class LevelEditorWidgetsWithoutPlayTest : public LevelEditorWidgetsTest
{
protected:
    EditorTest::InterfaceOptions Options() const override
    {
        EditorTest::InterfaceOptions options;
        options.PlayAndStop = false;
        return options;
    }
};

TEST_F(LevelEditorWidgetsWithoutPlayTest, AMissingPlayOrStopButtonIsLoggedAndTheRestIsBound)
{
    EXPECT_EQ(m_Log.Count("ERROR> The layout has no button"), 2) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("/LevelEditor/Inventory/InventoryWindowPlay"));
    EXPECT_TRUE(m_Log.Contains("/LevelEditor/Inventory/InventoryWindowStop"));
    Raise(Toolbar("InventoryWindowMain"), UI::PointerUnClickEvent);
    EXPECT_EQ(m_Rig.TakeEvents(), "OnPause ");
}

TEST_F(LevelEditorWidgetsTest, ThePlayPageSetsUpItsCountersAndNoEditingWidget)
{
    Page().SetGameMode(true);
    EditorTest::ReenterWithLayout(m_Rig);
    m_Rig.TakeEvents();

    EXPECT_TRUE(Page().GetLayerButtons().empty());
    EXPECT_TRUE(Page().GetInventory().empty());
    EXPECT_EQ(Find("/LevelEditor/Layer_Gizmo"), nullptr);
    Raise(Toolbar("InventoryWindowMain"), UI::PointerUnClickEvent);
    EXPECT_EQ(m_Rig.TakeEvents(), "") << "no toolbar handler";

    // The frame-rate label is one of the counters.
    Page().Update(600.0f, false);
    EXPECT_EQ(Find("/GameUI/Stats")->GetText().substr(0, 4), "fps:");
    Page().SetGameMode(false);
    EditorTest::ReenterWithLayout(m_Rig);
}

// The first pointer over the level: its buttons are looked at only in the editing area, below the
// toolbar band and left of the property window.
class EditingAreaTest : public LevelEditorWidgetsTest
{
protected:
    enum class Place
    {
        Toolbar,
        TopEdge, // exactly 0.182 of the height down: still the toolbar's
        Level,
        PropertyEdge, // exactly 0.7 of the width across: the property window's
    };
    struct Move
    {
        Place Where;
        bool Down;
        bool Alt;
    };

    void SetUp() override
    {
        LevelEditorWidgetsTest::SetUp();
        UI::WidgetManager::Inst()->GetDim(&m_Width, &m_Height);
        ASSERT_GT(m_Height, 0u);
        Pointer().SetTracksMouse(false);
        Pointer().SetActive(true);
        // The area flag and the button states are shared by every page: start outside with nothing held.
        Step({Place::Level, false, false});
        Step({Place::Toolbar, false, false});
        m_Crate = m_Rig.AddCrate(50.0f, 50.0f);
    }
    void TearDown() override { Step({Place::Level, false, false}); }

    UI::Pointer& Pointer() { return *UI::WidgetManager::Inst()->GetPointer(0); }
    Math::Vec2 Pixels(Place place) const
    {
        const float w = static_cast<float>(m_Width);
        const float h = static_cast<float>(m_Height);
        switch (place)
        {
        case Place::Toolbar:
            return Math::Vec2(0.3f * w, 0.1f * h);
        case Place::TopEdge:
            return Math::Vec2(0.3f * w, 0.182f * h);
        case Place::Level:
            return Math::Vec2(0.3f * w, 0.5f * h);
        case Place::PropertyEdge:
            return Math::Vec2(0.7f * w, 0.5f * h);
        }
        return Math::Vec2(0.0f, 0.0f);
    }
    void Step(const Move& move)
    {
        if (move.Alt != m_AltHeld)
            m_Rig.HoldKeys({Input::Key::LeftAlt}, move.Alt);
        m_AltHeld = move.Alt;
        Pointer().SetPixelPosition(Pixels(move.Where));
        Pointer().SetButtonDown(0, move.Down);
        Page().Update(20.0f, false);
    }

    unsigned m_Width = 0;
    unsigned m_Height = 0;
    bool m_AltHeld = false;
    Vorn::Piece* m_Crate = nullptr;
};

TEST_F(EditingAreaTest, APressCountsOnlyWhenItBeginsInTheEditingAreaWithoutAlt)
{
    using P = Place;
    const struct
    {
        const char* Name;
        std::vector<Move> Moves;
        bool Handled; // a press on empty level clears the selection
    } cases[] = {
        {"a press in the area", {{P::Level, false, false}, {P::Level, true, false}}, true},
        {"a press at the toolbar's lower edge",
         {{P::TopEdge, false, false}, {P::TopEdge, true, false}},
         false},
        {"a press at the property window's edge",
         {{P::PropertyEdge, false, false}, {P::PropertyEdge, true, false}},
         false},
        {"a press begun in the toolbar and held into the area",
         {{P::Toolbar, true, false}, {P::Level, true, false}, {P::Level, true, false}},
         false},
        {"released in the area, then pressed again",
         {{P::Toolbar, true, false},
          {P::Level, true, false},
          {P::Level, false, false},
          {P::Level, true, false}},
         true},
        {"a press with Alt held", {{P::Level, false, false}, {P::Level, true, true}}, false},
        // Alt leaves the area flag as it was: set before, the held button counts once Alt is let go.
        {"Alt let go over a held press",
         {{P::Level, false, false}, {P::Level, true, true}, {P::Level, true, false}},
         true},
        {"Alt held while entering the area",
         {{P::Toolbar, false, false}, {P::Level, false, true}, {P::Level, true, false}},
         false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name);
        Page().ClearSelection();
        Page().Select(m_Crate);
        for (const Move& move : entry.Moves)
            Step(move);
        EXPECT_EQ(Page().GetSelection().empty(), entry.Handled);
        // Let go in the area, which ends any press, then leave it.
        Step({Place::Level, false, false});
        Step({Place::Toolbar, false, false});
    }
}

TEST_F(EditingAreaTest, TheEditingCameraLetsGoOfThePointerOverAWindow)
{
    Entities::Camera* camera = m_Rig.AddCamera(Math::Vec3(0.0f, 0.0f, 200.0f));
    auto* controller = static_cast<Cam::EditorCameraController*>(Cam::EditorCameraController::Inst());
    camera->AddController(controller, true);
    const struct
    {
        Math::Vec2 Fraction; // of the screen
        bool Active;
    } cases[] = {{{0.85f, 0.5f}, false}, {{0.3f, 0.5f}, true}, {{0.85f, 0.6f}, false}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << entry.Fraction.x << ", " << entry.Fraction.y);
        Pointer().SetPixelPosition(Math::Vec2(entry.Fraction.x * static_cast<float>(m_Width),
                                              entry.Fraction.y * static_cast<float>(m_Height)));
        UI::WidgetManager::Inst()->Update(20.0f);
        Page().Update(20.0f, false);
        EXPECT_EQ(controller->GetActive(), entry.Active);
    }
}

TEST_F(EditingAreaTest, TheUpdateKeepsThePieceUnderThePointerOnlyWhileEditing)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetPosition(Math::Vec3(0.0f, 0.0f, 100.0f));
    camera->SetLookat(Math::Vec3(0.0f, 0.0f, 0.0f));
    camera->ToRenderer();
    Page().CameraUpdate(*camera, 0);
    Vorn::Piece* crate = m_Rig.AddCrate(0.0f, 0.0f, 2.0f, 2.0f);
    const New3D::DisplayInfo* display = New3D::DX8RenderManager::Inst()->GetDisplayInfo();
    const Math::Vec2 centre(display->Width * 0.5f, display->Height * 0.5f);

    Pointer().SetPixelPosition(centre);
    Page().Update(20.0f, false);
    EXPECT_EQ(Page().GetHoveredPiece(), crate);
    Pointer().SetPixelPosition(centre + Math::Vec2(display->Width * 0.15f, 0.0f));
    Page().Update(20.0f, false);
    EXPECT_EQ(Page().GetHoveredPiece(), nullptr);

    // The play page picks nothing.
    Page().SetGameMode(true);
    Pointer().SetPixelPosition(centre);
    Page().Update(20.0f, false);
    Page().SetGameMode(false);
    EXPECT_EQ(Page().GetHoveredPiece(), nullptr);
    camera->Destruct(true);
}

} // namespace
