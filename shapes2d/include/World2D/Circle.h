#pragma once

#include "World2D/IShape.h"

namespace World2D
{

// A circle centred on the shape's position.
class Circle : public IShape
{
public:
    Circle(void* userData, float radius);

    int32_t GetType() const override { return ShapeCircle; }
    // A ray starting inside the circle does not hit it.
    bool RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result) override;
    bool SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result) override;

    float GetRadius() const { return m_Radius; }

private:
    float m_Radius;
};

} // namespace World2D
