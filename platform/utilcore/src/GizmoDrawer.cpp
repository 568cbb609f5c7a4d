#include "Utilities/GizmoDrawer.h"

#include <cstdarg>

namespace Utilities
{

GizmoDrawer::GizmoDrawer() = default;

GizmoDrawer::~GizmoDrawer() = default;

void GizmoDrawer::Clear()
{
    m_Shapes.clear();
    for (Batch* batch : {m_FrontBatch.get(), m_RegularBatch.get(), m_TextBatch.get()})
    {
        if (batch)
            batch->Reset();
    }
}

void GizmoDrawer::DrawTripod(const Math::Mat4& transform, const Math::Color& xColor,
                             const Math::Color& yColor, const Math::Color& zColor,
                             const Math::Color& originColor, float size, float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Tripod;
    shape.Transform = transform;
    shape.Colors[0] = xColor;
    shape.Colors[1] = yColor;
    shape.Colors[2] = zColor;
    shape.Colors[3] = originColor;
    shape.Size = size;
    shape.Thickness = thickness;
    m_Shapes.push_back(shape);
}

void GizmoDrawer::DrawSphere(const Math::Vec3& centre, float radius, const Math::Color& color, int segments,
                             float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Sphere;
    shape.From = centre;
    shape.Colors[0] = color;
    shape.Size = radius;
    shape.Segments = segments;
    shape.Thickness = thickness;
    m_Shapes.push_back(shape);
}

void GizmoDrawer::DrawLine(const Math::Vec3& from, const Math::Vec3& to, const Math::Color& fromColor,
                           const Math::Color& toColor, float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Line;
    shape.From = from;
    shape.To = to;
    shape.Colors[0] = fromColor;
    shape.Colors[1] = toColor;
    shape.Thickness = thickness;
    m_Shapes.push_back(shape);
}

void GizmoDrawer::DrawBox(const Math::AABB& box, const Math::Color& color, float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Box;
    shape.From = box.min;
    shape.To = box.max;
    shape.Colors[0] = color;
    shape.Thickness = thickness;
    m_Shapes.push_back(shape);
}

void GizmoDrawer::DrawBox(const Math::Box& box, const Math::Color& color, float thickness)
{
    Shape shape;
    shape.Kind = ShapeKind::Box;
    for (int i = 0; i < 3; ++i)
        shape.Transform.SetVector(i, box.Axis[i]);
    shape.Transform.SetPosition(box.Center);
    shape.From = -box.HalfExtents;
    shape.To = box.HalfExtents;
    shape.Colors[0] = color;
    shape.Thickness = thickness;
    m_Shapes.push_back(shape);
}

void GizmoDrawer::Draw3DText(const Math::Vec3& position, const char* format, ...)
{
    Shape shape;
    shape.Kind = ShapeKind::Text3D;
    shape.From = position;
    va_list args;
    va_start(args, format);
    shape.Text = System::TString::FormatV(format, args);
    va_end(args);
    m_Shapes.push_back(shape);
}

void GizmoDrawer::DrawTextA(const Math::Vec2& position, const char* format, ...)
{
    Shape shape;
    shape.Kind = ShapeKind::Text2D;
    shape.ScreenPosition = position;
    va_list args;
    va_start(args, format);
    shape.Text = System::TString::FormatV(format, args);
    va_end(args);
    m_Shapes.push_back(shape);
}

} // namespace Utilities
