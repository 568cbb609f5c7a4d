// The level seen the right way round, through the program's own transforms on the recording device: with
// the editor's view and with the game's camera in play, a piece at world +x is drawn right of the screen's
// centre, the faces of the pieces that look at the camera are the ones the culling keeps, the pointer
// right of the centre points at world +x, and a drag to the right tilts the cursor's gravity towards +x.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8RenderManager.h"
#include "Vorn/Game.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "d3d8/CallLog.h"
#include "d3d8/RecordingControls.h"
#include "support/DemoEditorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using EditorTest::DemoEditorRig;
using EditorTest::RecordedFrames;

const char* const HandednessLevel = "DATA/levels/mountains/first_gap.blv";
// A face counts as turned towards or away from the eye beyond this cosine; edge-on faces are left out.
constexpr float FacingCosine = 0.1f;

Math::Mat4 ToMat4(const D3DMATRIX& m)
{
    Math::Mat4 out;
    std::memcpy(&out.m[0][0], &m.m[0][0], sizeof out.m);
    return out;
}

Math::Vec3 ReadVec3(const std::vector<BYTE>& bytes, std::size_t at)
{
    Math::Vec3 v;
    std::memcpy(&v.x, &bytes[at], sizeof(float));
    std::memcpy(&v.y, &bytes[at + 4], sizeof(float));
    std::memcpy(&v.z, &bytes[at + 8], sizeof(float));
    return v;
}

// A lit triangle list of one draw in world space, with the place on the screen of each corner.
struct DrawnTriangles
{
    struct Corner
    {
        Math::Vec3 World;
        Math::Vec3 Normal; // world space, not normalised
        Math::Vec2 Screen; // -1 to 1, x to the right and y up
    };
    Math::Vec3 Origin; // the draw's world matrix' translation
    Math::Vec3 Eye;
    DWORD Cull = D3DCULL_NONE;
    std::vector<Corner> Corners; // three a triangle
};

// The triangle lists of the draw when its vertices are untransformed positions with normals.
bool ReadTriangles(const D3D8::LoggedEntry& draw, DrawnTriangles& out)
{
    const D3D8::DeviceState& state = *draw.state;
    const DWORD fvf = state.vertexShader;
    const bool shader = (fvf & 1u) != 0;
    if (shader || (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || !(fvf & D3DFVF_NORMAL) ||
        draw.primitiveType != D3DPT_TRIANGLELIST || draw.stride < 24)
        return false;
    const Math::Mat4 world = ToMat4(state.world[0]);
    const Math::Mat4 view = ToMat4(state.view);
    const Math::Mat4 viewProjection = view * ToMat4(state.projection);
    const Math::Mat3 normals =
        Math::Mat4(world.GetRotationMat(), Math::Vec3::Zero).Inversed().Transposed().GetRotationMat();
    out.Origin = world.GetPosition();
    out.Eye = view.Inversed().GetPosition();
    out.Cull = state.RenderState(D3DRS_CULLMODE);
    const bool indexed = !draw.indices.empty();
    const std::size_t count = indexed ? draw.indices.size() / (draw.indexFormat == D3DFMT_INDEX32 ? 4 : 2)
                                      : draw.vertices.size() / draw.stride;
    for (std::size_t i = 0; i + 3 <= count && i < 3u * draw.primitiveCount; ++i)
    {
        std::size_t vertex = i;
        if (indexed)
        {
            std::uint32_t index = 0;
            std::memcpy(&index, &draw.indices[i * (draw.indexFormat == D3DFMT_INDEX32 ? 4 : 2)],
                        draw.indexFormat == D3DFMT_INDEX32 ? 4 : 2);
            vertex = index - draw.minIndex;
        }
        if ((vertex + 1) * draw.stride > draw.vertices.size())
            return false;
        DrawnTriangles::Corner corner;
        corner.World = world.TransformPoint(ReadVec3(draw.vertices, vertex * draw.stride));
        corner.Normal = ReadVec3(draw.vertices, vertex * draw.stride + 12) * normals;
        const Math::Vec4 clip = Math::Vec4(corner.World) * viewProjection;
        corner.Screen = Math::Vec2(clip.x / clip.w, clip.y / clip.w);
        out.Corners.push_back(corner);
    }
    return !out.Corners.empty();
}

class ViewHandednessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Rig.DemoFolder().empty()) << "the test command names the demo data's folder";
        ASSERT_TRUE(m_Rig.Start()) << m_Rig.Log().Text();
        m_Rig.Dialogs().QueueFile(HandednessLevel);
        Page().OnOpenLevelButton(nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_Rig.Frames(1));
    }

    Vorn::LevelEditor& Page() { return m_Rig.Page(); }

    // The lit triangle lists of the pieces in the next frame, with the pointer at the pixel.
    std::vector<DrawnTriangles> DrawPieces(const Math::Vec2& pointer)
    {
        D3D8::IRecordingDevice& recorder =
            *D3D8::IRecordingDevice::From(New3D::DX8RenderManager::Inst()->GetDirect3DDevice());
        recorder.ClearLog();
        EXPECT_TRUE(m_Rig.Play(RecordedFrames().Frame({RecordedFrames::Move(pointer)}).Text()));
        std::vector<DrawnTriangles> drawn;
        for (const D3D8::LoggedEntry& entry : recorder.Log())
        {
            DrawnTriangles triangles;
            if (entry.state && ReadTriangles(entry, triangles))
                drawn.push_back(triangles);
        }
        return drawn;
    }

    // The screen's x of the level's pieces drawn at a world x far from the eye's has that side's sign, and
    // every face of the level that the culling keeps looks at the eye and every face it drops looks away.
    void ExpectTheLevelTheRightWayRound(const std::vector<DrawnTriangles>& drawn)
    {
        int pieces = 0;
        int kept = 0;
        for (const DrawnTriangles& triangles : drawn)
        {
            bool isPiece = false;
            for (const Vorn::Piece* piece : Page().GetPieces())
                isPiece = isPiece || (piece->GetPosition() - triangles.Origin).Length() < 0.01f;
            const float side = triangles.Origin.x - triangles.Eye.x;
            if (isPiece && std::fabs(side) > 10.0f)
            {
                ++pieces;
                for (const DrawnTriangles::Corner& corner : triangles.Corners)
                    EXPECT_GT(corner.Screen.x * side, 0.0f)
                        << "a corner at world x " << corner.World.x << " seen from x " << triangles.Eye.x;
            }
            if (triangles.Cull == D3DCULL_NONE)
                continue;
            for (std::size_t i = 0; i + 3 <= triangles.Corners.size(); i += 3)
            {
                const DrawnTriangles::Corner* c = &triangles.Corners[i];
                const Math::Vec3 centre = (c[0].World + c[1].World + c[2].World) * (1.0f / 3.0f);
                const Math::Vec3 normal = (c[0].Normal + c[1].Normal + c[2].Normal).Normalized();
                const float facing = normal.Dot((triangles.Eye - centre).Normalized());
                if (std::fabs(facing) < FacingCosine)
                    continue;
                // Counter-clockwise on the screen when positive; the cull mode names the winding dropped.
                const float turn = (c[1].Screen - c[0].Screen).Cross(c[2].Screen - c[0].Screen);
                const bool keeps = triangles.Cull == D3DCULL_CW ? turn > 0.0f : turn < 0.0f;
                EXPECT_EQ(keeps, facing > 0.0f) << "a face at " << centre.x << ", " << centre.y << ", "
                                                << centre.z << " facing " << facing;
                kept += keeps ? 1 : 0;
            }
        }
        EXPECT_GT(pieces, 1) << "pieces on both sides of the view";
        EXPECT_GT(kept, 0) << "faces drawn";
    }

    DemoEditorRig m_Rig;
};

TEST_F(ViewHandednessTest, TheEditorShowsWorldXToTheRightAndPointsThere)
{
    // The editor's view above the level's middle, as the user scrolls it there.
    Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(Math::Vec3(0.0f, 0.0f, 250.0f));
    camera->SetLookat(Math::Vec3(0.0f, 0.0f, 0.0f));
    const float width = static_cast<float>(m_Rig.Width());
    const float height = static_cast<float>(m_Rig.Height());

    ExpectTheLevelTheRightWayRound(DrawPieces(Math::Vec2(0.75f * width, 0.5f * height)));
    EXPECT_GT(Page().GetPointerPosition().x, 10.0f) << "right of the centre is world +x";
    EXPECT_NEAR(Page().GetPointerPosition().y, 0.0f, 1.0f);
    DrawPieces(Math::Vec2(0.5f * width, 0.25f * height));
    EXPECT_GT(Page().GetPointerPosition().y, 10.0f) << "above the centre is world +y";
    DrawPieces(Math::Vec2(0.25f * width, 0.5f * height));
    EXPECT_LT(Page().GetPointerPosition().x, -10.0f);
}

TEST_F(ViewHandednessTest, TheGameCameraShowsWorldXToTheRightAndTheCursorPointsThere)
{
    Page().OnPlayButton(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Page().IsPlaying());
    ASSERT_TRUE(m_Rig.Frames(5)) << "the game's camera takes over";
    Vorn::Game* game = Page().GetGame() ? Page().GetGame()->GetGame() : nullptr;
    ASSERT_NE(game, nullptr);
    const float width = static_cast<float>(m_Rig.Width());
    const float height = static_cast<float>(m_Rig.Height());

    const std::vector<DrawnTriangles> drawn = DrawPieces(Math::Vec2(0.75f * width, 0.5f * height));
    ExpectTheLevelTheRightWayRound(drawn);
    const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    ASSERT_NE(camera, nullptr);
    const float eyeX = camera->GetPosition().x;
    EXPECT_GT(game->GetCursorPosition(0).x, eyeX + 10.0f) << "right of the centre is world +x";
    DrawPieces(Math::Vec2(0.25f * width, 0.5f * height));
    EXPECT_LT(game->GetCursorPosition(0).x, eyeX - 10.0f);
    Page().OnStopButton(nullptr, nullptr, nullptr);
}

TEST_F(ViewHandednessTest, ADragToTheRightInPlayTiltsTheCursorTowardsWorldX)
{
    Page().OnPlayButton(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Page().IsPlaying());
    ASSERT_TRUE(m_Rig.Frames(5));
    Vorn::Game* game = Page().GetGame() ? Page().GetGame()->GetGame() : nullptr;
    ASSERT_NE(game, nullptr);
    const Math::Vec2 press(0.5f * static_cast<float>(m_Rig.Width()),
                           0.5f * static_cast<float>(m_Rig.Height()));
    // A quarter of the screen's width to the right: 45 degrees, at gravity's length.
    const Math::Vec2 dragged = press + Math::Vec2(0.25f * static_cast<float>(m_Rig.Width()), 0.0f);
    ASSERT_TRUE(m_Rig.Play(RecordedFrames()
                               .Frame({RecordedFrames::Move(press)})
                               .Frame({"button 0 down"})
                               .Frame({RecordedFrames::Move(dragged)})
                               .Frame()
                               .Text()));
    const float side = 9.8f / std::sqrt(2.0f);
    EXPECT_NEAR(game->GetCursorAcceleration(0).x, side, 1e-3f);
    EXPECT_NEAR(game->GetCursorAcceleration(0).y, side, 1e-3f);
    ASSERT_TRUE(m_Rig.Play(RecordedFrames().Frame({"button 0 up"}).Frame().Text()));
    EXPECT_NEAR(game->GetCursorAcceleration(0).x, 0.0f, 1e-6f) << "let go, at rest";
    EXPECT_NEAR(game->GetCursorAcceleration(0).y, 9.8f, 1e-6f);
    Page().OnStopButton(nullptr, nullptr, nullptr);
}

} // namespace
