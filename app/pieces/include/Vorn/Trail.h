// The fading ribbon a moving piece leaves: a ring of elements, each a pair of points across the ribbon
// with texture coordinates and an alpha that fades with time. The ring is sized once by Init and never
// grows; when full, the oldest element gives way. Fed once per fixed step while the piece moves fast
// enough, faded every fixed step, written as one triangle strip every drawn frame.
#pragma once

#include "Math/Color.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/TVector.h"
#include "Vorn/LevelContext.h"

namespace Vorn
{

class Trail
{
public:
    struct TrailElement
    {
        float First[3];
        float FirstU, FirstV;
        float Second[3];
        float SecondU, SecondV;
        // 1 (0.5 for the first element of an empty trail) falling to 0.
        float Alpha;
        // 0 ends the ribbon.
        float Weight;
        // The element was the only one when added.
        bool IsFirst;
    };

    // A ring of n zeroed elements, none live.
    void Init(int n);
    // Empties the ring: nothing is fed, faded or drawn until the next Init.
    void Clear();
    // Adds a pair of edge points, or moves the newest pair when it lies within the minimum distance.
    void Update(const Math::Vec3& first, const Math::Vec3& second, float weight);
    // Fades the elements and drops the dead ones at the old end but the last before a live one; dt in ms.
    void Advance(float dt);
    // Writes the live elements as one strip; false when there were fewer than two.
    bool Draw(ColoredDrawBatch& batch) const;
    // The newest element's weight becomes 0, so the ribbon ends transparent.
    void EndSegment();
    // Every element dead or alive counts nothing any more; the ring stays.
    void Empty() { m_Count = 0; }

    void SetColor(const Math::Color& color) { m_Color = color; }
    void SetURange(const Math::Vec2& range) { m_URange = range; }
    void SetMaterial(System::EntityId material) { m_Material = material; }
    void SetVSpeed(float speed) { m_VSpeed = speed; }
    void SetFadeSpeed(float speed) { m_FadeSpeed = speed; }
    void SetMinDistanceSquared(float distanceSquared) { m_MinDistanceSquared = distanceSquared; }

    int GetCount() const { return m_Count; }
    int GetStart() const { return m_Start; }
    int GetCapacity() const { return m_Capacity; }
    float GetVOffset() const { return m_VOffset; }
    // Element i, 0 the oldest; i below GetCount.
    const TrailElement& GetElement(int i) const { return m_Ring[(m_Start + i) % m_Capacity]; }

private:
    TrailElement& Element(int i) { return m_Ring[(m_Start + i) % m_Capacity]; }

    Math::Vec3 m_LastFirst{0.0f, 0.0f, 0.0f};
    Math::Vec3 m_LastSecond{0.0f, 0.0f, 0.0f};
    Math::Color m_Color;
    Math::Vec2 m_URange;
    System::EntityId m_Material = 0;
    float m_VSpeed = 0.0f;
    float m_FadeSpeed = 0.0f;
    float m_MinDistanceSquared = 0.0f;
    System::TVector<TrailElement> m_Ring;
    int m_Start = 0;
    int m_Count = 0;
    int m_Capacity = 0;
    float m_VOffset = 0.0f;
};

} // namespace Vorn
