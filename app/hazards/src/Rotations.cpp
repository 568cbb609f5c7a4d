/*
 * Converts Euler angles and matrices to quaternions and blends two transforms.
 * InterpolateTransform moves the position in a straight line and turns the rotation through
 * MatToQuat and SlerpQuat. Each function writes its result to out and returns that same reference.
 */
#include "Vorn/Rotations.h"

#include "Math/EulerOrder.h"

#include <cmath>
#include <utility>

namespace Vorn
{

// With i, j, k as x, y, z and no flags set, angles (pi/2, 0, 0) give x = w = 0.7071 and y = z = 0.
Math::Quat& EulerToQuat(Math::Quat& out, const Math::Vec3& angles, unsigned order)
{
    const Math::EulerOrder o(order);
    float ti = angles.x, tj = angles.y, th = angles.z;
    // Turning about moving axes equals turning about fixed axes in the reverse order, hence the
    // swap.
    if (o.rotating)
        std::swap(ti, th);
    if (o.oddParity)
        tj = -tj;
    ti *= 0.5f;
    tj *= 0.5f;
    th *= 0.5f;
    const float ci = std::cos(ti), cj = std::cos(tj), ch = std::cos(th);
    const float si = std::sin(ti), sj = std::sin(tj), sh = std::sin(th);
    const float cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    float a[3];
    float w;
    if (o.repetition)
    {
        a[o.i] = cj * (cs + sc);
        a[o.j] = sj * (cc + ss);
        a[o.k] = sj * (cs - sc);
        w = cj * (cc - ss);
    }
    else
    {
        a[o.i] = cj * sc - sj * cs;
        a[o.j] = cj * ss + sj * cc;
        a[o.k] = cj * cs - sj * sc;
        w = cj * cc + sj * ss;
    }
    if (o.oddParity)
        a[o.j] = -a[o.j];
    out = Math::Quat(a[0], a[1], a[2], w);
    return out;
}

Math::Quat& SlerpQuat(Math::Quat& out, float t, const Math::Quat& a, const Math::Quat& b)
{
    out = Math::Quat::Slerp(a, b, t);
    return out;
}

Math::Quat& MatToQuat(Math::Quat& out, const Math::Mat3& m)
{
    out = Math::Quat::FromMat3(m);
    return out;
}

Math::Mat4& InterpolateTransform(Math::Mat4& out, const Math::Mat4& from, const Math::Mat4& to, float t)
{
    const Math::Vec3 start = from.GetPosition();
    const Math::Vec3 position = start + (to.GetPosition() - start) * t;
    Math::Quat a, b, blended;
    MatToQuat(a, from.Get3x3Mat());
    MatToQuat(b, to.Get3x3Mat());
    SlerpQuat(blended, t, a, b);
    // Written last, so out may be the same matrix as from or to.
    out = Math::Mat4(Math::Mat3::FromQuat(blended), position);
    return out;
}

} // namespace Vorn
