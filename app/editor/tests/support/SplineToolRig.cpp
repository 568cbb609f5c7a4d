#include "support/SplineToolRig.h"

#include "Input/DXInit.h"
#include "Input/DXKeyboard.h"
#include "Input/InputManager.h"
#include "support/SplineShapes.h"

namespace SplineToolTest
{

namespace
{

void SplineToolApplyKey(unsigned char key, bool down)
{
    Input::InputFrame frame;
    frame.ElapsedMs = 20.0f;
    frame.Events.push_back(Input::InputEvent::Key(key, down));
    Input::InputManager& input = Input::InputManager::Inst();
    input.ApplyFrame(frame);
    input.GetKeyboard().Read();
}

} // namespace

SplineToolFixture::SplineToolFixture()
{
    Input::DXInit::Init(true, false, true);
    Input::InputManager::CreateInst().Init(
        nullptr, nullptr, new Input::DXKeyboard(Input::DXInit::GetDInput(), nullptr, false, true, false),
        nullptr);
    m_Spline = m_Editor.CreateSpline();
    m_Spline->SetTransform(Math::Mat4::Identity);
    m_Editor.SetCurrentSpline(m_Spline);
}

SplineToolFixture::~SplineToolFixture()
{
    Input::InputManager::DestroyInst();
}

void SplineToolFixture::Hold(unsigned char key)
{
    SplineToolApplyKey(key, true);
}

void SplineToolFixture::Release(unsigned char key)
{
    SplineToolApplyKey(key, false);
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
    for (int i = 0; i < steps; ++i)
        m_Editor.Update(20.0f);
}

} // namespace SplineToolTest
