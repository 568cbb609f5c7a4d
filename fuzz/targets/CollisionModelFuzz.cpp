// Collision models, in this machine's byte order and in the other; every record read is then walked as
// the physics set-up walks it: sphere and box fields, and each mesh's vertices and triangles up to its
// counts.
#include "FuzzSupport.h"

#include "System/MemoryStream.h"
#include "Vorn/CollisionModel.h"

namespace
{

float Walk(const Vorn::CollisionModel& model)
{
    float sum = 0.0f;
    for (const Vorn::CollisionSphere& sphere : model.m_Spheres)
        sum += sphere.GetCentre().x + sphere.GetSize() + float(sphere.GetTag().GetValue());
    for (const Vorn::CollisionBox& box : model.m_Boxes)
    {
        for (int i = 0; i < Vorn::CollisionBox::CornerCount; ++i)
            sum += box.GetCorner(i).z;
        sum += float(box.GetTag().GetValue());
    }
    for (const Vorn::CollisionMesh& mesh : model.m_Meshes)
    {
        if (mesh.HasVertices())
        {
            for (std::uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
                sum += mesh.GetVertexPosition(i).y;
        }
        if (mesh.HasTriangles())
        {
            for (std::uint32_t i = 0; i < mesh.GetTriangleCount(); ++i)
                sum += float(mesh.GetTriangleIndex(i, 0) + mesh.GetTriangleIndex(i, 1) +
                             mesh.GetTriangleIndex(i, 2));
        }
    }
    return sum;
}

void Load(const std::uint8_t* data, std::size_t size, bool swap)
{
    const Fuzz::InputCopy input(data, size);
    System::MemoryStream stream(input.Data(), input.Size(), swap);
    Vorn::CollisionModel model;
    Vorn::LoadCollisionModel(stream, model);
    // Kept, so the reads are not optimised away.
    volatile float sum = Walk(model);
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::SilenceLog();
    Load(data, size, false);
    Load(data, size, true);
    return 0;
}
