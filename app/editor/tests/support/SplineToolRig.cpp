/*
 * Drives a spline editor by keys, pointer and fixed time steps, with the keyboard installed for
 * the fixture's lifetime.
 */
#include "support/SplineToolRig.h"

#include "support/SplineKeys.h"
#include "support/SplineShapes.h"

namespace SplineToolTest
{

SplineToolFixture::SplineToolFixture()
{
    InstallKeyboard();
    m_Spline = m_Editor.CreateSpline();
    m_Spline->SetTransform(Math::Mat4::Identity);
    m_Editor.SetCurrentSpline(m_Spline);
}

SplineToolFixture::~SplineToolFixture()
{
    // Members are destroyed after this body, so m_Editor outlives the keyboard.
    RemoveKeyboard();
}

void SplineToolFixture::Hold(unsigned char key)
{
    ApplyKey(key, true);
}

void SplineToolFixture::Release(unsigned char key)
{
    ApplyKey(key, false);
}

void SplineToolFixture::Shape(const std::vector<Math::Vec3>& points, bool closed)
{
    PieceTest::ShapeSpline(*m_Spline, points, closed);
}

void SplineToolFixture::PointAt(float x, float y, int steps)
{
    m_Editor.SetPointer(Math::Vec2(x, y));
    Step(steps);
}

void SplineToolFixture::Step(int steps)
{
    // Three steps advance the editor 60 ms; zero, PointAt's default, only leaves the pointer set.
    for (int i = 0; i < steps; ++i)
        m_Editor.Update(20.0f);
}

} // namespace SplineToolTest
