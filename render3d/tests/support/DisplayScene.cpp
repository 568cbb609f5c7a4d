/*
 * Builds the small fixtures the display tests draw: one-pass materials, single-triangle sub-meshes
 * and a fixed camera. A sub-mesh gets its vertex buffer, then its batch, then its bounds, and a
 * skinned one also gets a palette made of raw words. The sub-meshes hold plain pointers to the
 * shared bounds and to palettes in a static store, so both stay in place after the functions
 * return.
 */
#include "support/DisplayScene.h"

#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/MaterialData.h"

#include <cstring>

namespace RenderTest
{

namespace
{

New3D::VertexElement Element(std::uint16_t offset, std::uint8_t usage)
{
    return New3D::VertexElement{0, offset, 2, 0, usage, 0};
}

const New3D::BoundingInfo kUnitBounds = []
{
    New3D::BoundingInfo bounds{};
    bounds.Min = Math::Vec4(-1.0f, -1.0f, -1.0f, 1.0f);
    bounds.Max = Math::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    return bounds;
}();

// The palettes of every skinned sub-mesh made, as in a mesh file's memory: they outlive the sub-meshes.
std::vector<std::unique_ptr<std::vector<std::uint32_t>>>& PaletteStore()
{
    // The vectors sit behind unique_ptr so that growth of the store moves the pointers and not the
    // words; addresses already handed to sub-meshes stay valid.
    static std::vector<std::unique_ptr<std::vector<std::uint32_t>>> store;
    return store;
}

} // namespace

TestMaterial::TestMaterial(System::EntityId id, System::EntityId texture, Kind kind)
{
    auto* data = new New3D::MaterialData(id, 1, "test");
    New3D::MaterialPassData& pass = data->passes[0];
    pass.texture = texture;
    pass.alphaTestEnable = kind == AlphaTested;
    // An alpha-tested material has blending on as well: AlphaTested sets both flags, Blended sets
    // this one alone and Opaque sets neither.
    pass.alphaBlendEnable = kind != Opaque;
    pass.cullType = New3D::RenderStates::CullType::None;
    m_Material = std::make_unique<New3D::DX8Material>(data);
}

TestMaterial::~TestMaterial()
{
    // The texture id was never an instance: nothing is given back.
    m_Material->GetData()->passes[0].texture = 0;
}

std::unique_ptr<New3D::DX8SubMesh> MakeSubMesh(IDirect3DDevice8* device, unsigned bones)
{
    auto subMesh = std::make_unique<New3D::DX8SubMesh>();
    const float positions[3][3] = {{-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    auto* buffer = new New3D::DX8VertexBuffer(device);
    if (bones == 0)
    {
        std::vector<std::uint8_t> source(3 * 24, 0);
        for (int v = 0; v < 3; ++v)
            std::memcpy(&source[v * 24], positions[v], 12);
        const New3D::VertexElement elements[] = {Element(0, 0), Element(12, 3)};
        buffer->Init(elements, 2, 24, 3, source.data(), false);
    }
    else
    {
        // A skinned vertex is 52 bytes, with elements at 0, 12, 28, 32 and 44. The copy fills the
        // 12 position bytes and leaves the rest zero. Stride, offsets and element count must
        // change together.
        std::vector<std::uint8_t> source(3 * 52, 0);
        for (int v = 0; v < 3; ++v)
            std::memcpy(&source[v * 52], positions[v], 12);
        const New3D::VertexElement elements[] = {Element(0, 0), Element(12, 1), Element(28, 2),
                                                 Element(32, 3), Element(44, 5)};
        buffer->Init(elements, 5, 52, 3, source.data(), false);
        // The words are read back as a SkinPalette, so their order must match that layout. Two
        // bones give 1, 2, 2, 0, 0, 1, 1.
        auto words = std::make_unique<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{1, bones, 2});
        for (unsigned b = 0; b < bones; ++b)
        {
            words->push_back(b);
            words->push_back(b);
        }
        // The address is taken after the last push_back, since growth could move the words. Moving
        // the unique_ptr into the store afterwards leaves them where they are.
        subMesh->AccessSkinClusters().push_back(reinterpret_cast<const New3D::SkinPalette*>(words->data()));
        PaletteStore().push_back(std::move(words));
    }
    subMesh->SetVertexBuffer(buffer);
    static const std::uint16_t kIndices[3] = {0, 1, 2};
    auto* batch = new New3D::DX8PrimitiveBatch(device);
    batch->Init(D3DPT_TRIANGLELIST, 1, D3DFMT_INDEX16, 3, kIndices, false);
    subMesh->AccessPrimitiveBatches().push_back(batch);
    subMesh->SetBoundingInfo(&kUnitBounds);
    return subMesh;
}

void PlaceCamera(New3D::DX8RenderManager& renderManager, float zFar)
{
    renderManager.SetViewTransform(Math::Mat4::Identity);
    renderManager.SetProjectionTransform(Math::Mat4::MakeProj(1.0472f, 4.0f / 3.0f, 1.0f, zFar));
    renderManager.SetViewOrg(Math::Vec3(0.0f, 0.0f, 0.0f));
    // Near 1 and zFar repeat the projection's values; change them in both calls, or the frustum no
    // longer matches the projection.
    renderManager.UpdateFrustum(0.0f, 0.0f, 1.0f, zFar);
}

} // namespace RenderTest
