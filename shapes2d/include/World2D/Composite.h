#pragma once

#include "World2D/IShape.h"
#include "World2D/IWorld2D.h"

namespace World2D
{

// A group of shapes cast as one; it owns its children and deletes them with itself.
// Its static box is the union of the children's non-empty static boxes.
class Composite : public IShape
{
public:
    Composite(void* userData, const ShapeList& children);
    ~Composite() override;

    int32_t GetType() const override { return ShapeComposite; }
    // Casts every child in order; a hit reports the child.
    bool RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result) override;
    bool SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result) override;

    const ShapeList& GetChildren() const { return m_Children; }

private:
    ShapeList m_Children;
};

} // namespace World2D
