/*
 * Keeps a ring of point pairs and draws them as a fading triangle strip. Init gives the ring its
 * size, Update appends a pair or moves the newest one, and Advance fades the elements and drops
 * dead ones from the old end. Draw then walks from oldest to newest and leaves the ring as it is.
 */
#include "Vorn/Trail.h"

#include "Math/Mat4.h"

#include <cstdint>

namespace Vorn
{

namespace
{

void SetPoint(float (&out)[3], const Math::Vec3& point)
{
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
}

// Only the low 8 bits of each channel's value remain.
std::uint32_t PackColor(const Math::Color& color, float intensity)
{
    const auto channel = [intensity](float c)
    { return static_cast<std::uint32_t>(static_cast<std::int32_t>(c * intensity * 255.0f)) & 0xFFu; };
    return channel(color.a) << 24 | channel(color.r) << 16 | channel(color.g) << 8 | channel(color.b);
}

} // namespace

void Trail::Init(int n)
{
    m_Ring.assign(static_cast<size_t>(n), TrailElement{});
    m_Capacity = n;
    m_Start = 0;
    m_Count = 0;
}

void Trail::Clear()
{
    m_Ring.clear();
    m_Capacity = 0;
    m_Start = 0;
    m_Count = 0;
}

void Trail::Update(const Math::Vec3& first, const Math::Vec3& second, float weight)
{
    // Also keeps the modulo by m_Capacity below from dividing by zero, before Init or after Clear.
    if (m_Capacity <= 0)
        return;
    float alpha = 1.0f;
    bool add = true;
    if (m_Count == 0)
        alpha = 0.5f;
    else
    {
        // Measured from the last pair that was added, not the last one passed in, so slow movement
        // adds up until it counts. Both ends contribute: each moving 3 units gives 9 + 9 = 18,
        // compared with a squared threshold.
        const Math::Vec3 firstMove = first - m_LastFirst;
        const Math::Vec3 secondMove = second - m_LastSecond;
        const float distance = firstMove.x * firstMove.x + firstMove.y * firstMove.y +
                               firstMove.z * firstMove.z + secondMove.x * secondMove.x +
                               secondMove.y * secondMove.y + secondMove.z * secondMove.z;
        add = Element(m_Count - 1).IsFirst || distance > m_MinDistanceSquared;
    }
    if (add)
    {
        m_LastFirst = first;
        m_LastSecond = second;
        // In a full ring the oldest slot is reused for the newest pair. With capacity 4 and start
        // 0, start becomes 1 and the newest index 3 lands on slot (1 + 3) % 4 = 0.
        if (++m_Count > m_Capacity)
        {
            m_Start = (m_Start + 1) % m_Capacity;
            m_Count = m_Capacity;
        }
    }
    TrailElement& newest = Element(m_Count - 1);
    SetPoint(newest.First, first);
    SetPoint(newest.Second, second);
    // A pair that only moved keeps its texture coordinates, weight and alpha, so it goes on fading
    // from when it was added.
    if (!add)
        return;
    newest.FirstU = m_URange.x;
    newest.FirstV = m_VOffset;
    newest.SecondU = m_URange.y;
    newest.SecondV = m_VOffset;
    newest.Alpha = alpha;
    newest.Weight = weight;
    newest.IsFirst = m_Count == 1;
}

void Trail::Advance(float dt)
{
    const float seconds = dt / 1000.0f;
    m_VOffset += seconds * m_VSpeed;
    for (int i = 0; i < m_Count; ++i)
    {
        TrailElement& element = Element(i);
        element.Alpha -= seconds * m_FadeSpeed;
        if (element.Alpha < 0.0f)
            element.Alpha = 0.0f;
    }
    // A dead element followed by another dead one costs the oldest element; one dead element thus stays
    // before the first live one.
    for (int i = 0; i < m_Count - 1;)
    {
        // The index stays put after a drop because the elements shift down by one. Alphas 0, 0, 1
        // lose the first, then 0, 1 stops the dropping.
        if (Element(i).Alpha <= 0.0f && Element(i + 1).Alpha <= 0.0f)
        {
            m_Start = (m_Start + 1) % m_Capacity;
            --m_Count;
        }
        else
            ++i;
    }
}

bool Trail::Draw(ColoredDrawBatch& batch) const
{
    // One pair is only an edge; a strip needs two pairs to cover any area.
    if (m_Count <= 1)
        return false;
    New3D::DXDefaultVertices::Colored* vertex =
        batch.AddPrimitives(m_Material, static_cast<unsigned>(2 * m_Count), &Math::Mat4::Identity,
                            New3D::PrimitiveType::TriangleStrip, 0, nullptr, false);
    if (!vertex)
        return false;
    for (int i = 0; i < m_Count; ++i)
    {
        const TrailElement& element = GetElement(i);
        const std::uint32_t color = PackColor(m_Color, element.Weight * element.Alpha);
        *vertex++ = {element.First[0], element.First[1], element.First[2], color,
                     element.FirstU,   element.FirstV};
        *vertex++ = {element.Second[0], element.Second[1], element.Second[2], color,
                     element.SecondU,   element.SecondV};
    }
    return true;
}

// Zero weight makes PackColor return 0 for the newest pair, so the strip blends out towards it.
void Trail::EndSegment()
{
    if (m_Count > 1)
        Element(m_Count - 1).Weight = 0.0f;
}

} // namespace Vorn
