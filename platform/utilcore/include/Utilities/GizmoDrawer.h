// The debug and editor drawer: each call queues one shape (lines, boxes, spheres, axis tripods, texts) for
// the current frame; the frame's gizmo passes draw the queue, and the managers' clear drops it, so callers
// draw again each frame. A timed text is the one exception: it stays through the clears until its seconds
// (on the millisecond chronometer) have run out. The queue can be read back (GetShapes), which is how tests
// see what was drawn.
//
// Drawing: CreateDisplayLists turns the 3D shapes into unlit line lists of two coloured batches of the
// drawer's own, the tripods and the shapes queued while the draw-in-front flag was raised in front of the
// scene (DrawFront, depth test off) and the rest with the scene (DrawRegular). CreateDisplayTextLists lays
// the texts out in the first font loaded (the font manager's default; no font, no texts) as screen-pixel
// quads, a 3D text centred on its point's place on the screen, which Draw2d draws in the 2D pass. The batches
// grow to the largest frame and are reused.
//
// Rule of use: one drawer per process, made by CreateInst and owned by the managers registry.
#pragma once

#include "Math/AABB.h"
#include "Math/AABB2.h"
#include "Math/Box.h"
#include "Math/Color.h"
#include "Math/HermiteCurve3.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/DXDefaultVertices.h"
#include "New3D/DrawBatch.h"
#include "System/EntityId.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>
#include <memory>

namespace Utilities
{

class GizmoDrawer : public System::IManager, public System::Singleton<GizmoDrawer>
{
public:
    enum class ShapeKind
    {
        Tripod,
        Sphere,
        Line,
        Box,
        Circle,
        Text3D,
        Text2D,
        Rect
    };

    // One queued shape; the fields a kind does not use keep their defaults.
    struct Shape
    {
        ShapeKind Kind = ShapeKind::Line;
        // Tripod: its frame; box: the frame its corners are given in (identity for an axis-aligned one).
        Math::Mat4 Transform;
        // Line: its ends; sphere, circle and 3D text: From is the centre or position; circle: To is the
        // normal of its plane; box: its lowest and highest corners in its frame; rectangle: its lowest and
        // highest corners in the level's x-y plane (z 0).
        Math::Vec3 From;
        Math::Vec3 To;
        // 2D text: its position in screen pixels.
        Math::Vec2 ScreenPosition;
        // 2D text: the glyphs' scale.
        Math::Vec2 Scale = Math::Vec2(1.0f, 1.0f);
        // Tripod: x, y, z axes and origin; line: from, to; sphere, circle, box, rectangle, texts: the first
        // only.
        Math::Color Colors[4];
        // Tripod: axis length; sphere, circle: radius.
        float Size = 0.0f;
        int Segments = 0;
        float Thickness = 0.0f;
        System::TString Text;
        // Timed 2D text: the chronometer's reading when it was queued and how long it shows, in ms;
        // 0 for every other shape, which the next clear drops.
        std::uint32_t ShownSince = 0;
        std::uint32_t ShownFor = 0;
        // Queued while the draw-in-front flag was raised: drawn over the scene, like the tripods.
        bool Front = false;
    };

    static constexpr System::EntityId ManagerId = 0x61C2D3E4;

    // Makes the drawer and registers it with the managers registry on the first call.
    static GizmoDrawer& CreateInst() { return CreateInstance(); }
    // The drawer; made by CreateInst when there is none yet, so debug drawing never finds it missing.
    static GizmoDrawer& Inst() { return CreateInstance(); }

    ~GizmoDrawer() override;
    // Drops the queued shapes, but the timed texts whose time has not run out, and what was made of them.
    void Clear() override;
    const char* GetName() const override { return "GizmoDrawer"; }
    System::EntityId GetId() const override { return ManagerId; }
    bool NeedsUpdate() const override { return false; }

    // The frame's axes, `size` long, with a colour per axis and one for the origin.
    void DrawTripod(const Math::Mat4& transform, const Math::Color& xColor, const Math::Color& yColor,
                    const Math::Color& zColor, const Math::Color& originColor, float size, float thickness);
    void DrawSphere(const Math::Vec3& centre, float radius, const Math::Color& color, int segments,
                    float thickness);
    // A line of one colour.
    void DrawLine(const Math::Vec3& from, const Math::Vec3& to, const Math::Color& color, float thickness);
    // A line whose colour runs from fromColor to toColor.
    void DrawLine(const Math::Vec3& from, const Math::Vec3& to, const Math::Color& fromColor,
                  const Math::Color& toColor, float thickness);
    // Lines in the level's x-y plane (z 0), of one colour or running from fromColor to toColor.
    void DrawLine2D(const Math::Vec2& from, const Math::Vec2& to, const Math::Color& color, float thickness);
    void DrawLine2D(const Math::Vec2& from, const Math::Vec2& to, const Math::Color& fromColor,
                    const Math::Color& toColor, float thickness);
    // An upright cross in the level's x-y plane centred on the point, each of its two lines `size` long.
    void DrawCross2D(const Math::Vec2& centre, float size, const Math::Color& color, float thickness);
    // `points` spokes from the centre, each `size` long, spread evenly in the level's x-y plane from
    // straight up; a marker that stays readable at any zoom.
    void DrawStar(const Math::Vec3& centre, float size, const Math::Color& color, int points,
                  float thickness);
    // A ring of Segments lines round the centre in the plane the normal stands on.
    void DrawCircle(const Math::Vec3& centre, float radius, const Math::Color& color,
                    const Math::Vec3& normal, int segments, float thickness);
    // A curve given in transform's local space, as lines in world space: the curve in curveColor,
    // samplesPerSegment pieces a segment (at least one); on each of its points a cross in the level's
    // x-y plane, nodeSize wide, in nodeColor (when closed, the last point repeats the first and is left
    // out); with showHandles, a line from each point to the end of each of its handles, in handleColor,
    // or in activeColor for the point activeNode. The listed points (markedNodes, may be null) get their
    // cross in markColor and, when markRadius > 0, a ring of that radius. -1 and indices past the points
    // mark nothing.
    void DrawCurve(const Math::HermiteCurve3& curve, const Math::Mat4& transform,
                   const Math::Color& curveColor, int samplesPerSegment, float thickness,
                   const Math::Color& handleColor, float nodeSize, const Math::Color& nodeColor,
                   bool showHandles, const Math::Color& activeColor, int activeNode,
                   const Math::Color& markColor, const System::TVector<std::int32_t>* markedNodes,
                   float markRadius, bool closed);
    // The outline of the box.
    void DrawBox(const Math::AABB& box, const Math::Color& color, float thickness);
    void DrawBox(const Math::Box& box, const Math::Color& color, float thickness);
    // The outline of the rectangle in the level's x-y plane (z 0).
    void DrawBox(const Math::AABB2& box, const Math::Color& color, float thickness);
    // Text at a world position; printf-style.
    void Draw3DText(const Math::Vec3& position, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // Text at a screen position in pixels; printf-style.
    void DrawTextA(const Math::Vec2& position, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Text at a screen position in pixels, scaled and coloured, shown for `seconds` across frames; the
    // text is drawn as it is, never read as a format.
    void DrawTextA(float seconds, const Math::Vec2& scale, const Math::Vec2& position,
                   const Math::Color& color, const System::TString& text);

    // Off, the three drawing passes draw nothing; the shapes are still queued and cleared as usual. On
    // at start.
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsEnabled() const { return m_Enabled; }
    // Raised, the shapes queued from now on are drawn in front of the scene until it is lowered again.
    // Lowered at start.
    void SetDrawInFront(bool front) { m_DrawInFront = front; }
    bool IsDrawInFront() const { return m_DrawInFront; }

    // Turns the queued lines, boxes, rectangles, spheres (three rings of Segments lines), circles and tripods
    // into the line lists of the front and regular batches.
    void CreateDisplayLists();
    // Lays the 2D and 3D texts out in the default font, the 3D ones under the render manager's camera.
    void CreateDisplayTextLists();
    // Draws the tripods and the shapes queued in front with the depth test off.
    void DrawFront();
    // Draws the other 3D shapes with the scene.
    void DrawRegular();
    // Draws the texts; the 2D pass has set a projection in pixels with y down.
    void Draw2d();

    // The shapes queued since the last Clear, after the timed texts it kept, in call order.
    const System::TVector<Shape>& GetShapes() const { return m_Shapes; }
    using Batch = New3D::DrawBatch<New3D::DXDefaultVertices::Colored>;
    // The batches made by CreateDisplayLists; null before the first shapes of their kind.
    const Batch* GetFrontBatch() const { return m_FrontBatch.get(); }
    const Batch* GetRegularBatch() const { return m_RegularBatch.get(); }
    const Batch* GetTextBatch() const { return m_TextBatch.get(); }

private:
    friend class System::Singleton<GizmoDrawer>;
    GizmoDrawer();
    // Queues the shape, marked in front while the flag is raised.
    void Queue(Shape& shape);

    System::TVector<Shape> m_Shapes;
    std::unique_ptr<Batch> m_FrontBatch;
    std::unique_ptr<Batch> m_RegularBatch;
    std::unique_ptr<Batch> m_TextBatch;
    bool m_Enabled = true;
    bool m_DrawInFront = false;
};

} // namespace Utilities
