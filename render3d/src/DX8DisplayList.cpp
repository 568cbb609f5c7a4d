/*
 * Collects what a frame draws into layers, then draws each layer in the order of 32-bit sort keys.
 * The AddToLayer overloads find a material, build a key and take a unit from a pool, Queue stores
 * key and unit at the same index, and Draw sorts the keys and follows the ranks. Clear releases
 * the units and rewinds the pools; without it the next Draw repeats the old entries. A layer may
 * own a filter, which needs the render target made by CreateFilterTexture, and a fallback quad
 * takes the filter's place when it cannot run.
 */
#include "New3D/DX8DisplayList.h"

#include "DX8RenderTexture.h"
#include "DisplayObject.h"

#include "New3D/AdditionalAlphaBlend.h"
#include "New3D/DX8BlurFilter.h"
#include "New3D/DX8Filter.h"
#include "New3D/DX8Material.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/DXParticleEmitter.h"
#include "New3D/IDisplayListElement.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "New3D/MeshInstance.h"
#include "System/Log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace New3D
{

namespace
{

// Bytes of entry slots and of light sets of every list made by the process.
unsigned s_DisplayObjectMemory = 0;
unsigned s_LightSlotMemory = 0;

// The values are the order of drawing within a layer, as they sit above the depth or texture bits
// in the key: opaque first, then alpha tested, then blended.
enum SortClass : std::uint32_t
{
    ClassOpaque = 0,
    ClassAlphaTested = 1,
    ClassBlended = 2
};

// Bits 26-27 hold the layer, 24-25 the class, 8-23 the depth or texture value and 0-7 the low byte
// of the material id. Layer 1, blended, middle 0x1234 and material byte 0x56 give 0x06123456.
// Materials 256 ids apart share a byte, which affects only how entries are grouped.
std::uint32_t MakeKey(unsigned layer, SortClass sortClass, std::uint32_t middle, const DX8Material* material)
{
    const std::uint32_t materialBits = material ? material->GetId() & 0xFF : 0;
    return (layer & 3) << 26 | std::uint32_t(sortClass) << 24 | (middle & 0xFFFF) << 8 | materialBits;
}

// Used as the middle bits where depth does not order the entries, so that those with the same main
// texture end up next to each other.
std::uint32_t TextureBits(const DX8Material* material)
{
    return material ? material->GetMainTextureInstanceId() & 0xFFFF : 0;
}

// The material of an id (0: the default material); the default material when the id resolves to
// nothing; null without a material manager or a default material.
DX8Material* ResolveMaterial(System::EntityId id)
{
    const MaterialManager* materials = MaterialManager::Inst();
    if (!materials)
        return nullptr;
    DX8Material* material = materials->QueryInlined(id);
    return material ? material : materials->QueryInlined(0);
}

} // namespace

// Units below Cursor are in use; those from Cursor on are left from earlier frames and are set up
// again with Init, which must therefore accept the constructor's arguments. Objects holds
// pointers, so a unit keeps its address when the vector grows, and the layers' raw pointers rely
// on that.
template <typename Unit> template <typename... Args> Unit* DX8DisplayList::Pool<Unit>::Take(Args&&... args)
{
    if (Cursor == Objects.size())
    {
        Objects.push_back(std::make_unique<Unit>(std::forward<Args>(args)...));
        Cursor = Objects.size();
        return Objects.back().get();
    }
    Unit* unit = Objects[Cursor++].get();
    unit->Init(std::forward<Args>(args)...);
    return unit;
}

DX8DisplayList::DX8DisplayList() : m_LightSlots(1), m_FallbackBatch(10, 1, 0)
{
    for (Layer& layer : m_Layers)
    {
        // Entries is filled with empty slots while Keys starts empty: the number of queued entries
        // is Keys.size(), not Entries.size().
        layer.Entries.assign(EntriesPerLayer, nullptr);
        layer.Keys.reserve(EntriesPerLayer);
        s_DisplayObjectMemory += EntriesPerLayer * 4;
        Tprintf("Memory used by all display object vectors : %u bytes\n", s_DisplayObjectMemory);
    }
    s_LightSlotMemory += static_cast<unsigned>(sizeof(LightSlot));
    Tprintf("Memory used by all light slot vectors : %u bytes\n", s_LightSlotMemory);
}

// The queued units are released while their pools still exist. The list owns its filters and
// deletes them here; the fallback material goes back only if the material manager is still there.
DX8DisplayList::~DX8DisplayList()
{
    Clear();
    for (Layer& layer : m_Layers)
        delete layer.Filter;
    if (m_FallbackMaterial)
        if (MaterialManager* materials = MaterialManager::Inst())
            materials->RemoveInstance(m_FallbackMaterial);
}

// Keys and Entries run in parallel, which lets Draw use a rank from the sorted keys as an index
// into Entries.
void DX8DisplayList::Queue(e_Layer layer, std::uint32_t key, DisplayObject* entry)
{
    Layer& target = m_Layers[layer & 3];
    target.Keys.push_back(key);
    // Past the presized slots the layer grows rather than drop the entry.
    if (target.Keys.size() > target.Entries.size())
        target.Entries.resize(target.Keys.size(), nullptr);
    target.Entries[target.Keys.size() - 1] = entry;
}

void DX8DisplayList::AddToLayer(e_Layer layer, DXParticleEmitter* emitter, ShadowID shadowId)
{
    const DX8Material* material = ResolveMaterial(emitter->GetMaterial());
    // A depth of 0 gives the highest depth key, 65535, so emitters come after the farther alpha
    // tested entries of the layer but still before its blended ones.
    const std::uint32_t key = MakeKey(layer, ClassAlphaTested, ComputeDepthKey(0.0f), material);
    Queue(layer, key, m_ParticleUnits.Take(emitter, m_CurrentLights, key, shadowId));
}

void DX8DisplayList::AddToLayer(e_Layer layer, IDisplayListElement* element, Callback callback,
                                void* userData, ShadowID shadowId, bool opaque, bool resetAfterFrame)
{
    const DX8Material* material = ResolveMaterial(element->GetMaterial());
    // The texture takes the middle bits for both classes, so these elements are not ordered by
    // depth, even when they are blended.
    const std::uint32_t key =
        MakeKey(layer, opaque ? ClassOpaque : ClassBlended, TextureBits(material), material);
    Queue(layer, key,
          m_CustomUnits.Take(element, callback, userData, m_CurrentLights, key, shadowId, resetAfterFrame));
}

void DX8DisplayList::AddToLayer(e_Layer layer, const DX8SubMesh* subMesh, const Math::Mat4* matrices,
                                const Math::AABB* box, int matrixIndex, float depth, bool, float alpha,
                                DX8Material* material, unsigned flags, ShadowID shadowId,
                                const Math::Vec3& scale)
{
    // A null box means that the caller has already settled visibility, and no test is made.
    if (box && IsVisible(box) == Math::IS_Outside)
        return;
    if (!material)
        material = ResolveMaterial(subMesh->GetMaterial());
    // Nothing could draw it.
    if (!material)
        return;
    std::uint32_t key;
    // An alpha below 1 moves even an opaque material into the classes ordered by depth. Alpha
    // tested materials keep their own class there, ahead of the blended ones.
    if (material->IsTransparent() || alpha < 1.0f)
        key = MakeKey(layer, material->UseAlphaTest() ? ClassAlphaTested : ClassBlended,
                      ComputeDepthKey(depth), material);
    else
        key = MakeKey(layer, ClassOpaque, TextureBits(material), material);
    Queue(layer, key,
          m_Units.Take(subMesh, matrices + matrixIndex, material, m_CurrentLights, alpha, scale, flags, key,
                       shadowId));
}

// Same as the overload above, with the alpha taken from GetAdditionalAlphaBlend. A value below 1
// there puts opaque sub-meshes among the entries ordered by depth.
void DX8DisplayList::AddToLayer(e_Layer layer, const DX8SubMesh* subMesh, const Math::Mat4* matrices,
                                const Math::AABB* box, int matrixIndex, float depth, bool ignored,
                                DX8Material* material, unsigned flags, ShadowID shadowId,
                                const Math::Vec3& scale)
{
    AddToLayer(layer, subMesh, matrices, box, matrixIndex, depth, ignored, GetAdditionalAlphaBlend(),
               material, flags, shadowId, scale);
}

// Queues each sub-mesh of the instance's current level of detail. The box of the whole instance is
// tested first: outside drops everything, fully inside sets FlagInsideFrustum and spares the
// sub-meshes their own tests, and anything between has each sub-mesh tested with its own box.
void DX8DisplayList::AddToLayer(e_Layer layer, MeshInstance& instance, float depth, Math::AABB* box,
                                const Math::Mat4& world, unsigned flags, ShadowID shadowId,
                                Math::Mat4* matrices, const Math::Vec3& scale)
{
    const Mesh* mesh = instance.GetCurrentLod();
    if (!mesh)
        return;
    if (box && !(flags & FlagInsideFrustum))
    {
        const Math::IntersectState state = IsVisible(box);
        if (state == Math::IS_Outside)
            return;
        if (state == Math::IS_Inside)
            flags |= FlagInsideFrustum;
    }
    // Placed after the culling, so a rejected instance costs no preparation, and before its
    // transforms are read.
    instance.Prepare();
    // The instance's own transforms are the only array whose length is known.
    const unsigned available = matrices ? ~0u : instance.GetNumTransforms();
    if (!matrices)
        matrices = instance.GetTransforms();
    const MaterialManager* materials = MaterialManager::Inst();
    // In this mode only sub-meshes whose code equals the instance's filter are drawn, and they use
    // matrix 0 instead of their own index.
    const bool singleTransform = instance.GetFlags() & MeshInstance::SingleTransform;
    for (unsigned s = 0; s < mesh->GetSubMeshCount(); ++s)
    {
        const DX8SubMesh* subMesh = mesh->GetSubMesh(s);
        if (!subMesh)
            continue;
        const System::EntityId materialId =
            instance.GetMaterialOverride(subMesh->GetMaterialLocalName(), subMesh->GetMaterial());
        // Unlike ResolveMaterial, an id of 0 or one that resolves to nothing skips the sub-mesh;
        // the default material does not step in.
        DX8Material* material = materialId && materials ? materials->QueryInlined(materialId) : nullptr;
        if (!material)
            continue;
        if (singleTransform && subMesh->GetFourCC() != instance.GetFourCCFilter())
            continue;
        const unsigned matrixIndex = singleTransform ? 0 : subMesh->GetMatrixIndex();
        const unsigned needed = subMesh->GetTransformCount();
        // Written as a subtraction because matrixIndex + needed could wrap around; the first test
        // keeps the subtraction from going below zero. With 4 transforms, index 3 and 2 needed, 2
        // > 1 and the sub-mesh is skipped. For an array from the caller, available is the largest
        // unsigned value, so its length is the caller's responsibility.
        if (matrixIndex >= available || needed > available - matrixIndex)
        {
            if (!m_ReportedTransformOverrun)
                Tprintf("ERROR> A sub-mesh of %s reads matrices %u to %u of its %u transforms: not drawn\n",
                        instance.GetLodContainer()->GetResourceName().c_str(), matrixIndex,
                        matrixIndex + needed - 1, available);
            // Keeps the message from being repeated for each sub-mesh in each frame.
            m_ReportedTransformOverrun = true;
            continue;
        }
        Math::AABB subMeshBox;
        if (!(flags & FlagInsideFrustum))
        {
            const BoundingInfo& bounds = subMesh->GetBoundingInfo();
            // The sub-mesh's bounds are moved by the instance's world matrix, not by the matrix
            // the sub-mesh is drawn with.
            subMeshBox = Math::AABB(bounds.Min.ToVec3(), bounds.Max.ToVec3()).Transformed(world);
        }
        AddToLayer(layer, subMesh, matrices, (flags & FlagInsideFrustum) ? nullptr : &subMeshBox,
                   static_cast<int>(matrixIndex), depth, true, material, flags, shadowId, scale);
    }
}

// One filter per layer. The list takes ownership only when this returns true; on false the filter
// still belongs to the caller.
bool DX8DisplayList::AddFilterAfterLayer(e_Layer layer, DX8Filter* filter)
{
    Layer& target = m_Layers[layer & 3];
    if (target.Filter)
        return false;
    target.Filter = filter;
    return true;
}

// Tests four planes starting at index 0. The far plane that ComputeDepthKey reads is at index 5
// and is not among them, so distance alone does not cull. m_PlaneCache is passed in and updated,
// carrying over from one test to the next. Without a render manager everything counts as inside.
Math::IntersectState DX8DisplayList::IsVisible(const Math::AABB* box)
{
    const DX8RenderManager* renderManager = DX8RenderManager::Inst();
    if (!renderManager)
        return Math::IS_Inside;
    return Math::Intersection::TestAABBAgainstPlanes(*box, renderManager->GetFrustum().GetPlanePointer(0), 4,
                                                     m_PlaneCache, &m_PlaneCache, 0xFFFFFFFF);
}

// Rewrites the list's one light slot and makes it current; units queued from here on are handed a
// pointer to it. It therefore has to be called before the AddToLayer calls it is meant for.
void DX8DisplayList::SetLights(const LightData* lights, unsigned count, const Math::Color& ambient,
                               const LightData&)
{
    if (count > LightSlot::MaxLights)
    {
        Tprintf("WARNING> %u lights given to a display list, which keeps the first %u\n", count,
                LightSlot::MaxLights);
        count = LightSlot::MaxLights;
    }
    LightSlot& slot = m_LightSlots.front();
    // With a count of 0 the lights pointer may be null, and it is not touched.
    if (count > 0)
        std::memcpy(slot.Lights, lights, count * sizeof(LightData));
    slot.Ambient = ambient;
    slot.Count = count;
    m_CurrentLights = &slot;
}

// Maps near to high and far to low, so ascending keys draw back to front. A depth of 250 with the
// far plane at 1000 gives 16383.75, cut to 16383, and a key of 49152. Depths at or past the far
// plane give 0, negative ones 65535.
std::uint32_t DX8DisplayList::ComputeDepthKey(float depth)
{
    const DX8RenderManager* renderManager = DX8RenderManager::Inst();
    // The far plane faces inward, so its constant is the far distance (from the world origin along the
    // view), where an outward plane would hold its negation.
    const float farDistance = renderManager ? renderManager->GetFrustum().GetPlanePointer(5)->w : 0.0f;
    float q = depth * 65535.0f / farDistance;
    // Clamped before the conversion: a far of 0 or a NaN depth gives no number to convert.
    if (!(q > 0.0f))
        q = 0.0f;
    else if (q > 65535.0f)
        q = 65535.0f;
    return 65535u - static_cast<std::uint32_t>(q);
}

// Draws the layers in index order and leaves the entries queued. A layer with a filter goes
// through the filter target even when it has no entries.
void DX8DisplayList::Draw()
{
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    if (!renderManager)
        return;
    renderManager->SetNumUsedLightSlots(0);
    renderManager->SetAmbientColor(Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
    // The light and ambient state is reset before the first entry, so this list does not build on
    // what an earlier one left applied.
    DisplayObject::ForgetAppliedLights();

    for (Layer& layer : m_Layers)
    {
        const unsigned count = static_cast<unsigned>(layer.Keys.size());
        const std::uint32_t* ranks =
            count > 0 ? layer.Sorter.Sort(layer.Keys.data(), count, System::RADIX_UNSIGNED).GetRanks()
                      : nullptr;
        const bool intoTarget = layer.Filter && BeginFilterTarget(*renderManager);
        for (unsigned j = 0; j < count; ++j)
            layer.Entries[ranks[j]]->Draw();
        // Has to come before EndRender, while the layer's own target is still bound.
        renderManager->FinishParticlesDraw();
        if (!layer.Filter)
            continue;
        // BeginFilterTarget ended the frame's scene, so it is started again before the filter
        // draws to the screen. The texture is handed over on each draw, which keeps the filter's
        // source equal to the target's present texture. In the other branch the layer is already
        // on screen and the fallback quad is drawn over it.
        if (intoTarget)
        {
            m_FilterTarget->EndRender();
            IDirect3DTexture8* texture = m_FilterTarget->GetTexture();
            layer.Filter->SetSource(&texture);
            renderManager->StartFrame();
            layer.Filter->Render();
        }
        else
            Draw2DDisplayBatch(&m_FallbackBatch, nullptr);
    }
}

// True means that the frame's scene is closed and the target is open, and the caller must call
// EndRender and then StartFrame. False means that the frame's scene is still, or again, open.
bool DX8DisplayList::BeginFilterTarget(DX8RenderManager& renderManager)
{
    // Without a render target the filter cannot run: the layer draws straight.
    if (!m_FiltersSupported || !m_FiltersEnabled || !m_FilterTarget)
        return false;
    renderManager.EndFrame();
    if (!m_FilterTarget->BeginRender())
    {
        // The layer goes to the screen after all, in the frame's own scene.
        renderManager.StartFrame();
        return false;
    }
    // Only the depth flag is given, so the colour argument has no effect and the target keeps its
    // old colours.
    if (IDirect3DDevice8* device = renderManager.GetDirect3DDevice())
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    return true;
}

// Makes the fallback quad and the shared filter target. The result tells only whether the target
// exists; an existing target is kept on a further call.
bool DX8DisplayList::CreateFilterTexture()
{
    MaterialManager* materials = MaterialManager::Inst();
    const System::EntityId material =
        materials ? materials->LoadAndInstanciateBlocking("textures/blackalphatexture", 0, 0) : 0;
    // The batch holds one record: a second call's quad is refused (ERROR line) and its material given
    // back.
    if (DXDefaultVertices::Lit* quad = m_FallbackBatch.AddPrimitives(
            material, 4, &Math::Mat4::Identity, PrimitiveType::TriangleStrip, 0, nullptr, false))
    {
        // Corners of the unit square in strip order, used as position and texture coordinate
        // alike. They fill the screen under the 0 to 1 projection that Draw2DDisplayBatch sets.
        const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
        for (int v = 0; v < 4; ++v)
        {
            quad[v] = DXDefaultVertices::Lit{};
            quad[v].x = quad[v].u = corners[v][0];
            quad[v].y = quad[v].v = corners[v][1];
            quad[v].z = 0.1f;
        }
        m_FallbackMaterial = material;
    }
    else if (material && materials)
        materials->RemoveInstance(material);

    if (m_FilterTarget)
        return true;
    m_FilterTarget = std::make_unique<DX8RenderTexture>();
    if (m_FilterTarget->Create(0, 0))
        return true;
    Tprintf("WARNING> Filter not supported\n");
    // Dropping the target makes AddBlurFilterAfterLayer refuse, and the cleared flag sends layers
    // that already have a filter to the fallback quad.
    m_FilterTarget.reset();
    m_FiltersSupported = false;
    return false;
}

// Takes ownership of param on every path: it is deleted on a refusal and otherwise belongs to the
// filter, which deletes it in its destructor. A null param is allowed and gets default settings.
bool DX8DisplayList::AddBlurFilterAfterLayer(e_Layer layer, DX8FilterParam* param)
{
    if (m_Layers[layer & 3].Filter)
    {
        delete param;
        return false;
    }
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    auto* blurParam = dynamic_cast<DX8BlurFilterParam*>(param);
    const char* refusal = !m_FilterTarget || !renderManager ? "no filter render target"
                          : param && !blurParam             ? "not a blur filter parameter"
                                                            : nullptr;
    if (refusal)
    {
        Tprintf("WARNING> No blur filter after layer %d: %s\n", int(layer), refusal);
        delete param;
        return false;
    }
    IDirect3DDevice8* device = renderManager->GetDirect3DDevice();
    D3DCAPS8 caps{};
    if (!device || FAILED(device->GetDeviceCaps(&caps)) || !(caps.TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD))
    {
        // The filter is made all the same; the list falls back.
        Tprintf("Blur Filter not suported\n");
        // The flag covers the whole list, so the filters of its other layers fall back as well.
        m_FiltersSupported = false;
    }
    unsigned x = 0, y = 0, width = 0, height = 0;
    renderManager->GetDisplayViewport(&x, &y, &width, &height);
    if (blurParam)
    {
        // The source and the size always come from the list; the caller's other settings are kept.
        blurParam->source = m_FilterTarget->GetTexture();
        blurParam->width = width;
        blurParam->height = height;
    }
    else
        blurParam = new DX8BlurFilterParam(m_FilterTarget->GetTexture(), width, height, 10, 2.0f, 2.0f);
    auto* filter = new DX8BlurFilter(blurParam);
    // A blur without its vertices draws nothing: the fallback quad stands in.
    if (!filter->HasVertexBuffer())
        m_FiltersSupported = false;
    if (AddFilterAfterLayer(layer, filter))
        return true;
    delete filter;
    return false;
}

// Releases each queued unit once and empties the keys. The units stay in their pools, and the
// rewound cursors let the next frame's Take reuse them. Stale pointers remain in Entries, but only
// the first Keys.size() slots are ever read.
void DX8DisplayList::Clear()
{
    for (Layer& layer : m_Layers)
    {
        for (std::size_t i = 0; i < layer.Keys.size(); ++i)
            layer.Entries[i]->Release();
        layer.Keys.clear();
    }
    m_Units.Cursor = 0;
    m_CustomUnits.Cursor = 0;
    m_ParticleUnits.Cursor = 0;
}

// The element must really be a DrawBatch of Lit vertices, because the cast below is unchecked.
void DX8DisplayList::Draw2DDisplayBatch(IDisplayListElement* element, void*)
{
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    if (!renderManager || !element)
        return;
    // Copies, not references: the setters below replace the manager's transforms before these are
    // put back.
    const Math::Mat4 view = renderManager->GetViewTransform();
    const Math::Mat4 projection = renderManager->GetProjectionTransform();
    renderManager->SetViewTransform(Math::Mat4::Identity);
    renderManager->SetProjectionTransform(Math::Mat4::MakeOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f));
    static_cast<DrawBatch<DXDefaultVertices::Lit>*>(element)->Render();
    renderManager->SetViewTransform(view);
    renderManager->SetProjectionTransform(projection);
}

} // namespace New3D
