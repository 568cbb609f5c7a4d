/*
 * Checks the blur filter on its own, from its vertices and render states to the ownership of its
 * parameter, and then as DX8DisplayList uses it after a layer. The list needs
 * CreateFilterTexture() to succeed before a blur can be added. A frame then draws the filtered
 * layer into that texture and blurs it over the screen, or draws the layer straight with a quad
 * over it when the target, the vertex buffer or the device's capabilities fall short. The tests
 * tell these paths apart by the sequence of logged device calls.
 */
#include "DX8RenderTexture.h"

#include "New3D/DX8BlurFilter.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/MaterialManager.h"
#include "support/DisplayScene.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using D3D8::LoggedCall;
using New3D::DX8BlurFilter;
using New3D::DX8BlurFilterParam;
using New3D::DX8DisplayList;

namespace
{

// A blur parameter that counts its deletions.
class CountedParam : public DX8BlurFilterParam
{
public:
    explicit CountedParam(int* deletions, int cells = 10) : DX8BlurFilterParam(cells), m_Deletions(deletions)
    {
    }
    // Overrides the base class's destructor, so a deletion through a DX8BlurFilterParam pointer is
    // counted too.
    ~CountedParam() override { ++*m_Deletions; }

private:
    int* m_Deletions;
};

class ScreenFilterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A hook for derived fixtures that must change the device's capabilities before it is
        // opened. googletest calls SetUp() on the complete object, so the override is reached,
        // which would not happen from the base constructor.
        BeforeOpen();
        m_Rig.Info().Width = 800;
        m_Rig.Info().Height = 600;
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        m_Data.Write("fallback.mat", "<MATERIAL><PASS><CULLTYPE>none</CULLTYPE></PASS></MATERIAL>");
        m_Data.Write("textures/blackalphatexture.tga", RenderTest::Tga(2, 2, 0x80000000u, true));
        New3D::MaterialManager::Inst()->LoadDefaultMaterial("fallback");
        RenderTest::PlaceCamera(m_Rig.Renderer());
        m_SubMesh = RenderTest::MakeSubMesh(m_Rig.Device());
        m_Rig.Device()->GetRenderTarget(&m_BackBuffer);
        m_BackBuffer->Release(); // only compared with
        // Comes last, since several tests compare the whole log text from here on.
        m_Log.Clear();
    }

    virtual void BeforeOpen() {}

    // A blur filter is set on a device that lacks what it needs (the log line says what): the list
    // falls back to drawing the layer straight with the quad over it.
    void ExpectFallbackWithTheFilterSet(const char* line)
    {
        DX8DisplayList list;
        ASSERT_TRUE(list.CreateFilterTexture());
        m_Log.Clear();
        // Returns true even though the blur cannot run: the filter is set, and the shortfall shows
        // in GetFiltersSupported(), after which further filters are refused.
        EXPECT_TRUE(list.AddBlurFilterAfterLayer(DX8DisplayList::Layer1, nullptr));
        EXPECT_NE(m_Log.Text().find(line), std::string::npos) << m_Log.Text();
        EXPECT_FALSE(list.GetFiltersSupported());
        EXPECT_FALSE(list.AddFilterAfterLayer(DX8DisplayList::Layer1, nullptr));
        QueueSubMesh(list, DX8DisplayList::Layer1);
        DrawFrame(list);
        // No second BeginScene appears, so the layer never went to the render target.
        // DrawPrimitiveUP is the fallback quad.
        EXPECT_EQ(m_Rig.Calls(),
                  (std::vector<LoggedCall>{LoggedCall::DrawIndexedPrimitive, LoggedCall::DrawPrimitiveUP,
                                           LoggedCall::EndScene}));
    }

    // The blur's vertices as the draw read them.
    static const DX8BlurFilter::Vertex* Vertices(const D3D8::LoggedEntry& draw)
    {
        // The logged bytes begin at the draw's own first vertex, so index 0 of the second draw is
        // vertex 240 of the buffer.
        return reinterpret_cast<const DX8BlurFilter::Vertex*>(draw.vertices.data());
    }

    void QueueSubMesh(DX8DisplayList& list, DX8DisplayList::e_Layer layer)
    {
        list.AddToLayer(layer, m_SubMesh.get(), &m_World, nullptr, 0, 10.0f, true, 1.0f, nullptr, 0u,
                        New3D::ShadowNone, Math::Vec3(1.0f, 1.0f, 1.0f));
    }

    // One frame of the list, as the display manager draws it.
    void DrawFrame(DX8DisplayList& list)
    {
        ASSERT_TRUE(m_Rig.Renderer().StartFrame());
        // Cleared after StartFrame(), so the frame's opening calls are not logged and the expected
        // sequences begin with what the list draws.
        m_Rig.Recorder().ClearLog();
        list.Draw();
        m_Rig.Renderer().EndFrame();
    }

    TestSupport::LogCapture m_Log;
    RenderTest::DataFolder m_Data;
    RenderTest::RenderRig m_Rig;
    std::unique_ptr<New3D::DX8SubMesh> m_SubMesh;
    Math::Mat4 m_World;
    IDirect3DSurface8* m_BackBuffer = nullptr;
};

} // namespace

TEST_F(ScreenFilterTest, TheBlurDrawsFourCopiesInTwoStripsOverTheViewport)
{
    DX8BlurFilter blur(new DX8BlurFilterParam());
    EXPECT_EQ(m_Log.Text(), "VB filling OK\n");
    // One copy has 10 rows of 22 vertices and 9 joins of 2, which makes 238. Four copies with 3
    // joins of 2 between them make 4 x 238 + 6 = 958.
    EXPECT_EQ(blur.GetVertexCount(), 958u);
    // A strip of n vertices has n - 2 triangles: 238 - 2 = 236 for the first copy and 958 - 240 -
    // 2 = 716 for the other three. Repeated vertices give triangles without area, so the joins do
    // not show.
    EXPECT_EQ(blur.GetFirstPassTriangles(), 236u);
    EXPECT_EQ(blur.GetOtherPassTriangles(), 716u);
    EXPECT_EQ(blur.GetOtherPassFirstVertex(), 240u);
    IDirect3DTexture8* source = nullptr;
    ASSERT_EQ(m_Rig.Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &source), D3D_OK);
    blur.SetSource(&source);
    // An arbitrary value that the filter must put back, since Render() uses the texture factor for
    // its own weights.
    m_Rig.Device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);

    m_Rig.Recorder().ClearLog();
    blur.Render();
    const auto draws = m_Rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->primitiveType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draws[0]->startVertex, 0u);
    EXPECT_EQ(draws[0]->primitiveCount, 236u);
    EXPECT_EQ(draws[1]->startVertex, 240u);
    EXPECT_EQ(draws[1]->primitiveCount, 716u);
    for (const auto* draw : draws)
    {
        // Six floats: x, y, z, rhw, u and v. The position is already in screen pixels, so no
        // transform is applied to it.
        EXPECT_EQ(draw->stride, 24u);
        EXPECT_EQ(draw->state->vertexShader, DWORD(D3DFVF_XYZRHW | D3DFVF_TEX1));
        EXPECT_EQ(draw->state->textures[0], source);
        EXPECT_EQ(draw->state->RenderState(D3DRS_ZENABLE), DWORD(FALSE));
        EXPECT_EQ(draw->state->RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    }
    // The first copy replaces the screen at 63 / 255; the others add theirs through the alpha.
    EXPECT_EQ(draws[0]->state->RenderState(D3DRS_TEXTUREFACTOR), 0xFF3F3F3Fu);
    EXPECT_EQ(draws[0]->state->RenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_EQ(draws[0]->state->StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(draws[1]->state->RenderState(D3DRS_TEXTUREFACTOR), 0x3FFFFFFFu);
    EXPECT_EQ(draws[1]->state->RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(draws[1]->state->RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(draws[1]->state->RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));
    EXPECT_EQ(draws[1]->state->StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG2));
    DWORD factor = 0;
    m_Rig.Device()->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(factor, 0x12345678u);

    // The first copy, moved by (-4, -4): cells of (800 + 4) / 10 by (600 + 4) / 10 pixels, rows joined
    // by repeats of their end vertices.
    const float cw = 80.4f, ch = 60.4f;
    const DX8BlurFilter::Vertex* first = Vertices(*draws[0]);
    // Rows start 24 vertices apart: 22 for the 11 columns, top and bottom in turn, and 2 for the
    // join.
    for (int r = 0; r < 10; ++r)
    {
        for (int c = 0; c <= 10; ++c)
        {
            const DX8BlurFilter::Vertex& top = first[24 * r + 2 * c];
            const DX8BlurFilter::Vertex& bottom = first[24 * r + 2 * c + 1];
            EXPECT_NEAR(top.x, -4.0f + c * cw, 1e-3f) << r << " " << c;
            EXPECT_NEAR(top.y, -4.0f + r * ch, 1e-3f) << r << " " << c;
            EXPECT_NEAR(bottom.x, top.x, 1e-3f) << r << " " << c;
            EXPECT_NEAR(bottom.y, -4.0f + (r + 1) * ch, 1e-3f) << r << " " << c;
            EXPECT_EQ(top.z, 0.0f);
            EXPECT_EQ(top.rhw, 1.0f);
            // The texture coordinate is the distance from the copy's own left edge, not from the
            // screen's, so the picture moves with the offset. The last column gets 804 / 800,
            // slightly past 1.
            EXPECT_NEAR(top.u, c * cw / 800.0f, 1e-5f) << r << " " << c;
            EXPECT_NEAR(top.v, r * ch / 600.0f, 1e-5f) << r << " " << c;
            EXPECT_NEAR(bottom.u, top.u, 1e-5f) << r << " " << c;
            EXPECT_NEAR(bottom.v, (r + 1) * ch / 600.0f, 1e-5f) << r << " " << c;
        }
        // The joins around the rows; the first pass ends with the last row's last vertex.
        if (r > 0)
        {
            // For r = 1, vertex 23 repeats 24, the start of the new row. The check after it covers
            // the other half of the join, where vertex 22 repeats 21, the end of row 0.
            EXPECT_EQ(std::memcmp(&first[24 * r - 1], &first[24 * r], sizeof(DX8BlurFilter::Vertex)), 0) << r;
        }
        if (r < 9)
        {
            EXPECT_EQ(std::memcmp(&first[24 * r + 22], &first[24 * r + 21], sizeof(DX8BlurFilter::Vertex)), 0)
                << r;
        }
    }
    // The other copies start every 240 vertices, moved by (j - 2) x 2 and (i - 2) x 2 pixels.
    const DX8BlurFilter::Vertex* others = Vertices(*draws[1]);
    // The pairs (i, j) are (0, 1), (1, 0) and (1, 1), with j moving x and i moving y. The pair (0,
    // 0) is the first copy at (-4, -4).
    const float offsets[3][2] = {{-2.0f, -4.0f}, {-4.0f, -2.0f}, {-2.0f, -2.0f}};
    for (int copy = 0; copy < 3; ++copy)
    {
        EXPECT_NEAR(others[240 * copy].x, offsets[copy][0], 1e-3f) << copy;
        EXPECT_NEAR(others[240 * copy].y, offsets[copy][1], 1e-3f) << copy;
        EXPECT_NEAR(others[240 * copy].u, 0.0f, 1e-6f) << copy;
    }
    source->Release();
}

TEST_F(ScreenFilterTest, SetParamKeepsTheCountsAndTheFilterDeletesItsParameter)
{
    int deletions = 0;
    {
        DX8BlurFilter blur(new CountedParam(&deletions));
        // The filter owns its parameter: SetParam() deletes the old one at once, and the
        // destructor deletes the new one, which brings the count to 2. The vertices are not
        // rebuilt, so the new cell count shows in the parameter alone.
        blur.SetParam(new CountedParam(&deletions, 20));
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(blur.GetVertexCount(), 958u);
        EXPECT_EQ(blur.GetParam()->cells, 20);
        // The vertices are still those of ten cells.
        m_Rig.Recorder().ClearLog();
        blur.Render();
        ASSERT_EQ(m_Rig.Draws().size(), 2u);
        EXPECT_EQ(m_Rig.Draws()[1]->vertices.size(), 718u * 24u);
    }
    EXPECT_EQ(deletions, 2);
}

TEST_F(ScreenFilterTest, ABlurWithoutAVertexBufferDrawsNothing)
{
    m_Rig.Setup().FailCall(D3D8::Call::CreateVertexBuffer, E_FAIL, 1);
    // The constructor logs the failure and still leaves a usable object, so callers have to ask
    // HasVertexBuffer() to learn of it.
    DX8BlurFilter blur(new DX8BlurFilterParam());
    EXPECT_FALSE(blur.HasVertexBuffer());
    EXPECT_EQ(m_Log.Text(), "Error creating VB!");
    m_Rig.Recorder().ClearLog();
    blur.Render();
    EXPECT_TRUE(m_Rig.Draws().empty());
}

TEST_F(ScreenFilterTest, AfterADeviceResetTheBlurFollowsTheNewViewport)
{
    DX8BlurFilter blur(new DX8BlurFilterParam());
    blur.Render();
    ASSERT_TRUE(m_Rig.Renderer().ResizeDisplay(1024, 768, true));
    m_Rig.Recorder().ClearLog();
    // Nothing is set on the filter after the resize: it has to take the new viewport and rebuild
    // its vertices itself.
    blur.Render();
    const auto draws = m_Rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(blur.GetParam()->width, 1024u);
    EXPECT_EQ(blur.GetParam()->height, 768u);
    // The first copy's last column reaches (1024 + 4) - 4 pixels.
    EXPECT_NEAR(Vertices(*draws[0])[20].x, 1024.0f, 1e-2f);
}

TEST_F(ScreenFilterTest, TheFilterTextureIsMadeOnceAndTheFallbackQuadRecordedOnce)
{
    DX8DisplayList list;
    ASSERT_TRUE(list.CreateFilterTexture()) << m_Log.Text();
    EXPECT_NE(m_Log.Text().find("DEBUG > Using D3DUSAGE_RENDERTARGET D3DFMT_A8R8G8B8 D3DFMT_D24S8\n"),
              std::string::npos)
        << m_Log.Text();
    m_Log.Clear();
    // The one-record batch refuses a second quad; the render target stays the one made.
    EXPECT_TRUE(list.CreateFilterTexture());
    // The exact text also shows that no formats were tried again, because each attempt would have
    // logged a line.
    EXPECT_EQ(m_Log.Text(), "ERROR> not enough states in a draw batch\n");
    EXPECT_TRUE(list.GetFiltersSupported());

    // With filters off the fallback quad covers the layer: one strip of two triangles.
    list.AddFilterAfterLayer(DX8DisplayList::Layer1, new DX8BlurFilter(new DX8BlurFilterParam()));
    list.SetEnableFilter(false);
    QueueSubMesh(list, DX8DisplayList::Layer1);
    DrawFrame(list);
    EXPECT_EQ(m_Rig.Calls(), (std::vector<LoggedCall>{LoggedCall::DrawIndexedPrimitive,
                                                      LoggedCall::DrawPrimitiveUP, LoggedCall::EndScene}));
    const auto draws = m_Rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1]->primitiveType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draws[1]->primitiveCount, 2u);
    const auto* quad = reinterpret_cast<const New3D::DXDefaultVertices::Lit*>(draws[1]->vertices.data());
    // Strip order: top left, top right, bottom left, bottom right. The positions run from 0 to 1
    // and equal the texture coordinates, so one table serves both.
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(quad[v].x, corners[v][0]) << v;
        EXPECT_EQ(quad[v].y, corners[v][1]) << v;
        EXPECT_FLOAT_EQ(quad[v].z, 0.1f) << v;
        EXPECT_EQ(quad[v].u, corners[v][0]) << v;
        EXPECT_EQ(quad[v].v, corners[v][1]) << v;
    }
}

TEST_F(ScreenFilterTest, WithoutARenderTargetFiltersAreNotSupported)
{
    // Without a count the failure lasts, so each format combination fails and no target can be
    // made.
    m_Rig.Setup().FailCall(D3D8::Call::CreateRenderToSurface, E_FAIL);
    DX8DisplayList list;
    EXPECT_FALSE(list.CreateFilterTexture());
    EXPECT_NE(m_Log.Text().find("WARNING> Filter not supported\n"), std::string::npos);
    EXPECT_FALSE(list.GetFiltersSupported());
    // No blur filter without the target: the parameter is deleted.
    int deletions = 0;
    m_Log.Clear();
    // The parameter passes to the list even when the call is refused, so the caller must not
    // delete it.
    EXPECT_FALSE(list.AddBlurFilterAfterLayer(DX8DisplayList::Layer0, new CountedParam(&deletions)));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(m_Log.Text(), "WARNING> No blur filter after layer 0: no filter render target\n");
}

TEST_F(ScreenFilterTest, AddBlurFilterAfterLayerFillsTheParameterAndRefusesASecondFilter)
{
    DX8DisplayList list;
    ASSERT_TRUE(list.CreateFilterTexture());
    int deletions = 0;
    // Without a parameter: the default blur over the viewport.
    EXPECT_TRUE(list.AddBlurFilterAfterLayer(DX8DisplayList::Layer1, nullptr));
    // The layer already has its blur, so this one is refused and its parameter deleted, while the
    // first filter stays in place.
    EXPECT_FALSE(list.AddBlurFilterAfterLayer(DX8DisplayList::Layer1, new CountedParam(&deletions)));
    EXPECT_EQ(deletions, 1);
    // The raw pointer is kept just to look at the fields later. The call takes ownership and fills
    // in the size and the source, but leaves the chosen cell count alone.
    auto* param = new CountedParam(&deletions, 4);
    EXPECT_TRUE(list.AddBlurFilterAfterLayer(DX8DisplayList::Layer2, param));
    EXPECT_EQ(param->width, 800u);
    EXPECT_EQ(param->height, 600u);
    EXPECT_NE(param->source, nullptr);
    EXPECT_EQ(param->cells, 4);
    EXPECT_TRUE(list.GetFiltersSupported());
    EXPECT_EQ(deletions, 1);
}

TEST_F(ScreenFilterTest, ABlurWithoutItsVertexBufferIsSetAndTheListFallsBack)
{
    // The sub-mesh was already built in SetUp(), so the one failing vertex buffer is the blur's.
    m_Rig.Setup().FailCall(D3D8::Call::CreateVertexBuffer, E_FAIL, 1);
    ExpectFallbackWithTheFilterSet("Error creating VB!");
}

namespace
{

class ScreenFilterWithoutMultiplyAddTest : public ScreenFilterTest
{
protected:
    // Reports no texture operations at all, which leaves the blur without the one it asks the
    // device for.
    void BeforeOpen() override { m_Rig.Setup().Caps(D3DDEVTYPE_HAL).TextureOpCaps = 0; }
};

} // namespace

TEST_F(ScreenFilterWithoutMultiplyAddTest, TheBlurIsSetAndTheListFallsBack)
{
    ExpectFallbackWithTheFilterSet("Blur Filter not suported\n");
}

TEST_F(ScreenFilterTest, AFilteredLayerIsDrawnIntoTheTargetThenBlurredOverTheScreen)
{
    DX8DisplayList list;
    ASSERT_TRUE(list.CreateFilterTexture());
    ASSERT_TRUE(list.AddBlurFilterAfterLayer(DX8DisplayList::Layer1, nullptr));
    // Layer 0 has no filter, so it must be drawn to the screen before the scene is interrupted for
    // layer 1.
    QueueSubMesh(list, DX8DisplayList::Layer0);
    QueueSubMesh(list, DX8DisplayList::Layer1);
    DrawFrame(list);
    EXPECT_EQ(m_Rig.Calls(),
              (std::vector<LoggedCall>{LoggedCall::DrawIndexedPrimitive, // layer 0, straight to the screen
                                       LoggedCall::EndScene,             // the frame's scene ends
                                       LoggedCall::BeginScene,           // the target's scene
                                       LoggedCall::Clear,                // its depth buffer
                                       LoggedCall::DrawIndexedPrimitive, // layer 1 into the target
                                       LoggedCall::EndScene,
                                       LoggedCall::BeginScene, // the frame goes on
                                       LoggedCall::DrawPrimitive, LoggedCall::DrawPrimitive, // the blur
                                       LoggedCall::EndScene}));
    const auto& log = m_Rig.Recorder().Log();
    // An ASSERT, because the entries are picked by position below: 0 is layer 0's draw, 3 the
    // clear, 4 layer 1's draw and 7 the first blur pass.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[3].clearFlags, DWORD(D3DCLEAR_ZBUFFER));
    // A colour is passed, but the flags name just the depth buffer, so the target's colours are
    // not cleared here.
    EXPECT_EQ(log[3].clearColor, 0xFF000000u);
    EXPECT_EQ(log[3].clearZ, 1.0f);
    EXPECT_EQ(log[0].state->renderTarget, m_BackBuffer);
    EXPECT_NE(log[4].state->renderTarget, m_BackBuffer);
    // The blur reads the texture that layer 1 was drawn into.
    IDirect3DTexture8* target = static_cast<IDirect3DTexture8*>(log[7].state->textures[0]);
    ASSERT_NE(target, nullptr);
    IDirect3DSurface8* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    // Level 0 of the texture the blur samples is the surface that layer 1 was drawn on, which ties
    // the two halves of the frame together.
    EXPECT_EQ(log[4].state->renderTarget, level);
    level->Release();
    EXPECT_EQ(log[7].state->renderTarget, m_BackBuffer);
    EXPECT_TRUE(m_Rig.Renderer().GetInFrame() == false);
}

TEST_F(ScreenFilterTest, WhenTheTargetCannotBeginTheLayerDrawsStraightWithTheFallback)
{
    DX8DisplayList list;
    ASSERT_TRUE(list.CreateFilterTexture());
    ASSERT_TRUE(list.AddBlurFilterAfterLayer(DX8DisplayList::Layer1, nullptr));
    QueueSubMesh(list, DX8DisplayList::Layer1);
    // DrawFrame() will not do here: the failure has to be set after StartFrame(), or the frame's
    // own scene would use it up and the target would begin normally.
    ASSERT_TRUE(m_Rig.Renderer().StartFrame());
    m_Rig.Recorder().ClearLog();
    // The target's scene is the next to begin.
    m_Rig.Setup().FailCall(D3D8::Call::BeginScene, E_FAIL, 1);
    list.Draw();
    // The frame's scene is ended to make way for the target's and then taken up again, so the
    // layer and its fallback quad still reach the back buffer.
    EXPECT_EQ(m_Rig.Calls(),
              (std::vector<LoggedCall>{LoggedCall::EndScene, LoggedCall::BeginScene,
                                       LoggedCall::DrawIndexedPrimitive, LoggedCall::DrawPrimitiveUP}));
    for (const auto* draw : m_Rig.Draws())
        EXPECT_EQ(draw->state->renderTarget, m_BackBuffer);
    // The failed begin must not leave the renderer out of frame, because EndFrame() still has to
    // close the resumed scene.
    EXPECT_TRUE(m_Rig.Renderer().GetInFrame());
    m_Rig.Renderer().EndFrame();
}
