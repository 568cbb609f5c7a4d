// The tests' and benchmarks' own collision object, built the way the game's physics object builds
// itself: it owns its geometry and its body, links the body to itself and places the body at the
// geometry without notifying, then gives it the geometry's mass.
#pragma once

#include "Flatland/Object.h"

namespace GameTest
{

class TestObject final : public Flatland::Object
{
public:
    // geometry (owned) and body may be null; the angle is in radians about z.
    TestObject(Flatland::Geometry* geometry, float angle, dBodyID body);
    ~TestObject();

    const Flatland::Geometry* GetGeometry() const override { return m_Geometry; }
    Flatland::Geometry* GetGeometry() override { return m_Geometry; }
    bool HasBody() const override { return m_Body != nullptr; }
    dBodyID GetBody() const override { return m_Body; }
    void SetDensity(float density) override;
    bool CanCollideWith(Flatland::Object* other) override;
    bool RespondsTo(Flatland::Object* other) override;
    void SetGeometry(Flatland::Geometry* geometry) override { m_Geometry = geometry; }

    void SetCollides(bool collides) { m_Collides = collides; }
    void SetResponds(bool responds) { m_Responds = responds; }

private:
    Flatland::Geometry* m_Geometry;
    // The geometry given at construction; cached lines that replace it belong to the object part.
    Flatland::Geometry* m_OwnGeometry;
    dBodyID m_Body;
    bool m_Collides = true;
    bool m_Responds = true;
};

} // namespace GameTest
