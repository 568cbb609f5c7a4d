#include "World/OcclusionSystem.h"

#include "World/Octree.h"

#include <cmath>

namespace World
{

namespace
{

// A plane in the frustum's convention: inside where a·p + d >= 0.
Math::Vec4 Plane(const Math::Vec3& normal, const Math::Vec3& point)
{
    return Math::Vec4(normal.x, normal.y, normal.z, -normal.Dot(point));
}

} // namespace

bool OcclusionSystem::GetOcclusionVolume(const Math::Vec3& eye, const Occluder& occluder,
                                         OcclusionVolume* volume)
{
    volume->PlaneCount = 0;
    const Math::Box& box = occluder.Box;
    // Face 2i + s is the face along axis i on the side s (0 negative, 1 positive).
    bool facesEye[6];
    int front = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (!(box.HalfExtents[i] >= 0.0f))
            return false;
        const float along = (eye - box.Center).Dot(box.Axis[i]);
        facesEye[2 * i] = along < -box.HalfExtents[i];
        facesEye[2 * i + 1] = along > box.HalfExtents[i];
        front += facesEye[2 * i] + facesEye[2 * i + 1];
    }
    if (front == 0)
        return false;
    Math::Vec4 planes[OcclusionVolume::MaxPlanes];
    unsigned count = 0;
    for (int f = 0; f < 6; ++f)
    {
        if (!facesEye[f])
            continue;
        const Math::Vec3 outward = box.Axis[f / 2] * (f & 1 ? 1.0f : -1.0f);
        const Math::Vec3 point = box.Center + outward * box.HalfExtents[f / 2];
        planes[count++] = Plane(-outward, point);
    }
    // Edge along axis k between faces of the two other axes; it outlines the box when exactly one of its
    // two faces is turned to the eye.
    for (int k = 0; k < 3; ++k)
    {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        for (int si = 0; si < 2; ++si)
        {
            for (int sj = 0; sj < 2; ++sj)
            {
                if (facesEye[2 * i + si] == facesEye[2 * j + sj])
                    continue;
                const Math::Vec3 middle = box.Center +
                                          box.Axis[i] * (si ? box.HalfExtents[i] : -box.HalfExtents[i]) +
                                          box.Axis[j] * (sj ? box.HalfExtents[j] : -box.HalfExtents[j]);
                const Math::Vec3 a = middle - box.Axis[k] * box.HalfExtents[k];
                const Math::Vec3 b = middle + box.Axis[k] * box.HalfExtents[k];
                Math::Vec3 normal = (a - eye).Cross(b - eye);
                const float length = normal.Length();
                if (!(length > 1e-12f) || count == OcclusionVolume::MaxPlanes)
                    return false;
                normal /= length;
                // The box lies on one side, touching at the edge: the corner farthest off the plane
                // tells which (the centre can lie on the plane of a flat box).
                float side = 0.0f;
                for (int c = 0; c < 8; ++c)
                {
                    const float d = normal.Dot(box.GetCorner(c) - eye);
                    if (std::fabs(d) > std::fabs(side))
                        side = d;
                }
                if (std::fabs(side) < 1e-6f)
                    return false;
                if (side < 0.0f)
                    normal = -normal;
                planes[count++] = Plane(normal, eye);
            }
        }
    }
    for (unsigned p = 0; p < count; ++p)
        volume->Planes[p] = planes[p];
    volume->PlaneCount = count;
    return true;
}

} // namespace World
