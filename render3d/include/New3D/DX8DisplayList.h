// A display list: the per-frame queue of what one rendering pass draws. Sub-meshes, particle
// emitters and custom elements go into one of four layers, culled against the view frustum when
// queued and given a 32-bit sort key; Draw sorts each layer by its keys (opaque entries by texture and
// material, transparent ones far to near) and draws it, then the layer's filter step. Queued entries
// point at their sub-meshes, matrices, materials and the list's light set, which must stay valid
// until the list is drawn; Clear empties the layers for the next frame.
//
// Storage is made with the list (4096 entries a layer) and the display objects are pooled, so a
// warmed-up list allocates nothing per frame; a layer that outgrows its entries grows them.
// The display manager makes, draws and clears the lists.
#pragma once

#include "Math/Intersection.h"
#include "Math/Vec3.h"
#include "New3D/DXDefaultVertices.h"
#include "New3D/DrawBatch.h"
#include "New3D/LightSlot.h"
#include "New3D/ShadowID.h"
#include "System/RadixSort.h"
#include "System/TVector.h"

#include <cstdint>
#include <memory>

namespace Math
{
struct AABB;
struct Mat4;
} // namespace Math

namespace New3D
{

class CustomDisplayUnit;
class DisplayObject;
class DisplayUnit;
class DX8Filter;
class DX8FilterParam;
class DX8Material;
class DX8RenderManager;
class DX8RenderTexture;
class DX8SubMesh;
class DXParticleEmitter;
class IDisplayListElement;
class MeshInstance;
class ParticleDisplayUnit;

class DX8DisplayList
{
public:
    // Layers are drawn in ascending order.
    enum e_Layer
    {
        Layer0 = 0,
        Layer1 = 1,
        Layer2 = 2,
        Layer3 = 3,
        LayerCount = 4
    };

    // Entry flags.
    enum : unsigned
    {
        // The entry's box is known to lie fully inside the view frustum: no further tests.
        FlagInsideFrustum = 1,
        // Drawn with lighting off.
        FlagNoLighting = 2
    };

    static constexpr unsigned EntriesPerLayer = 4096;

    using Callback = void (*)(IDisplayListElement* element, void* userData);

    DX8DisplayList();
    // Clears the list, then deletes the layers' filters and the filter render target.
    virtual ~DX8DisplayList();
    DX8DisplayList(const DX8DisplayList&) = delete;
    DX8DisplayList& operator=(const DX8DisplayList&) = delete;

    // Queues a particle emitter, sorted after the layer's alpha-tested entries and before its blended
    // ones. An emitter material that resolves to nothing is keyed with the default material.
    virtual void AddToLayer(e_Layer layer, DXParticleEmitter* emitter, ShadowID shadowId);
    // Queues an element drawn by callback(element, userData): sorted by its material's texture and
    // material, opaque or blended, never culled. With resetAfterFrame the element is reset when the
    // list is cleared.
    virtual void AddToLayer(e_Layer layer, IDisplayListElement* element, Callback callback, void* userData,
                            ShadowID shadowId, bool opaque, bool resetAfterFrame);
    // Queues one sub-mesh drawn with matrices[matrixIndex] (for a skinned sub-mesh the first of its bone
    // matrices), dropped when the box (may be null) lies outside the frustum. A null material is the
    // sub-mesh's own, else the default material. depth sorts transparent entries (alpha below 1.0
    // makes any material transparent); scale is applied while the entry is drawn. The bool is not read.
    virtual void AddToLayer(e_Layer layer, const DX8SubMesh* subMesh, const Math::Mat4* matrices,
                            const Math::AABB* box, int matrixIndex, float depth, bool, float alpha,
                            DX8Material* material, unsigned flags, ShadowID shadowId,
                            const Math::Vec3& scale);
    // The same with the display manager's additional alpha blend as alpha.
    virtual void AddToLayer(e_Layer layer, const DX8SubMesh* subMesh, const Math::Mat4* matrices,
                            const Math::AABB* box, int matrixIndex, float depth, bool, DX8Material* material,
                            unsigned flags, ShadowID shadowId, const Math::Vec3& scale);
    // Queues the sub-meshes of the instance's current level (none without a level), each with its
    // material (override, skin, own; none skips it) and its box carried through world. A box outside
    // the frustum queues nothing and leaves the instance unprepared; flag 1 (or a box fully inside)
    // queues without boxes. Null matrices are the instance's own transforms, and a sub-mesh reaching
    // past them is not queued (ERROR line, once per list). A single-transform instance queues only
    // the sub-mesh its FourCC filter names, with matrix 0.
    virtual void AddToLayer(e_Layer layer, MeshInstance& instance, float depth, Math::AABB* box,
                            const Math::Mat4& world, unsigned flags, ShadowID shadowId, Math::Mat4* matrices,
                            const Math::Vec3& scale);
    // Sets the layer's filter (the list takes ownership) when it has none; false keeps the filter set
    // before, and the caller keeps the one given.
    virtual bool AddFilterAfterLayer(e_Layer layer, DX8Filter* filter);
    // The box against the side planes of the render manager's view frustum.
    virtual Math::IntersectState IsVisible(const Math::AABB* box);

    // Copies count lights (at most 8: more are cut, with a WARNING line) and the ambient colour into the
    // list's light set, which every entry queued from now on is lit with. The last record is not read.
    void SetLights(const LightData* lights, unsigned count, const Math::Color& ambient, const LightData&);
    // Turns the lights off, then sorts and draws each layer in turn, with its particles and filter step.
    void Draw();
    // Releases every queued entry and empties the layers; the lights stay.
    void Clear();

    void SetEnableFilter(bool enable) { m_FiltersEnabled = enable; }
    bool GetEnableFilter() const { return m_FiltersEnabled; }
    // False once the device turned out to lack what filters need: filtered layers then draw straight,
    // with the fallback quad over them.
    bool GetFiltersSupported() const { return m_FiltersSupported; }
    // Records the fallback quad (once: a second quad does not fit the batch) and makes the render
    // target that filtered layers are drawn into, at the viewport's size. False, with a WARNING line and
    // filters unsupported, when no render target can be made.
    bool CreateFilterTexture();
    // Makes a blur filter for the layer from the parameter (null: the default blur), which the list
    // takes. A layer that has a filter already, or a list without a render target, deletes the
    // parameter and returns false (WARNING line for the second).
    bool AddBlurFilterAfterLayer(e_Layer layer, DX8FilterParam* param);

    // Draws a Lit draw batch (the element) in the unit square of screen space, x and y from 0 to 1:
    // the callback that queues a batch as a screen-space element.
    static void Draw2DDisplayBatch(IDisplayListElement* element, void* userData);

    // The depth key of a transparent entry: 65535 at depth 0 and nearer, 0 at the far plane and beyond.
    static std::uint32_t ComputeDepthKey(float depth);

    // What tests read back of a layer: its keys in queuing order and the entry of each.
    const System::TVector<std::uint32_t>& GetKeys(e_Layer layer) const { return m_Layers[layer & 3].Keys; }
    const DisplayObject* GetEntry(e_Layer layer, unsigned index) const
    {
        return m_Layers[layer & 3].Entries[index];
    }
    const LightSlot* GetCurrentLights() const { return m_CurrentLights; }

private:
    struct Layer
    {
        System::TVector<DisplayObject*> Entries;
        System::TVector<std::uint32_t> Keys;
        System::RadixSort Sorter;
        DX8Filter* Filter = nullptr;
    };

    // Display objects of one kind, reused from frame to frame; the pool only grows.
    template <typename Unit> struct Pool
    {
        System::TVector<std::unique_ptr<Unit>> Objects;
        std::size_t Cursor = 0;

        template <typename... Args> Unit* Take(Args&&... args);
    };

    // Ends the frame's scene and begins one in the filter render target with a cleared depth buffer;
    // false, with the frame's scene begun again where it failed, when filters cannot run.
    bool BeginFilterTarget(DX8RenderManager& renderManager);
    // Appends the key and the entry to the layer.
    void Queue(e_Layer layer, std::uint32_t key, DisplayObject* entry);

    Layer m_Layers[LayerCount];
    System::TVector<LightSlot> m_LightSlots;
    const LightSlot* m_CurrentLights = nullptr;
    Pool<DisplayUnit> m_Units;
    Pool<CustomDisplayUnit> m_CustomUnits;
    Pool<ParticleDisplayUnit> m_ParticleUnits;
    unsigned m_PlaneCache = 0;
    // An instance's sub-mesh reached past its transforms: reported once.
    bool m_ReportedTransformOverrun = false;
    bool m_FiltersSupported = true;
    bool m_FiltersEnabled = true;
    std::unique_ptr<DX8RenderTexture> m_FilterTarget;
    // Drawn after a filtered layer when its filter cannot run: the quad of the black alpha material.
    DrawBatch<DXDefaultVertices::Lit> m_FallbackBatch;
    System::EntityId m_FallbackMaterial = 0;
};

} // namespace New3D
