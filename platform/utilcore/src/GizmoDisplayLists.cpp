// The drawing of the drawer's shapes: the 3D shapes as line lists, the texts as glyph quads of the
// default font in screen pixels.
#include "Font/Font.h"
#include "Font/FontManager.h"
#include "New3D/DX8RenderManager.h"
#include "Utilities/GizmoDrawer.h"

#include <algorithm>
#include <cmath>

namespace Utilities
{

namespace
{

using Colored = New3D::DXDefaultVertices::Colored;

constexpr float kTwoPi = 6.28318530718f;

// A ring needs three sides.
int RingSegments(const GizmoDrawer::Shape& shape)
{
    // Fewer than three segments gives 0, so the shape counts no vertices and CreateDisplayLists
    // passes over it.
    return shape.Segments >= 3 ? shape.Segments : 0;
}

// These counts must match exactly what LineWriter writes for each kind. Reserve sets aside the sum
// of them, and the writer has no bounds check, so a kind that wrote more than it counted would run
// past its batch.
unsigned VertexCount(const GizmoDrawer::Shape& shape)
{
    switch (shape.Kind)
    {
    case GizmoDrawer::ShapeKind::Tripod:
        return 6;
    case GizmoDrawer::ShapeKind::Line:
        return 2;
    case GizmoDrawer::ShapeKind::Box:
        // Twelve edges of two vertices each.
        return 24;
    case GizmoDrawer::ShapeKind::Rect:
        return 8;
    case GizmoDrawer::ShapeKind::Sphere:
        // Three rings, two vertices a line: 16 segments need 96 vertices.
        return 3 * 2 * static_cast<unsigned>(RingSegments(shape));
    case GizmoDrawer::ShapeKind::Circle:
        return 2 * static_cast<unsigned>(RingSegments(shape));
    default:
        // Texts take no line vertices; CreateDisplayTextLists lays them out in a batch of their
        // own.
        return 0;
    }
}

// Writes line vertices one after another into memory the caller has reserved. The cursor is null
// when its batch has no vertices this frame, which holds up because CreateDisplayLists hands over
// no shape with a count of zero.
class LineWriter
{
public:
    explicit LineWriter(Colored* vertices) : m_Cursor(vertices) {}

    void Line(const Math::Vec3& from, const Math::Vec3& to, std::uint32_t fromColor, std::uint32_t toColor)
    {
        *m_Cursor++ = Colored{from.x, from.y, from.z, fromColor, 0.0f, 0.0f};
        *m_Cursor++ = Colored{to.x, to.y, to.z, toColor, 0.0f, 0.0f};
    }

    void Shape(const GizmoDrawer::Shape& shape)
    {
        switch (shape.Kind)
        {
        case GizmoDrawer::ShapeKind::Tripod:
            Tripod(shape);
            break;
        case GizmoDrawer::ShapeKind::Line:
            Line(shape.From, shape.To, shape.Colors[0].ToARGB(), shape.Colors[1].ToARGB());
            break;
        case GizmoDrawer::ShapeKind::Box:
            Box(shape);
            break;
        case GizmoDrawer::ShapeKind::Rect:
            Rect(shape);
            break;
        case GizmoDrawer::ShapeKind::Sphere:
            Sphere(shape);
            break;
        case GizmoDrawer::ShapeKind::Circle:
            Circle(shape);
            break;
        default:
            break;
        }
    }

private:
    void Tripod(const GizmoDrawer::Shape& shape)
    {
        const Math::Vec3 origin = shape.Transform.GetPosition();
        const std::uint32_t originColor = shape.Colors[3].ToARGB();
        for (int axis = 0; axis < 3; ++axis)
        {
            Math::Vec3 direction = shape.Transform.GetVector(axis);
            // The axis is made unit length first, so a scaled transform does not change how long
            // the tripod is drawn.
            direction.Normalize();
            // Each line fades from the origin's colour to its axis colour.
            Line(origin, origin + direction * shape.Size, originColor, shape.Colors[axis].ToARGB());
        }
    }

    void Box(const GizmoDrawer::Shape& shape)
    {
        const std::uint32_t color = shape.Colors[0].ToARGB();
        const Math::Vec3& lo = shape.From;
        const Math::Vec3& hi = shape.To;
        // Corner c has x from bit 0, y from bit 1, z from bit 2; an edge joins corners one bit apart.
        const auto corner = [&](int c)
        {
            return shape.Transform.TransformPoint(
                Math::Vec3(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z));
        };
        // Each edge is drawn from the corner where its bit is clear, so it comes out once. Corner
        // 1 (high x) joins 3 and 5, while its edge to 0 was already drawn from 0. The 24 corner
        // and bit pairs thus leave 12 lines.
        for (int c = 0; c < 8; ++c)
        {
            for (int bit = 1; bit < 8; bit <<= 1)
            {
                if (!(c & bit))
                    Line(corner(c), corner(c | bit), color, color);
            }
        }
    }

    void Rect(const GizmoDrawer::Shape& shape)
    {
        const std::uint32_t color = shape.Colors[0].ToARGB();
        const Math::Vec3& lo = shape.From;
        const Math::Vec3& hi = shape.To;
        // The corners run round the outline, so joining each to the next, with the last wrapping
        // to the first, gives the four sides and no diagonal.
        const Math::Vec3 corners[4] = {lo, Math::Vec3(hi.x, lo.y, 0.0f), hi, Math::Vec3(lo.x, hi.y, 0.0f)};
        for (int c = 0; c < 4; ++c)
            Line(corners[c], corners[(c + 1) % 4], color, color);
    }

    void Sphere(const GizmoDrawer::Shape& shape)
    {
        // One ring round each axis.
        Ring(shape, Math::Vec3(0.0f, 1.0f, 0.0f), Math::Vec3(0.0f, 0.0f, 1.0f));
        Ring(shape, Math::Vec3(1.0f, 0.0f, 0.0f), Math::Vec3(0.0f, 0.0f, 1.0f));
        Ring(shape, Math::Vec3(1.0f, 0.0f, 0.0f), Math::Vec3(0.0f, 1.0f, 0.0f));
    }

    void Circle(const GizmoDrawer::Shape& shape)
    {
        // Two unit axes across the normal: the world axis least along it, made square to it, and their cross.
        const Math::Vec3 normal = shape.To.Normalized();
        // Taking the axis least along the normal keeps the two far from parallel, so the
        // subtraction below leaves a vector long enough to normalise. For normal (0, 0, 1), x and
        // y tie at 0 and x is taken: u is (1, 0, 0) and the cross gives (0, 1, 0), a ring in the
        // x-y plane.
        const Math::Vec3 along(std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z));
        const Math::Vec3 least = along.x <= along.y && along.x <= along.z ? Math::Vec3(1.0f, 0.0f, 0.0f)
                                 : along.y <= along.z                     ? Math::Vec3(0.0f, 1.0f, 0.0f)
                                                                          : Math::Vec3(0.0f, 0.0f, 1.0f);
        const Math::Vec3 u = (least - normal * least.Dot(normal)).Normalized();
        Ring(shape, u, normal.Cross(u));
    }

    // The shape's ring of Segments lines round From, Size from it, in the plane of the unit axes u and v.
    void Ring(const GizmoDrawer::Shape& shape, const Math::Vec3& u, const Math::Vec3& v)
    {
        const int segments = RingSegments(shape);
        const std::uint32_t color = shape.Colors[0].ToARGB();
        const auto point = [&](int k)
        {
            // The modulo brings the last point back to angle 0, so the ring closes on exactly the
            // coordinates it started from rather than on a rounded full turn.
            const float angle = kTwoPi * static_cast<float>(k % segments) / static_cast<float>(segments);
            return shape.From + u * (shape.Size * std::cos(angle)) + v * (shape.Size * std::sin(angle));
        };
        for (int k = 0; k < segments; ++k)
            Line(point(k), point(k + 1), color, color);
    }

    Colored* m_Cursor;
};

// Makes the batch hold `count` vertices as one run, growing it when it is too small; null for none.
Colored* Reserve(std::unique_ptr<GizmoDrawer::Batch>& batch, unsigned count, System::EntityId material = 0,
                 New3D::PrimitiveType type = New3D::PrimitiveType::LineList)
{
    // The reset comes before the count is checked, so a frame with nothing to draw also drops the
    // run left from the frame before.
    if (batch)
        batch->Reset();
    if (count == 0)
        return nullptr;
    if (!batch || batch->GetMaxVertices() < count)
    {
        // Capacity doubles from 1024, so 3000 vertices get a batch of 4096. The old batch is
        // replaced without copying, since the caller rewrites every vertex each time.
        unsigned capacity = 1024;
        while (capacity < count)
            capacity *= 2;
        batch = std::make_unique<GizmoDrawer::Batch>(capacity, 1, 0);
    }
    // The identity transform fits because callers write finished coordinates: world space for
    // lines, pixels for glyphs. The caller must fill all `count` vertices.
    return batch->AddPrimitives(material, count, &Math::Mat4::Identity, type, 0, nullptr, true);
}

// Collects the glyph quads of the texts; they all share the font's material.
class GlyphCollector : public Font::IQuadSink
{
public:
    // The material is ignored here; CreateDisplayTextLists gives the whole batch the default
    // font's material.
    void AddQuad(System::EntityId, const Font::GlyphQuad& quad, std::uint32_t color) override
    {
        Quads.push_back({quad, color});
    }

    // The lines of the text, the first one's top-left corner at origin (pixels, y down).
    void AddText(const Font::Font& font, const System::TString& text, Math::Vec2 origin,
                 const Math::Vec2& scale, std::uint32_t color)
    {
        font.BreakLines(text, 0.0f, m_Lines);
        for (const System::TString& line : m_Lines)
        {
            font.Draw2D(*this, line, origin, scale, color);
            // The origin is a copy, so stepping it down leaves the caller's position alone. With a
            // line height of 32 and a y scale of 0.5, lines lie 16 pixels apart.
            origin.y += font.GetLineHeight() * scale.y;
        }
    }

    struct Glyph
    {
        Font::GlyphQuad Quad;
        std::uint32_t Color;
    };
    System::TVector<Glyph> Quads;

private:
    System::TVector<System::TString> m_Lines;
};

// Where the point lies on the screen in pixels (y down) under the render manager's camera; false
// behind the eye.
bool ProjectToScreen(const New3D::DX8RenderManager& renderManager, const Math::Vec3& point, Math::Vec2& pixel)
{
    // The point multiplies from the left as a row vector, so the view applies before the
    // projection.
    const Math::Vec4 clip =
        Math::Vec4(point, 1.0f) * (renderManager.GetViewTransform() * renderManager.GetProjectionTransform());
    // This also keeps a zero w out of the divisions below.
    if (clip.w <= 0.0f)
        return false;
    unsigned width = 0, height = 0;
    renderManager.GetDisplayDim(&width, &height);
    // Maps -1..1 to the display's size, with y flipped. At 1024 x 768, a divided x and y of 0.5
    // each give pixel (768, 192). Points beyond the screen's edges still succeed, with pixels
    // outside it.
    pixel.x = (clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(width);
    pixel.y = (1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(height);
    return true;
}

void Render(GizmoDrawer::Batch* batch)
{
    if (batch)
        batch->Render();
}

// Both passes of CreateDisplayLists sort shapes with this test. They must agree, or one writer
// would get more vertices than were reserved for it.
bool InFront(const GizmoDrawer::Shape& shape)
{
    return shape.Front || shape.Kind == GizmoDrawer::ShapeKind::Tripod;
}

} // namespace

// Works in two passes over the queue: the first adds up the vertices for each batch, the second
// writes them. A queue of one line, one box and one tripod, with the flag lowered, reserves 26
// regular vertices and 6 front ones. The queue must not change between the passes.
void GizmoDrawer::CreateDisplayLists()
{
    unsigned frontCount = 0, regularCount = 0;
    for (const Shape& shape : m_Shapes)
        (InFront(shape) ? frontCount : regularCount) += VertexCount(shape);
    Colored* front = Reserve(m_FrontBatch, frontCount);
    Colored* regular = Reserve(m_RegularBatch, regularCount);
    LineWriter frontWriter(front), regularWriter(regular);
    for (const Shape& shape : m_Shapes)
    {
        if (VertexCount(shape) > 0)
            (InFront(shape) ? frontWriter : regularWriter).Shape(shape);
    }
}

void GizmoDrawer::CreateDisplayTextLists()
{
    const Font::FontManager* fonts = Font::FontManager::Inst();
    const Font::Font* font = fonts ? fonts->GetDefaultFont() : nullptr;
    const New3D::DX8RenderManager* renderManager = New3D::DX8RenderManager::Inst();
    GlyphCollector glyphs;
    for (const Shape& shape : m_Shapes)
    {
        // Without a font no glyphs are collected, yet the code below still runs and Reserve
        // empties the text batch.
        if (!font)
            break;
        if (shape.Kind == ShapeKind::Text2D)
        {
            glyphs.AddText(*font, shape.Text, shape.ScreenPosition, shape.Scale, shape.Colors[0].ToARGB());
        }
        else if (shape.Kind == ShapeKind::Text3D && renderManager)
        {
            // A 3D text is a label centred on its point's place on the screen.
            Math::Vec2 pixel;
            if (ProjectToScreen(*renderManager, shape.From, pixel))
                glyphs.AddText(*font, shape.Text, pixel - font->Measure(shape.Text) * 0.5f, shape.Scale,
                               shape.Colors[0].ToARGB());
        }
    }
    const unsigned count = static_cast<unsigned>(glyphs.Quads.size());
    // Called even for no glyphs, so texts laid out earlier do not linger.
    Colored* vertices =
        Reserve(m_TextBatch, 6 * count, font ? font->GetMaterial() : 0, New3D::PrimitiveType::TriangleList);
    for (unsigned q = 0; q < count && vertices; ++q)
    {
        const Font::GlyphQuad& g = glyphs.Quads[q].Quad;
        const std::uint32_t color = glyphs.Quads[q].Color;
        const Colored topLeft{g.X0, g.Y0, 0.0f, color, g.U0, g.V0},
            topRight{g.X1, g.Y0, 0.0f, color, g.U1, g.V0}, bottomLeft{g.X0, g.Y1, 0.0f, color, g.U0, g.V1},
            bottomRight{g.X1, g.Y1, 0.0f, color, g.U1, g.V1};
        // Two triangles with the same winding share the edge from top right to bottom left. Glyph
        // q fills six vertices from 6 * q, so glyph 2 starts at vertex 12.
        const Colored quad[6] = {topLeft, topRight, bottomLeft, bottomLeft, topRight, bottomRight};
        std::copy(quad, quad + 6, vertices + 6 * q);
    }
}

void GizmoDrawer::Draw2d()
{
    if (!m_Enabled)
        return;
    Render(m_TextBatch.get());
}

void GizmoDrawer::DrawFront()
{
    New3D::DX8RenderManager* renderManager = New3D::DX8RenderManager::Inst();
    if (!m_Enabled || !renderManager || !m_FrontBatch)
        return;
    // The override is lowered again after drawing, so later passes do not inherit it. It is set to
    // false outright, not put back to an earlier value.
    renderManager->ForceZBufferDisable(true);
    Render(m_FrontBatch.get());
    renderManager->ForceZBufferDisable(false);
}

void GizmoDrawer::DrawRegular()
{
    if (!m_Enabled)
        return;
    Render(m_RegularBatch.get());
}

} // namespace Utilities
