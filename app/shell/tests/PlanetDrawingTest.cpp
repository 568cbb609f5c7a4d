#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/MaterialData.h"
#include "New3D/MaterialManager.h"
#include "Vorn/Planet.h"
#include "support/PlanetRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using ShellTest::PlanetRig;

enum Marker
{
    Unlocked,
    Locked,
    Selected,
    Finished
};

class PlanetDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two levels half a radian apart on the sphere of radius 100 (an arc of 50: 10 points), two 4
        // units apart, and four facing the camera.
        m_Rig.AddPlanetMesh(
            "pair", {{"LV01", Math::Vec3(0, 0, -100)}, {"LV02", Math::Vec3(47.94f, 0, -87.76f)}}, 100.0f);
        m_Rig.AddPlanetMesh("close", {{"LV01", Math::Vec3(0, 0, -100)}, {"LV02", Math::Vec3(4, 0, -99.92f)}},
                            100.0f);
        m_Rig.AddPlanetMesh("four", ShellTest::CircleTags(4, 100.0f, 0.3f), 100.0f);
        m_Rig.PlaceCamera(Math::Vec3(0, 0, -300), Math::Vec3(0, 0, 0));
        New3D::MaterialSourceData source;
        source.SetName("path");
        source.flags = New3D::MaterialSourceData::NoTexture;
        m_PathMaterial = New3D::MaterialManager::Inst()->CreateMaterial(source);
    }

    void TearDown() override { List().Clear(); }

    New3D::DX8DisplayList& List() { return *New3D::DX8DisplayManager::Inst()->GetMainDisplayList(); }

    // A planet at the origin, active for `seconds` of steps, its paths drawn with the path material.
    Vorn::Planet* PlanetOf(const char* mesh, float seconds)
    {
        Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(0, 0, 0), mesh);
        Vorn::Planet::MaterialHandle material;
        material.SetManager(New3D::MaterialManager::Inst());
        material.SetId(New3D::MaterialManager::Inst()->Instanciate(m_PathMaterial));
        planet->SetUnlockedPathMaterial(material);
        planet->SetActive(true, false);
        for (int step = 0; step < static_cast<int>(std::lround(seconds / 0.02f)); ++step)
            m_Rig.Step();
        return planet;
    }

    // One camera pass of the planet, then its path batch drawn: the draws of the batch.
    std::vector<const D3D8::LoggedEntry*> DrawPaths(Vorn::Planet* planet)
    {
        List().Clear();
        planet->CameraUpdate(m_Rig.Camera(), 0);
        m_Rig.Shell().Render().Recorder().ClearLog();
        planet->GetPathBatch().Render();
        // The list lets go of the batch, as after a frame, before the planet may go.
        List().Clear();
        return m_Rig.Shell().Render().Draws();
    }

    static unsigned VertexCount(const std::vector<const D3D8::LoggedEntry*>& draws)
    {
        unsigned count = 0;
        for (const D3D8::LoggedEntry* draw : draws)
            count += draw->vertexCount;
        return count;
    }

    System::EntityId m_PathMaterial = 0;
    PlanetRig m_Rig;
};

TEST_F(PlanetDrawingTest, PathsGrowAfterActivationUnlessTheirEndIsFinished)
{
    struct Case
    {
        const char* name;
        const char* mesh;
        int unlocked;
        bool secondFinished;
        float seconds;
        unsigned vertices;
    };
    const Case cases[] = {
        {"finished end, at once", "pair", 2, true, 0.0f, 9 * 12},
        {"growing, before a second", "pair", 2, false, 0.5f, 0},
        {"growing, n t below 2", "pair", 2, false, 1.1f, 0},
        // t = 0.25: s = 2, the first segment half drawn.
        {"growing, first segment", "pair", 2, false, 1.5f, 12},
        // t = 0.5: s = 5, three whole segments and the fourth at fraction 0.
        {"growing, halfway", "pair", 2, false, 2.0f, 4 * 12},
        {"grown", "pair", 2, false, 3.3f, 9 * 12},
        {"end locked", "pair", 1, true, 0.0f, 0},
        {"4 units apart", "close", 2, true, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        m_Rig.Profile().Clear();
        m_Rig.Unlock(0, c.unlocked);
        m_Rig.Profile().SetLevelScore(0, 0, 10);
        if (c.secondFinished)
            m_Rig.Profile().SetLevelScore(0, 1, 10);
        Vorn::Planet* planet = PlanetOf(c.mesh, c.seconds);
        const std::vector<const D3D8::LoggedEntry*> draws = DrawPaths(planet);
        EXPECT_EQ(VertexCount(draws), c.vertices) << c.name;
        // One state change: every segment is one draw.
        EXPECT_LE(draws.size(), 1u) << c.name;
        m_Rig.Release(planet);
    }
}

TEST_F(PlanetDrawingTest, TheGrowingSegmentShowsItsFraction)
{
    m_Rig.Unlock(0, 2);
    Vorn::Planet* planet = PlanetOf("pair", 1.5f);
    const std::vector<const D3D8::LoggedEntry*> draws = DrawPaths(planet);
    ASSERT_EQ(VertexCount(draws), 12u);
    std::vector<New3D::DXDefaultVertices::Lit> vertices(12);
    std::memcpy(vertices.data(), draws[0]->vertices.data(), sizeof(New3D::DXDefaultVertices::Lit) * 12);
    // Across: 0, 0.5, 1; along: 0 at the start, the fraction at the end.
    EXPECT_FLOAT_EQ(vertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(vertices[1].v, 0.5f);
    EXPECT_FLOAT_EQ(vertices[7].v, 1.0f);
    EXPECT_NEAR(vertices[2].u, 0.5f, 0.01f);
    // The ridge stands 1 unit above the surface of radius 100, and the edges 2 units to each side.
    const Math::Vec3 ridge(vertices[1].x, vertices[1].y, vertices[1].z);
    EXPECT_NEAR(ridge.Length(), 101.0f, 1e-3f);
    const Math::Vec3 left(vertices[0].x, vertices[0].y, vertices[0].z);
    const Math::Vec3 right(vertices[7].x, vertices[7].y, vertices[7].z);
    EXPECT_NEAR((right - left).Length(), 4.0f, 1e-3f);
}

TEST_F(PlanetDrawingTest, PathsStopWhenTheBatchIsFull)
{
    // 49 paths of 5 segments (arcs of 30) ask for 2940 vertices: 170 segments fit.
    m_Rig.AddPlanetMesh("fifty", ShellTest::CircleTags(50, 100.0f, 0.3f), 100.0f);
    m_Rig.Unlock(0, 50);
    for (int level = 0; level < 50; ++level)
        m_Rig.Profile().SetLevelScore(0, level, 10);
    Vorn::Planet* planet = PlanetOf("fifty", 0.0f);
    m_Rig.Log().Clear();
    EXPECT_EQ(VertexCount(DrawPaths(planet)), 170u * 12u);
    // The refused segment is the last one asked for.
    EXPECT_EQ(m_Rig.Log().Count("ERROR"), 1);
}

TEST_F(PlanetDrawingTest, TheBatchStartsEmptyEveryFrame)
{
    m_Rig.Unlock(0, 2);
    m_Rig.Profile().SetLevelScore(0, 1, 10);
    Vorn::Planet* planet = PlanetOf("pair", 0.0f);
    DrawPaths(planet);
    // The display list rewinds the batch when it lets go of it.
    EXPECT_EQ(VertexCount(DrawPaths(planet)), 9u * 12u);
}

TEST_F(PlanetDrawingTest, MarkersShowProgressInTheirOrderOfTests)
{
    struct Case
    {
        const char* name;
        float seconds;
        int unlocked;
        int finished; // levels 1 to finished
        int selected;
        int level;
        Marker marker;
    };
    const Case cases[] = {
        {"finished", 0.0f, 2, 1, 0, 1, Finished},
        {"first level never waits", 0.0f, 2, 0, 0, 1, Unlocked},
        {"waiting for its path", 0.0f, 3, 2, 0, 3, Locked},
        {"finished while waiting", 0.0f, 3, 2, 0, 2, Finished},
        {"selected and finished", 3.3f, 3, 2, 2, 2, Finished},
        {"selected", 3.3f, 3, 0, 2, 2, Selected},
        {"first selected at once", 0.0f, 3, 0, 1, 1, Selected},
        {"locked", 3.3f, 2, 0, 0, 3, Locked},
        {"unlocked", 3.3f, 3, 0, 0, 3, Unlocked},
    };
    for (const Case& c : cases)
    {
        m_Rig.Profile().Clear();
        m_Rig.Unlock(0, c.unlocked);
        for (int level = 0; level < c.finished; ++level)
            m_Rig.Profile().SetLevelScore(0, level, 10);
        Vorn::Planet* planet = PlanetOf("four", c.seconds);
        planet->selectLevel_(c.selected);
        List().Clear();
        planet->CameraUpdate(m_Rig.Camera(), 0);
        const Vorn::Planet::LevelData& level = planet->GetLevels()[c.level - 1];
        const Math::Vec3 spot = planet->GetTransform().TransformPoint(level.Position);
        const Vorn::Planet::MeshHandle* markers[] = {&level.UnlockedMesh, &level.LockedMesh,
                                                     &level.SelectedMesh, &level.FirstMesh};
        for (int marker = Unlocked; marker <= Finished; ++marker)
            EXPECT_EQ(PlanetRig::PlacedAt(*markers[marker], spot), marker == c.marker)
                << c.name << " " << marker;
        List().Clear();
        // Standing on its spot: the marker's up is the level's outward direction.
        const Math::Mat4& placed = markers[c.marker]->Get()->GetTransforms()[0];
        EXPECT_NEAR((placed.GetVector(1) - planet->GetTransform().TransformVector(level.Normal)).Length(),
                    0.0f, 1e-5f)
            << c.name;
        m_Rig.Release(planet);
    }
}

TEST_F(PlanetDrawingTest, ALockedPlanetIsFadedOrHidden)
{
    struct Case
    {
        const char* name;
        int unlocked;
        bool hiddenIfLocked;
        std::size_t queued; // four markers and the path batch
        float alpha;
    };
    const Case cases[] = {
        {"unlocked", 1, false, 5, 1.0f},
        {"locked", 0, false, 5, 0.4f},
        {"locked and hidden", 0, true, 0, 1.0f},
    };
    for (const Case& c : cases)
    {
        m_Rig.Profile().Clear();
        m_Rig.Unlock(0, c.unlocked);
        Vorn::Planet* planet = PlanetOf("four", 0.0f);
        planet->SetHiddenIfLocked(c.hiddenIfLocked);
        List().Clear();
        planet->CameraUpdate(m_Rig.Camera(), 0);
        EXPECT_EQ(List().GetKeys(New3D::DX8DisplayList::Layer2).size(), c.queued) << c.name;
        EXPECT_FLOAT_EQ(New3D::DX8DisplayManager::Inst()->GetAdditionalAlphaBlend(), 1.0f) << c.name;
        m_Rig.Shell().Render().Recorder().ClearLog();
        List().Draw();
        const std::vector<const D3D8::LoggedEntry*> draws = m_Rig.Shell().Render().Draws();
        EXPECT_EQ(draws.size(), c.queued == 0 ? 0u : 4u) << c.name;
        for (const D3D8::LoggedEntry* draw : draws)
            EXPECT_FLOAT_EQ(draw->state->material.Diffuse.a, c.alpha) << c.name;
        List().Clear();
        m_Rig.Release(planet);
    }
}

} // namespace
