// One light of a light setup: its colours, its direction (two angles) or its position, and its role: the
// main light, the rim light, the ambient colour or an ordinary light. Lights are pieces so that the level
// editor can select and edit them; the lights manager makes them from light files, owns them and turns
// them into the renderer's lights. They are never registered with the entities manager.
#pragma once

#include "Math/Color.h"
#include "Math/Vec3.h"
#include "New3D/DX8Material.h"
#include "System/ManagedPointer.h"
#include "Vorn/Piece.h"

namespace Vorn
{

class Light : public Piece
{
    CF_DECLARE_CLASS(Light, Piece, 0x905A3D64)
public:
    // The unit direction the light shines along: "AngleDirection" is its height above the plane of the
    // level, "DepthDirection" less the angle offset its turn about the vertical axis (radians).
    Math::Vec3 GetDirection() const;

    // The editor's arrow: from the light along its direction, in the diffuse colour, its texture scrolling
    // with the clock, into the first coloured draw batch of the light's services record (none without one).
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool fromEditor) override;

    // Radians, not a property: the level's background angle, so that the light turns with the background.
    float GetAngleOffset() const { return m_AngleOffset; }
    void SetAngleOffset(float offset) { m_AngleOffset = offset; }

    // ---- properties

    const float& GetAngleDirection() const { return m_AngleDirection; }
    void SetAngleDirection(const float& angle) { m_AngleDirection = angle; }
    const float& GetDepthDirection() const { return m_DepthDirection; }
    void SetDepthDirection(const float& angle) { m_DepthDirection = angle; }
    const Math::Color& GetDiffus() const { return m_Diffus; }
    void SetDiffus(const Math::Color& color) { m_Diffus = color; }
    const Math::Color& GetAmbient() const { return m_Ambient; }
    void SetAmbient(const Math::Color& color) { m_Ambient = color; }
    const Math::Color& GetSpecular() const { return m_Specular; }
    void SetSpecular(const Math::Color& color) { m_Specular = color; }
    const float& GetArrowEndSize() const { return m_ArrowEndSize; }
    void SetArrowEndSize(const float& size) { m_ArrowEndSize = size; }
    const float& GetArrowGurth() const { return m_ArrowGurth; }
    void SetArrowGurth(const float& gurth) { m_ArrowGurth = gurth; }
    const float& GetArrowVInc() const { return m_ArrowVInc; }
    void SetArrowVInc(const float& increment) { m_ArrowVInc = increment; }
    const float& GetArrowChronometerScale() const { return m_ArrowChronometerScale; }
    void SetArrowChronometerScale(const float& scale) { m_ArrowChronometerScale = scale; }
    // Stored and edited; the arrow is drawn in the diffuse colour.
    const Math::Color& GetArrowColor() const { return m_ArrowColor; }
    void SetArrowColor(const Math::Color& color) { m_ArrowColor = color; }
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;
    const MaterialHandle& GetArrowMaterial() const { return m_ArrowMaterial; }
    void SetArrowMaterial(const MaterialHandle& material) { m_ArrowMaterial = material; }
    const bool& GetIsAmbient() const { return m_IsAmbient; }
    void SetIsAmbient(const bool& ambient) { m_IsAmbient = ambient; }
    const bool& GetIsDirectional() const { return m_IsDirectional; }
    void SetIsDirectional(const bool& directional) { m_IsDirectional = directional; }
    const bool& GetIsRimLight() const { return m_IsRimLight; }
    void SetIsRimLight(const bool& rim) { m_IsRimLight = rim; }
    const bool& GetIsMainLight() const { return m_IsMainLight; }
    void SetIsMainLight(const bool& main) { m_IsMainLight = main; }
    // Constant, linear and quadratic attenuation of a positional light.
    const Math::Vec3& GetAttenuation() const { return m_Attenuation; }
    void SetAttenuation(const Math::Vec3& attenuation) { m_Attenuation = attenuation; }

private:
    float m_AngleOffset = 0.0f;
    float m_AngleDirection = 0.0f;
    float m_DepthDirection = 0.0f;
    Math::Color m_Diffus;
    Math::Color m_Ambient;
    Math::Color m_Specular;
    float m_ArrowEndSize = 0.0f;
    float m_ArrowGurth = 0.0f;
    float m_ArrowVInc = 0.0f;
    float m_ArrowChronometerScale = 0.0f;
    Math::Color m_ArrowColor;
    MaterialHandle m_ArrowMaterial;
    bool m_IsAmbient = false;
    bool m_IsDirectional = false;
    bool m_IsRimLight = false;
    bool m_IsMainLight = false;
    Math::Vec3 m_Attenuation;
};

} // namespace Vorn
