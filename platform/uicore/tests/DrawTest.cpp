// What the interface sends to the recording device, and the drawer's own rules.
#include "Font/FontManager.h"
#include "New3D/MaterialManager.h"
#include "UI/Button.h"
#include "support/UIRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{

using Vertex = New3D::DXDefaultVertices::Colored;

// Both positions and sizes are fractions of the parent. On the 1024 by 768 screen the window spans
// x 256 to 768, and the button starts a quarter into it, at 256 + 0.25 * 512 = 384. Blue, red and
// yellow tell window, button and label apart in the vertices.
const char* const kDrawMenu =
    "<Layout><Class classname=\"Window\"><Name> Menu </Name>"
    "<Position> (0.25,0.25) </Position><Size> (0.5,0.5) </Size><Color> (0,0,1,1) </Color>"
    "<Children><_0 classname=\"Button\"><Name> Play </Name><Text> Play </Text>"
    "<Position> (0.25,0.25) </Position><Size> (0.5,0.5) </Size>"
    "<Color> (1,0,0,1) </Color><TextColor> (1,1,0,1) </TextColor></_0>"
    "</Children></Class></Layout>";

// The log keeps vertices as raw bytes, so the count is the byte size over sizeof(Vertex), and
// memcpy avoids reading them through a pointer of another type.
std::vector<Vertex> Vertices(const D3D8::LoggedEntry& entry)
{
    std::vector<Vertex> vertices(entry.vertices.size() / sizeof(Vertex));
    std::memcpy(vertices.data(), entry.vertices.data(), vertices.size() * sizeof(Vertex));
    return vertices;
}

// An image over a material of its own (untextured, as the tests need no image file).
UI::Image MakeImage(const char* name)
{
    New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();
    New3D::MaterialSourceData source;
    source.SetName(name);
    source.flags = New3D::MaterialSourceData::NoTexture;
    UI::Image::Material pointer;
    pointer.SetManager(&materials);
    pointer.SetId(materials.Instanciate(materials.CreateMaterial(source)));
    return UI::Image(pointer);
}

class DrawTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.IsReady()); }

    UITest::UIRig m_Rig;
};

TEST_F(DrawTest, AWindowWithALabelledButtonDrawsInTreeOrderAfterTheScene)
{
    m_Rig.LoadLayout("menu.layout", kDrawMenu);
    D3D8::IRecordingDevice& recorder = *m_Rig.Fonts().Recorder();
    New3D::DX8RenderManager& renderer = m_Rig.Fonts().Renderer();
    // Drops what loading the layout logged, so the draws counted below are this frame's.
    recorder.ClearLog();
    // The scene: one draw before the interface's.
    renderer.StartFrame();
    const Vertex scene[3] = {};
    // The scene borrows the interface's fill material, yet its draw must stay separate: it goes
    // out as DrawPrimitiveUP before the interface's queue is sent as DrawIndexedPrimitiveUP.
    renderer.SetCurrentMaterial(New3D::MaterialManager::Inst()->QueryInlined(m_Rig.UI().GetFillMaterial()),
                                1.0f);
    renderer.DrawPrimitive(New3D::PrimitiveType::TriangleList, 1, scene, nullptr, false);
    renderer.EndFrame();
    m_Rig.DrawFrame();

    std::vector<const D3D8::LoggedEntry*> draws;
    for (const D3D8::LoggedEntry& entry : recorder.Log())
        if (entry.state)
            draws.push_back(&entry);
    // The scene; the window's and the button's fill (one material, one draw); the label's glyphs.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0]->call, D3D8::LoggedCall::DrawPrimitiveUP);
    EXPECT_EQ(draws[1]->call, D3D8::LoggedCall::DrawIndexedPrimitiveUP);
    // Two quads, each of two triangles over four vertices, make 4 primitives and 8 vertices.
    // Vertex 0 is a quad's top left corner and vertex 3 its bottom right.
    EXPECT_EQ(draws[1]->primitiveCount, 4u);
    const std::vector<Vertex> fills = Vertices(*draws[1]);
    ASSERT_EQ(fills.size(), 8u);
    EXPECT_EQ(fills[0].color, 0xFF0000FFu) << "the window first";
    EXPECT_FLOAT_EQ(fills[0].x, 256.0f);
    EXPECT_FLOAT_EQ(fills[0].y, 192.0f);
    EXPECT_FLOAT_EQ(fills[3].x, 768.0f);
    EXPECT_FLOAT_EQ(fills[0].z, 0.9f);
    EXPECT_EQ(fills[4].color, 0xFFFF0000u) << "then the button in it";
    EXPECT_FLOAT_EQ(fills[4].x, 384.0f);
    EXPECT_FLOAT_EQ(fills[4].z, 0.8f);
    EXPECT_EQ(draws[1]->state->RenderState(D3DRS_ZENABLE), FALSE) << "the queue paints in order";

    // "Play" is four glyphs of the font, centred on the button.
    const Font::Font* font = Font::FontManager::Inst()->GetFont("arial");
    EXPECT_EQ(draws[2]->primitiveCount, 8u);
    const std::vector<Vertex> glyphs = Vertices(*draws[2]);
    // Starting beyond both ends lets the first vertex replace both values. The button covers x 384
    // to 640, so the label's middle should be near 512; the 15 per cent slack allows for glyph
    // quads that don't match the measured width exactly.
    float left = 1e9f, right = -1e9f;
    for (const Vertex& vertex : glyphs)
    {
        EXPECT_EQ(vertex.color, 0xFFFFFF00u);
        left = std::min(left, vertex.x);
        right = std::max(right, vertex.x);
    }
    const float width = font->MeasureLine("Play");
    EXPECT_NEAR((left + right) / 2, 512.0f, width * 0.15f);
    EXPECT_NEAR(right - left, width, width * 0.15f);
    EXPECT_EQ(draws[2]->state->textures[0] != draws[1]->state->textures[0], true);
    // The 2D pass's transforms: pixels with the origin at the top left.
    EXPECT_FLOAT_EQ(draws[1]->state->world[0]._11, 1.0f);
    EXPECT_FLOAT_EQ(draws[1]->state->view._41, 0.0f);
}

TEST_F(DrawTest, HiddenWidgetsAndThoseWithoutDisplayDrawNothingOfTheirOwn)
{
    UI::Widget* menu = m_Rig.LoadLayout("menu.layout", kDrawMenu);
    const struct
    {
        const char* what;
        bool visible;
        bool display;
        // Fill quads plus one for each letter of Play. Without display only the window's own fill
        // goes, leaving 1 + 4, while hiding it takes the button and label along.
        unsigned quads;
    } rows[] = {
        {"both", true, true, 2 + 4},
        {"no display: the button still draws", true, false, 1 + 4},
        {"hidden: nothing", false, true, 0},
    };
    for (const auto& row : rows)
    {
        menu->SetVisible(row.visible);
        menu->SetDisplay(row.display);
        m_Rig.UI().Draw();
        EXPECT_EQ(m_Rig.Drawer().GetQuadCount(), row.quads) << row.what;
        // UI().Draw only queues quads, so without this the next row would count them again.
        m_Rig.Drawer().Reset();
    }
}

TEST_F(DrawTest, PastItsCapacityTheDrawerDropsQuadsWithOneWarningAFrame)
{
    // Ten vertices hold two whole quads of four, and the two left over are unused.
    UI::DrawerUI drawer(10, 0.1f, 768.0f, 0);
    EXPECT_EQ(drawer.GetMaxQuads(), 2u);
    for (int frame = 0; frame < 2; ++frame)
    {
        m_Rig.Log().Clear();
        // Two of the five quads fit and three are dropped, but one warning is logged. Reset has to
        // allow the warning again, since the second pass expects its own.
        for (int i = 0; i < 5; ++i)
            drawer.AddQuad(0, {0, 0, 10, 10, 0, 0, 1, 1}, 0xFFFFFFFF);
        EXPECT_EQ(drawer.GetQuadCount(), 2u);
        EXPECT_EQ(m_Rig.Log().Count("WARNING> The interface's drawer holds 2 quads"), 1);
        drawer.Reset();
        EXPECT_EQ(drawer.GetQuadCount(), 0u);
    }
    EXPECT_FLOAT_EQ(drawer.GetScreenScale(384), 0.5f);
}

TEST_F(DrawTest, QuadsAreCutToTheClipWithTheirTextureCoordinates)
{
    UI::DrawerUI drawer(64, 0.1f, 768.0f, 0);
    // Clips are a corner and a size, and nested ones intersect: x 10 to 30 with 0 to 25 leaves 10
    // to 25. The 40-wide quad is cut to that, so its left u becomes 10 / 40 = 0.25 and its lower v
    // 25 / 40 = 0.625. The quad at 50 lies outside and is not stored.
    drawer.PushClip({{10, 10}, {20, 20}});
    drawer.PushClip({{0, 0}, {25, 25}});
    drawer.AddQuad(0, {0, 0, 40, 40, 0, 0, 1, 1}, 0xFFFFFFFF);
    drawer.AddQuad(0, {50, 50, 60, 60, 0, 0, 1, 1}, 0xFFFFFFFF);
    ASSERT_EQ(drawer.GetQuadCount(), 1u);
    const Vertex& topLeft = drawer.GetVertices()[0];
    const Vertex& bottomRight = drawer.GetVertices()[3];
    EXPECT_FLOAT_EQ(topLeft.x, 10.0f);
    EXPECT_FLOAT_EQ(topLeft.u, 0.25f);
    EXPECT_FLOAT_EQ(bottomRight.x, 25.0f);
    EXPECT_FLOAT_EQ(bottomRight.v, 25.0f / 40.0f);
    drawer.PopClip();
    drawer.PopClip();
    drawer.AddQuad(0, {50, 50, 60, 60, 0, 0, 1, 1}, 0xFFFFFFFF);
    EXPECT_EQ(drawer.GetQuadCount(), 2u);
}

TEST_F(DrawTest, ButtonImagesFollowItsState)
{
    UI::Widget* menu = m_Rig.LoadLayout("menu.layout", kDrawMenu);
    auto* play = static_cast<UI::Button*>(menu->GetChildren()[0]);
    const UI::Image normal = MakeImage("normal"), hover = MakeImage("hover"), pushed = MakeImage("pushed"),
                    disabled = MakeImage("disabled");
    play->SetNormalImage(normal);
    play->SetHoverImage(hover);
    play->SetPushedImage(pushed);
    play->SetDisabledImage(disabled);
    // The text NULL empties the material, giving id 0, so the image has to be set again for the
    // hovered row.
    EXPECT_TRUE(play->SetProperty("HoverMaterial2", "NULL"));
    EXPECT_EQ(play->GetHoverMaterial().GetId(), 0u);
    play->SetHoverImage(hover);

    const System::EntityId fill = m_Rig.UI().GetFillMaterial();
    const struct
    {
        const char* what;
        // The rows build on each other and must keep this order: the press needs the pointer
        // already over the button, and the next row releases it.
        std::function<void()> arrange;
        System::EntityId shown;
    } rows[] = {
        {"normal", [] {}, normal.GetMaterialId()},
        {"hovered", [&] { m_Rig.Step({UITest::UIRig::MoveTo(*play)}); }, hover.GetMaterialId()},
        {"pushed", [&] { m_Rig.Step({Input::InputEvent::Button(0, true)}); }, pushed.GetMaterialId()},
        {"on",
         [&]
         {
             // The pointer leaves the button first, so the pushed image can come only from the
             // toggle state.
             m_Rig.Step({Input::InputEvent::Button(0, false), Input::InputEvent::Move(0, 0)});
             play->SetToggleState(1);
         },
         pushed.GetMaterialId()},
        {"disabled",
         [&]
         {
             play->SetToggleState(0);
             play->SetEnabled(false);
         },
         disabled.GetMaterialId()},
    };
    for (const auto& row : rows)
    {
        row.arrange();
        m_Rig.UI().Draw();
        ASSERT_GE(m_Rig.Drawer().GetMaterials().size(), 2u);
        EXPECT_EQ(m_Rig.Drawer().GetMaterials()[0], fill) << row.what;
        EXPECT_EQ(m_Rig.Drawer().GetMaterials()[1], row.shown) << row.what;
        m_Rig.Drawer().Reset();
    }
}

// A 2 x 2 TGA of one colour, rows top first.
std::string Tga(std::uint32_t argb)
{
    // An 18-byte header, then four texels with the low byte first: 0xFF808080 is written 80 80 80
    // FF.
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 2;
    file[14] = 2;
    file[16] = 32;
    // Eight alpha bits in the low part, and the bit that puts the top row first.
    file[17] = 0x28;
    for (int texel = 0; texel < 4; ++texel)
        for (int shift : {0, 8, 16, 24})
            file += static_cast<char>((argb >> shift) & 0xFF);
    return file;
}

TEST_F(DrawTest, MaterialsByNameDressButtonsAndPointers)
{
    // The files are written before their names are used; the properties leave out the .tga ending.
    m_Rig.Write("ui/normal.tga", Tga(0xFF808080));
    m_Rig.Write("ui/arrow.tga", Tga(0xFFFFFFFF));
    UI::Widget* menu = m_Rig.LoadLayout("menu.layout", kDrawMenu);
    auto* play = static_cast<UI::Button*>(menu->GetChildren()[0]);
    EXPECT_TRUE(play->SetProperty("NormalMaterial2", "ui/normal"));
    ASSERT_NE(play->GetNormalMaterial().GetId(), 0u);
    EXPECT_NE(play->GetNormalMaterial().Get(), nullptr);

    UI::Pointer& pointer = *m_Rig.UI().GetPointer(0);
    pointer.SetSize(Math::Vec2(0.02f, 0.03f));
    EXPECT_TRUE(pointer.SetProperty("Image2", "ui/arrow"));
    pointer.SetActivePointerImage(2);
    pointer.SetOpacity(0.5f);
    m_Rig.Step({Input::InputEvent::Move(100, 50)});
    m_Rig.UI().Draw();
    const auto& materials = m_Rig.Drawer().GetMaterials();
    ASSERT_FALSE(materials.empty());
    EXPECT_EQ(std::count(materials.begin(), materials.end(), play->GetNormalMaterial().GetId()), 1);
    // The pointer last, its corner at its position, at half opacity.
    EXPECT_EQ(materials.back(), pointer.GetImage(2).GetId());
    // The last four vertices are the pointer's quad, starting at its top left. Half opacity gives
    // 0.5 * 255 = 127.5, cut to 127.
    const auto& corner = m_Rig.Drawer().GetVertices()[m_Rig.Drawer().GetVertices().size() - 4];
    EXPECT_FLOAT_EQ(corner.x, 100.0f);
    EXPECT_FLOAT_EQ(corner.y, 50.0f);
    EXPECT_EQ(corner.color >> 24, 127u);
    m_Rig.Drawer().Reset();

    // Hidden, or inactive, a pointer is not drawn.
    m_Rig.UI().ShowPointer(0, false);
    m_Rig.UI().Draw();
    // The menu is still drawn, so back() has an entry to compare.
    EXPECT_NE(m_Rig.Drawer().GetMaterials().back(), pointer.GetImage(2).GetId());
    m_Rig.Drawer().Reset();
}

} // namespace
