// The level start point: a marker piece without physics, mesh or properties of its own that says where
// the camera starts when the level is played (the game centres its start camera on the last one it
// finds). In the editor it shows as a red star and is picked by a flat box around its position.
#pragma once

#include "Math/AABB.h"
#include "Vorn/Piece.h"

namespace Vorn
{

class StartLevelPOI : public Piece
{
    CF_DECLARE_CLASS(StartLevelPOI, Piece, 0x00046541)
public:
    // The actor's pass, then the red star at the piece's position.
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    // The layer "Gizmo".
    int GetRenderingLayer() const override;
    // The position minus (10, 10, 0) to the position plus (10, 10, 0): flat in depth.
    const Math::AABB& GetPickBBox() override;

private:
    Math::AABB m_PickBox;
};

} // namespace Vorn
