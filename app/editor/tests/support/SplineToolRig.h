// The spline editor's tools on a live keyboard: a fixture holding a spline editor with one current
// spline in the identity frame (local and world points are the same), a grid step of (1, 1), and keys
// held and let go through input frames as the pump applies them.
#pragma once

#include "Math/Vec3.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineEditor.h"

#include <gtest/gtest.h>

#include <vector>

namespace SplineToolTest
{

// DirectInput key codes the tools read.
constexpr unsigned char KeyLeftShift = 0x2A;
constexpr unsigned char KeyRightControl = 0x9D;
constexpr unsigned char KeySpace = 0x39;
constexpr unsigned char KeyNumPadPlus = 0x4E;
constexpr unsigned char KeyNumPadMinus = 0x4A;
constexpr unsigned char KeyQ = 0x10;
constexpr unsigned char KeyT = 0x14;
constexpr unsigned char KeyX = 0x2D;
constexpr unsigned char KeyS = 0x1F;

class SplineToolFixture : public ::testing::Test
{
protected:
    SplineToolFixture();
    ~SplineToolFixture() override;

    // One input frame with the key going down or up; the keyboard publishes it at once.
    void Hold(unsigned char key);
    void Release(unsigned char key);
    // The spline's nodes become STM_Auto nodes at the points, the curve rebuilt.
    void Shape(const std::vector<Math::Vec3>& points, bool closed = false);
    // The pointer to the world point, then `steps` updates of 20 ms.
    void PointAt(float x, float y, int steps = 0);
    void Step(int steps);

    Vorn::SplineEditor m_Editor;
    Vorn::Spline* m_Spline = nullptr;
};

} // namespace SplineToolTest
