/*
 * Brings up the renderer, managers and world container for the world tests, and builds the small
 * worlds they load. The builders return plain descriptions, which a test may alter before having
 * them written to bytes; Load then passes those bytes to the container as a stream. Drawing fills
 * display lists shared through the display manager, so QueuedCount reads them and ClearFrame has
 * to empty them between frames.
 */
#include "support/WorldRig.h"

#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/MaterialManager.h"
#include "System/MemoryAllocator.h"
#include "System/RefCountedMemoryStream.h"
#include "Utilities/GizmoDrawer.h"

#include <cstring>

namespace WorldTest
{

WorldRig::WorldRig()
{
    // Sub-meshes without a material of their own draw with the default one.
    m_Meshes.Data().Write("unlit.mat", "<MATERIAL><PASS><CULLTYPE>none</CULLTYPE></PASS></MATERIAL>");
    // The material has to be written before this call, which looks it up by name without the
    // extension.
    New3D::MaterialManager::Inst()->LoadDefaultMaterial("unlit");
    New3D::DX8DisplayManager::CreateInst();
    m_World = &Engine::WorldContainer::CreateInst();
}

void WorldRig::Load(const std::vector<std::uint8_t>& bytes)
{
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    void* block = large.Allocate(bytes.size(), 32);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    // The stream receives the block together with the allocator it came from; nothing here frees
    // the block.
    auto* stream = new System::RefCountedMemoryStream(block, bytes.size(), large, false);
    m_World->LoadFrom(stream);
    stream->Release();
}

void WorldRig::PlaceCamera(const Math::Vec3& eye, const Math::Vec3& direction)
{
    New3D::DX8RenderManager& renderer = m_Meshes.Render().Renderer();
    // The look-at matrix places the camera in the world, and its inverse is the view transform.
    const Math::Mat4 view =
        Math::Mat4::MakeLookat(eye + direction, eye, Math::Vec3(0, 1, 0)).InversedRotTrans();
    const Math::Mat4 projection = Math::Mat4::MakeProj(1.0472f, 4.0f / 3.0f, 0.1f, 1000.0f);
    renderer.SetViewTransform(view);
    renderer.SetProjectionTransform(projection);
    renderer.SetViewOrg(eye);
    renderer.SetViewDir(direction.Normalized());
    // Near and far repeat those of the projection above; change them together.
    renderer.UpdateFrustum(0.0f, 0.0f, 0.1f, 1000.0f);
}

unsigned WorldRig::QueuedCount() const
{
    return static_cast<unsigned>(New3D::DX8DisplayManager::Inst()
                                     ->GetMainDisplayList()
                                     ->GetKeys(New3D::DX8DisplayList::Layer2)
                                     .size());
}

void WorldRig::ClearFrame()
{
    New3D::DX8DisplayManager::Inst()->Clear();
    Utilities::GizmoDrawer::Inst().Clear();
}

void WorldRig::SpendInitialisingChanges(int a, int b)
{
    // The change count is static, so it carries over from earlier tests, and then only the last
    // cell matters. From cell -1 the draws go to a, then b. The two cells must differ, or the
    // count would never rise.
    for (int i = 0; Engine::WorldContainer::GetCellChangeCount() < 2 || m_World->GetLastCameraCell() != b;
         ++i)
    {
        m_World->Draw(m_World->GetLastCameraCell() == a ? b : a, 0);
        ClearFrame();
    }
}

WorldWriter::InstanceDesc InstanceAt(const Math::Vec3& position, std::int32_t model, float half,
                                     std::uint32_t flags)
{
    WorldWriter::InstanceDesc instance;
    instance.transform.SetPosition(position);
    // The box is in world coordinates: at (5, 0, 20) with half 0.5 it spans 4.5 to 5.5 in x.
    instance.box =
        Math::AABB(position - Math::Vec3(half, half, half), position + Math::Vec3(half, half, half));
    instance.model = model;
    instance.flags = flags;
    return instance;
}

WorldWriter::WorldDesc RowWorld(unsigned leaves)
{
    WorldWriter::WorldDesc world;
    world.models.push_back({"twolevels",
                            {WorldWriter::BoxLevel({0.5f, 0.5f, 0.5f}, 0xFFFF0000u),
                             WorldWriter::BoxLevel({0.4f, 0.4f, 0.4f}, 0xFF00FF00u)},
                            {}});
    world.models.push_back({"onelevel", {WorldWriter::BoxLevel({0.5f, 0.5f, 0.5f}, 0xFF0000FFu)}, {}});
    WorldWriter::CellDesc root;
    root.box = Math::AABB({-10, -10, -10}, {10.0f * static_cast<float>(leaves) + 10, 10, 110});
    world.cells.push_back(root);
    for (unsigned i = 0; i < leaves; ++i)
    {
        WorldWriter::CellDesc leaf;
        const float x = 10.0f * static_cast<float>(i);
        leaf.box = Math::AABB({x, -5, 0}, {x + 10, 5, 100});
        // The root was copied into the vector, so children must be added to cells[0], not to the
        // local root. Leaf i becomes cell i + 1.
        world.cells[0].children.push_back(i + 1);
        world.cells.push_back(leaf);
    }
    return world;
}

std::vector<std::uint8_t> Visibility(const std::vector<unsigned>& values)
{
    // Two bits per cell, rounded up to whole bytes: three cells need 6 bits and get one byte, five
    // need 10 and get two.
    std::vector<std::uint8_t> visibility((values.size() * 2 + 7) / 8, 0);
    for (unsigned c = 0; c < values.size(); ++c)
        WorldWriter::SetVisibility(visibility, c, values[c]);
    return visibility;
}

} // namespace WorldTest
