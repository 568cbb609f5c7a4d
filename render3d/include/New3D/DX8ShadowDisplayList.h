// The shadow-caster list: what the caster pass draws into the depth shadow map. Sub-meshes are queued
// as in a display list but never culled by the camera's frustum; particles, custom elements and the
// scale-less sub-mesh forms cast nothing.
#pragma once

#include "New3D/DX8DisplayList.h"

namespace New3D
{

class DX8ShadowDisplayList : public DX8DisplayList
{
public:
    using DX8DisplayList::AddToLayer;

    // Particles cast no shadow: nothing is queued.
    void AddToLayer(e_Layer layer, DXParticleEmitter* emitter, ShadowID shadowId) override;
    // Nothing is queued.
    void AddToLayer(e_Layer layer, IDisplayListElement* element, Callback callback, void* userData,
                    ShadowID shadowId, bool opaque, bool resetAfterFrame) override;
    // Always fully inside.
    Math::IntersectState IsVisible(const Math::AABB* box) override;

    // The sub-mesh and mesh-instance forms without a scale: nothing is queued.
    virtual void AddToLayer(e_Layer layer, const DX8SubMesh* subMesh, const Math::Mat4* matrices,
                            const Math::AABB* box, int matrixIndex, float depth, bool, float alpha,
                            DX8Material* material, unsigned flags, ShadowID shadowId);
    virtual void AddToLayer(e_Layer layer, const DX8SubMesh* subMesh, const Math::Mat4* matrices,
                            const Math::AABB* box, int matrixIndex, float depth, bool, DX8Material* material,
                            unsigned flags, ShadowID shadowId);
    virtual void AddToLayer(e_Layer layer, MeshInstance& instance, float depth, Math::AABB* box,
                            const Math::Mat4& world, unsigned flags, ShadowID shadowId, Math::Mat4* matrices);
};

} // namespace New3D
