/*
 * Implements a display list that keeps nothing: the AddToLayer overloads here drop their
 * arguments, so code that submits geometry can run against it without queuing any.
 */
#include "New3D/DX8ShadowDisplayList.h"

namespace New3D
{

void DX8ShadowDisplayList::AddToLayer(e_Layer, DXParticleEmitter*, ShadowID) {}

void DX8ShadowDisplayList::AddToLayer(e_Layer, IDisplayListElement*, Callback, void*, ShadowID, bool, bool) {}

// Reports any box as fully inside, without reading the pointer, so callers do not cull against
// this list.
Math::IntersectState DX8ShadowDisplayList::IsVisible(const Math::AABB*)
{
    return Math::IS_Inside;
}

void DX8ShadowDisplayList::AddToLayer(e_Layer, const DX8SubMesh*, const Math::Mat4*, const Math::AABB*, int,
                                      float, bool, float, DX8Material*, unsigned, ShadowID)
{
}

void DX8ShadowDisplayList::AddToLayer(e_Layer, const DX8SubMesh*, const Math::Mat4*, const Math::AABB*, int,
                                      float, bool, DX8Material*, unsigned, ShadowID)
{
}

void DX8ShadowDisplayList::AddToLayer(e_Layer, MeshInstance&, float, Math::AABB*, const Math::Mat4&, unsigned,
                                      ShadowID, Math::Mat4*)
{
}

} // namespace New3D
