// The drawing of the drawer's 3D shapes as line lists.
#include "New3D/DX8RenderManager.h"
#include "Utilities/GizmoDrawer.h"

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
    return shape.Segments >= 3 ? shape.Segments : 0;
}

unsigned VertexCount(const GizmoDrawer::Shape& shape)
{
    switch (shape.Kind)
    {
    case GizmoDrawer::ShapeKind::Tripod:
        return 6;
    case GizmoDrawer::ShapeKind::Line:
        return 2;
    case GizmoDrawer::ShapeKind::Box:
        return 24;
    case GizmoDrawer::ShapeKind::Sphere:
        return 3 * 2 * static_cast<unsigned>(RingSegments(shape));
    default:
        return 0;
    }
}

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
        case GizmoDrawer::ShapeKind::Sphere:
            Sphere(shape);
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
            direction.Normalize();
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
        { return Math::Vec3(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z); };
        for (int c = 0; c < 8; ++c)
        {
            for (int bit = 1; bit < 8; bit <<= 1)
            {
                if (!(c & bit))
                    Line(corner(c), corner(c | bit), color, color);
            }
        }
    }

    void Sphere(const GizmoDrawer::Shape& shape)
    {
        const int segments = RingSegments(shape);
        const std::uint32_t color = shape.Colors[0].ToARGB();
        const float radius = shape.Size;
        // One ring round each axis.
        const auto point = [&](int ring, int k)
        {
            const float angle = kTwoPi * static_cast<float>(k % segments) / static_cast<float>(segments);
            const float c = radius * std::cos(angle), s = radius * std::sin(angle);
            const Math::Vec3 offset = ring == 0   ? Math::Vec3(0.0f, c, s)
                                      : ring == 1 ? Math::Vec3(c, 0.0f, s)
                                                  : Math::Vec3(c, s, 0.0f);
            return shape.From + offset;
        };
        for (int ring = 0; ring < 3; ++ring)
        {
            for (int k = 0; k < segments; ++k)
                Line(point(ring, k), point(ring, k + 1), color, color);
        }
    }

    Colored* m_Cursor;
};

// Makes the batch hold `count` vertices as one run, growing it when it is too small; null for none.
Colored* Reserve(std::unique_ptr<GizmoDrawer::Batch>& batch, unsigned count)
{
    if (batch)
        batch->Reset();
    if (count == 0)
        return nullptr;
    if (!batch || batch->GetMaxVertices() < count)
    {
        unsigned capacity = 1024;
        while (capacity < count)
            capacity *= 2;
        batch = std::make_unique<GizmoDrawer::Batch>(capacity, 1, 0);
    }
    return batch->AddPrimitives(0, count, &Math::Mat4::Identity, New3D::PrimitiveType::LineList, 0, nullptr,
                                true);
}

void Render(GizmoDrawer::Batch* batch)
{
    if (batch)
        batch->Render();
}

} // namespace

void GizmoDrawer::CreateDisplayLists()
{
    unsigned frontCount = 0, regularCount = 0;
    for (const Shape& shape : m_Shapes)
        (shape.Kind == ShapeKind::Tripod ? frontCount : regularCount) += VertexCount(shape);
    Colored* front = Reserve(m_FrontBatch, frontCount);
    Colored* regular = Reserve(m_RegularBatch, regularCount);
    LineWriter frontWriter(front), regularWriter(regular);
    for (const Shape& shape : m_Shapes)
    {
        if (VertexCount(shape) > 0)
            (shape.Kind == ShapeKind::Tripod ? frontWriter : regularWriter).Shape(shape);
    }
}

void GizmoDrawer::DrawFront()
{
    New3D::DX8RenderManager* renderManager = New3D::DX8RenderManager::Inst();
    if (!renderManager || !m_FrontBatch)
        return;
    renderManager->ForceZBufferDisable(true);
    Render(m_FrontBatch.get());
    renderManager->ForceZBufferDisable(false);
}

void GizmoDrawer::DrawRegular()
{
    Render(m_RegularBatch.get());
}

} // namespace Utilities
