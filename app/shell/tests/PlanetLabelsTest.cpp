/*
 * Checks what a planet does with the widgets around it: the labels it copies from templates, where
 * and when they show, the hover value it reads from the pointer, and the glow and scale that
 * answer a hover. Each test adds planets through the rig, drives them with activation, a step or a
 * camera pass, then looks the widgets up by path or the glow up by entity id. The widget manager,
 * the log and the main display list are shared by the planets of a test, so looped cases clear or
 * release what they leave.
 */
#include "Entities/EntitiesManager.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "UI/WidgetManager.h"
#include "Vorn/Planet.h"
#include "support/PlanetRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using ShellTest::PlanetRig;

// Searches afresh on each call, so a widget the planet has just made is found; null means that no
// widget has that path.
UI::Widget* Widget(const std::string& path)
{
    return UI::WidgetManager::Inst()->FindWidget(path.c_str());
}

class PlanetLabelsTest : public ::testing::Test
{
protected:
    // A camera pass leaves the planet's markers and path batch queued in the display manager's
    // list. This runs while m_Rig still exists, so the list lets go of them before the rig and its
    // planets are destroyed.
    void TearDown() override { New3D::DX8DisplayManager::Inst()->GetMainDisplayList()->Clear(); }

    PlanetRig m_Rig;
};

TEST_F(PlanetLabelsTest, APlanetMakesItsLabelFromTheTemplate)
{
    struct Case
    {
        const char* name;
        const char* label;
        // Null when the label is already there and no creation line may be logged.
        const char* logged;
    };
    // The log counts planets from 0 and the widget names from 1: planet 3 gets PlanetLabel4.
    // Planet 0 uses PlanetLabel1, the template itself, so nothing is created for it.
    const Case cases[] = {
        {"mountains", "/PlanetSystemUI/PlanetLabel1", nullptr},
        {"DSmountains", "/PlanetSystemUI/PlanetLabel4", "Creating label for planet 3\n"},
    };
    for (const Case& c : cases)
    {
        // Emptied before each planet, so that a line logged for an earlier one cannot satisfy the
        // checks below.
        m_Rig.Log().Clear();
        m_Rig.AddPlanet(c.name, Math::Vec3(600, 0, 0));
        EXPECT_NE(Widget(c.label), nullptr) << c.name;
        EXPECT_EQ(m_Rig.Log().Contains("Creating label for planet"), c.logged != nullptr) << c.name;
        if (c.logged)
        {
            EXPECT_TRUE(m_Rig.Log().Contains(c.logged)) << c.name;
        }
    }
    // A second planet of the same row finds its label made.
    m_Rig.Log().Clear();
    m_Rig.AddPlanet("DSmountains", Math::Vec3(900, 0, 0));
    EXPECT_FALSE(m_Rig.Log().Contains("Creating label"));
}

TEST_F(PlanetLabelsTest, ActivationMakesTheMissingLevelLabelsAndImagesOnce)
{
    // Level 1 uses the template widgets, so five levels need four copies of each kind, numbered 2
    // to 5.
    m_Rig.AddPlanetMesh("five", ShellTest::CircleTags(5, 100.0f, 0.2f), 100.0f);
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0), "five");
    m_Rig.Log().Clear();
    planet->SetActive(true, false);
    std::string expected;
    for (int n = 2; n <= 5; ++n)
    {
        expected += "Creating label for level " + std::to_string(n) + "\n";
        expected += "Creating image for level " + std::to_string(n) + "\n";
        EXPECT_NE(Widget("/PlanetUI/PlanetLabels/LevelLabel" + std::to_string(n)), nullptr) << n;
        EXPECT_NE(Widget("/PlanetUI/PlanetLabels/LevelImage" + std::to_string(n)), nullptr) << n;
    }
    // The whole text is compared: label before image, level by level, with no warning or other
    // line between them.
    EXPECT_EQ(m_Rig.Log().Text(), expected);
    m_Rig.Log().Clear();
    // The copies from the first activation are found by name, so nothing is made again.
    planet->SetActive(true, false);
    EXPECT_FALSE(m_Rig.Log().Contains("Creating"));
}

TEST_F(PlanetLabelsTest, AMissingTemplateMakesNoCopy)
{
    // Only the image template goes, and before activation, which is when the copies are made.
    // Labels must still appear up to level 7, the last of this mesh, while the images are skipped
    // with a warning.
    UI::WidgetManager::Inst()->RemoveWidget(Widget("/PlanetUI/PlanetLabels/LevelImage1"), true);
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    planet->SetActive(true, false);
    EXPECT_NE(Widget("/PlanetUI/PlanetLabels/LevelLabel7"), nullptr);
    EXPECT_EQ(Widget("/PlanetUI/PlanetLabels/LevelImage7"), nullptr);
    EXPECT_TRUE(m_Rig.Log().Contains("WARNING"));
}

TEST_F(PlanetLabelsTest, APlanetWithoutItsWidgetsWarnsAndStillWorks)
{
    // Removed before the planet is added, because the planet looks for its widgets while being
    // added and warns then.
    UI::WidgetManager::Inst()->RemoveWidget(Widget("/PlanetUI"), true);
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    EXPECT_TRUE(m_Rig.Log().Contains("WARNING> Planet 'mountains': no widget '/PlanetUI/BG'"));
    m_Rig.Unlock(0, 2);
    // The second argument asks for the last unlocked level to be selected, hence level 2 at the
    // end even with no widgets to show it.
    planet->SetActive(true, true);
    planet->CameraUpdate(m_Rig.Camera(), 0);
    m_Rig.Step();
    EXPECT_EQ(planet->GetSelectedLevel(), 2);
}

TEST_F(PlanetLabelsTest, LabelsFollowTheLevelsThatFaceTheCamera)
{
    // Level 1 faces the camera, level 2 is turned a little, level 3 away; all unlocked but level 4.
    m_Rig.AddPlanetMesh("turned",
                        {{"LV01", Math::Vec3(0, 0, -100)},
                         {"LV02", Math::Vec3(70, 0, -71.4f)},
                         {"LV03", Math::Vec3(0, 0, 100)},
                         {"LV04", Math::Vec3(0, 10, -99.5f)}},
                        100.0f);
    // Level 4 lies close to level 1 and faces the camera, so only its lock can hide it; level 3 is
    // unlocked, so only its direction can.
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(0, 0, 0), "turned");
    planet->SetActive(true, false);
    planet->CameraUpdate(m_Rig.Camera(), 0);
    struct Case
    {
        int level;
        bool shown;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}})
    {
        for (const char* kind : {"LevelLabel", "LevelImage"})
        {
            const UI::Widget* widget =
                Widget("/PlanetUI/PlanetLabels/" + std::string(kind) + std::to_string(c.level));
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->GetVisible(), c.shown) << kind << c.level;
        }
    }
    // 5 units above the first spot, in screen fractions.
    const Math::Vec2 pixel = m_Rig.ScreenOf(Math::Vec3(0, 0, -105));
    const Math::Vec2 position = Widget("/PlanetUI/PlanetLabels/LevelLabel1")->GetScreenPosition();
    // Widget positions are fractions of the 640 by 480 screen while the projection gives pixels:
    // pixel 320 across becomes 0.5.
    EXPECT_NEAR(position.x, pixel.x / 640.0f, 1e-4f);
    EXPECT_NEAR(position.y, pixel.y / 480.0f, 1e-4f);
}

TEST_F(PlanetLabelsTest, ThePlanetLabelShowsOverAnUnlockedVisiblePlanet)
{
    struct Case
    {
        const char* name;
        bool unlocked;
        bool visible;
        bool shown;
    };
    const Case cases[] = {
        {"unlocked", true, true, true},
        {"locked", false, true, false},
        {"invisible", true, false, false},
    };
    for (const Case& c : cases)
    {
        // The rig is shared by the cases, so the unlocked level of the case before has to be
        // forgotten first.
        m_Rig.Profile().Clear();
        m_Rig.Unlock(0, c.unlocked ? 1 : 0);
        Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(0, 0, 0));
        planet->SetVisible(c.visible);
        // The step and the camera pass are checked one after the other, since both may touch the
        // label and neither may undo the other's decision.
        m_Rig.Step();
        UI::Widget* label = Widget("/PlanetSystemUI/PlanetLabel1");
        EXPECT_EQ(label->GetVisible(), c.shown) << c.name << " step";
        planet->CameraUpdate(m_Rig.Camera(), 0);
        EXPECT_EQ(label->GetVisible(), c.shown) << c.name << " camera";
        if (c.shown)
        {
            const Math::Vec2 pixel = m_Rig.ScreenOf(planet->GetPosition());
            EXPECT_NEAR(label->GetScreenPosition().x, pixel.x / 640.0f, 1e-4f) << c.name;
            EXPECT_NEAR(label->GetScreenPosition().y, pixel.y / 480.0f, 1e-4f) << c.name;
        }
        // The list has to let go of the planet's batch before the planet is released.
        New3D::DX8DisplayManager::Inst()->GetMainDisplayList()->Clear();
        m_Rig.Release(planet);
    }
}

TEST_F(PlanetLabelsTest, HoverFallsFromTheCentreToOneAndAHalfRadii)
{
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(0, 0, 0));
    ASSERT_FLOAT_EQ(planet->GetRadius(), 100.0f);
    // This comes to 160 pixels, so hover ends 240 pixels from the centre.
    const Math::Vec2 centre = m_Rig.ScreenOf(Math::Vec3(0, 0, 0));
    // The radius on screen: 100 / 300 of the screen's height.
    const float radius = 100.0f / 300.0f * 480.0f;
    struct Case
    {
        const char* name;
        float offset;
        bool visible;
        float hover;
    };
    // Hover is 1 - offset / 240: 1 at the centre, 1 - 160 / 240 = 1/3 at one radius, and about 0
    // just inside the edge. Beyond the edge, or for an invisible planet, it is -1, which keeps "no
    // hover" apart from a hover of 0.
    const Case cases[] = {
        {"centre", 0.0f, true, 1.0f},
        {"one radius", radius, true, 1.0f / 3.0f},
        {"1.5 radii", 1.5f * radius - 0.01f, true, 0.0f},
        {"beyond", 1.5f * radius + 1.0f, true, -1.0f},
        {"invisible", 0.0f, false, -1.0f},
    };
    for (const Case& c : cases)
    {
        planet->SetVisible(c.visible);
        m_Rig.SetPointer(centre + Math::Vec2(0.0f, c.offset), false);
        EXPECT_NEAR(planet->IsCursorOver(), c.hover, 1e-3f) << c.name;
    }
    // A camera at the planet's centre sees no hover.
    planet->SetVisible(true);
    // The last case left the planet invisible, which alone gives -1, so visibility is restored
    // before the camera moves in.
    m_Rig.PlaceCamera(Math::Vec3(0, 0, 0), Math::Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(planet->IsCursorOver(), -1.0f);
}

TEST_F(PlanetLabelsTest, TheGlowIsMadeOnceAndFollowsTheHighlight)
{
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    planet->SetHighlightEnabled(false);
    // Id 0 stands for no glow: switching off a highlight that was never on makes nothing.
    EXPECT_EQ(planet->GetGlow(), 0u);
    planet->SetHighlightEnabled(true);
    const System::EntityId glow = planet->GetGlow();
    ASSERT_NE(glow, 0u);
    planet->SetHighlightEnabled(true);
    EXPECT_EQ(planet->GetGlow(), glow);
    Entities::SceneEntity* entity = Entities::EntitiesManager::Inst().QueryEntity(glow);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(planet->IsEntityAttached(glow));
    // Switching the highlight on makes and attaches the glow, but its visibility is set in the
    // next step.
    EXPECT_FALSE(entity->GetVisible());
    m_Rig.Step();
    EXPECT_TRUE(entity->GetVisible());
    planet->SetHighlightEnabled(false);
    m_Rig.Step();
    EXPECT_FALSE(entity->GetVisible());
    planet->SetHighlightEnabled(true);
    // The glow needs both the highlight and a visible planet; here only the second is missing.
    planet->SetVisible(false);
    m_Rig.Step();
    EXPECT_FALSE(entity->GetVisible());
}

TEST_F(PlanetLabelsTest, AGlowThatReleasedItselfIsNotTouched)
{
    // Without its file the effect ends at once, and its actor releases itself.
    m_Rig.Shell().Data().Remove("effects/planetglow.emt");
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    planet->SetHighlightEnabled(true);
    const System::EntityId glow = planet->GetGlow();
    ASSERT_NE(glow, 0u);
    m_Rig.Step();
    m_Rig.Step();
    ASSERT_EQ(Entities::EntitiesManager::Inst().QueryEntity(glow), nullptr);
    // The planet still holds the id of an entity that is gone. Both the step and the camera pass
    // must cope with a lookup that finds nothing.
    m_Rig.Step();
    planet->CameraUpdate(m_Rig.Camera(), 0);
    // Enabling again notices the dead id and makes a new glow, which exists at least until the
    // next step.
    planet->SetHighlightEnabled(true);
    EXPECT_NE(planet->GetGlow(), glow);
    EXPECT_NE(Entities::EntitiesManager::Inst().QueryEntity(planet->GetGlow()), nullptr);
}

TEST_F(PlanetLabelsTest, HoverScalingMultipliesTheTransform)
{
    struct Case
    {
        const char* name;
        int over;
        int off;
        float scale;
    };
    // Each ScaleOver multiplies by 1.2 and each ScaleOff divides by it: 1.2 x 1.2 = 1.44, and 1.2
    // / 1.2 = 1.
    const Case cases[] = {{"over twice", 2, 0, 1.44f}, {"over then off", 1, 1, 1.0f}};
    for (const Case& c : cases)
    {
        Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
        for (int i = 0; i < c.over; ++i)
            planet->ScaleOver();
        for (int i = 0; i < c.off; ++i)
            planet->ScaleOff();
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(planet->GetTransform().GetVector(row).Length(), c.scale, 1e-6f) << c.name;
        // Scaling must leave the position alone, or a hovered planet would slide away from its
        // orbit.
        EXPECT_NEAR((planet->GetPosition() - Math::Vec3(600, 0, 0)).Length(), 0.0f, 1e-4f) << c.name;
        m_Rig.Release(planet);
    }
}

} // namespace
