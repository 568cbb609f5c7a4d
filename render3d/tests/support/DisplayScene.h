// What the display-list, display-manager and shadow tests and the benchmark share: materials made
// outside the material manager with chosen ids, textures and transparency, and rigid or skinned
// sub-meshes of one small triangle list, with a camera whose frustum the lists test against.
#pragma once

#include "New3D/DX8Material.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/MeshFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace RenderTest
{

// A one-pass material with the id and main texture instance id given; the texture id is only a
// number for the sort keys, never resolved.
class TestMaterial
{
public:
    enum Kind
    {
        Opaque,
        AlphaTested,
        Blended
    };
    TestMaterial(System::EntityId id, System::EntityId texture, Kind kind = Opaque);
    ~TestMaterial();
    TestMaterial(const TestMaterial&) = delete;
    TestMaterial& operator=(const TestMaterial&) = delete;

    New3D::DX8Material* Get() { return m_Material.get(); }

private:
    std::unique_ptr<New3D::DX8Material> m_Material;
};

// A sub-mesh of one triangle with bounds from (-1, -1, -1) to (1, 1, 1). Skinned with `bones` bones:
// one palette over its batch naming bones 0 to bones - 1.
std::unique_ptr<New3D::DX8SubMesh> MakeSubMesh(IDirect3DDevice8* device, unsigned bones = 0);

// The camera at the origin looking along +z, 60 degrees wide, from near 1 to far 100; the frustum is
// rebuilt.
void PlaceCamera(New3D::DX8RenderManager& renderManager, float zFar = 100.0f);

} // namespace RenderTest
