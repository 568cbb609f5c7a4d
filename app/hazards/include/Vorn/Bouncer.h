// A bumper: an animated piece that throws the animated pieces touching it away at `BounceForce`. A round
// bouncer pushes away from its centre; a rectangular one along its `ActionAxis` row, to the side touched.
// The push is blended with the toucher's own velocity, optionally snapped to one of 2^(e+2) directions,
// shaken by a little deterministic noise and bent towards a linked target helper that can be reached. Each
// bounce plays a bounce animation (none while a scripted action runs) whose events can put a flip material
// on the model and take it off again.
#pragma once

#include "Math/Vec2.h"
#include "New3D/DX8Material.h"
#include "System/FourCC.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/Animated.h"
#include "Vorn/ITargetLauncher.h"

#include <cstdint>

namespace Vorn
{

class Bouncer : public Animated, public ITargetLauncher
{
    CF_DECLARE_CLASS(Bouncer, Animated, ITargetLauncher::BouncerClassId)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;
    // The highest quantisation exponent: 32 directions.
    static constexpr std::int32_t MaxQuantizationExponent = 3;

    // Animated's, then not flipped.
    void OnInitialized() override;
    // Animated pieces that can be bounced, neither grabbed nor fixed.
    bool CanBeTouchedBy(Piece* piece) override;
    // The bounce; row 0 of the touch's transform is the contact position.
    void OnTouchedBy(Piece* piece, const Msg::Message& touch) override;
    // Every direction a bounce can take before noise, or a circle without snapping, in green.
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool fromEditor) override;
    // Nothing rides on a bouncer.
    bool CanBeCarried() override { return false; }

    System::TVector<TargetHelper*>& GetTargetHelpers() override { return m_Targets; }

    // The velocity a bounce off the contact position gives `other` (moving at `otherVelocity`), and the
    // animation it plays; draws the two noise numbers.
    Math::Vec2 ComputeBounce(const Math::Vec2& contact, const Math::Vec2& otherOrigin,
                             const Math::Vec2& otherVelocity, const System::TString*& animation);
    // Starts the bounce animation unless a scripted action runs; the position is not used.
    void PlayBounceAnimation(const Math::Vec2& position, const System::TString& animation);
    // A non-zero material puts the override on the tag (once); zero takes it off. Nothing without a model.
    void SetFlipped(System::FourCC tag, System::EntityId material);
    bool IsFlipped() const { return m_Flipped; }

    // The row of the transform that gives the push axis, 0 or 1 whatever was stored.
    int GetActionRow() const;
    // The exponent in use: 0 (no snapping) to MaxQuantizationExponent whatever was stored.
    std::int32_t GetQuantizationExponent() const;

    // ---- properties

    const float& GetBounceForce() const { return m_BounceForce; }
    void SetBounceForce(const float& force) { m_BounceForce = force; }
    const float& GetMaxUserRadius() const { return m_MaxUserRadius; }
    void SetMaxUserRadius(const float& radius) { m_MaxUserRadius = radius; }
    const float& GetSpeedScale() const { return m_SpeedScale; }
    void SetSpeedScale(const float& scale) { m_SpeedScale = scale; }
    const System::TString& GetBounceLeftAnim() const { return m_BounceLeftAnim; }
    void SetBounceLeftAnim(const System::TString& name) { m_BounceLeftAnim = name; }
    const System::TString& GetBounceRightAnim() const { return m_BounceRightAnim; }
    void SetBounceRightAnim(const System::TString& name) { m_BounceRightAnim = name; }
    const Math::Vec2& GetVelDirAddedRandom() const { return m_VelDirAddedRandom; }
    void SetVelDirAddedRandom(const Math::Vec2& amplitude) { m_VelDirAddedRandom = amplitude; }
    const float& GetSourceVelocityScale() const { return m_SourceVelocityScale; }
    void SetSourceVelocityScale(const float& scale) { m_SourceVelocityScale = scale; }
    const std::int32_t& GetActionAxis() const { return m_ActionAxis; }
    void SetActionAxis(const std::int32_t& axis) { m_ActionAxis = axis; }
    const std::int32_t& GetNumQuantizationExponent() const { return m_NumQuantizationExponent; }
    void SetNumQuantizationExponent(const std::int32_t& exponent) { m_NumQuantizationExponent = exponent; }
    const bool& GetUseFlipInEvent() const { return m_UseFlipInEvent; }
    void SetUseFlipInEvent(const bool& on) { m_UseFlipInEvent = on; }
    const System::TString& GetMatToFlipFourCC() const { return m_MatToFlipFourCC; }
    void SetMatToFlipFourCC(const System::TString& tag) { m_MatToFlipFourCC = tag; }
    const MaterialHandle& GetFlipMaterial() const { return m_FlipMaterial; }
    void SetFlipMaterial(const MaterialHandle& material) { m_FlipMaterial = material; }

private:
    // "OnSpecial": "Flipin" and "Flipout" from the bounce animation.
    void OnSpecial(System::EntityId sender, const Msg::Message& message);
    System::FourCC GetFlipTag() const { return System::FourCC(m_MatToFlipFourCC.c_str()); }

    Math::Vec2 m_VelDirAddedRandom{0.1f, 0.1f};
    MaterialHandle m_FlipMaterial;
    System::TString m_BounceLeftAnim{"bumpleft"};
    System::TString m_BounceRightAnim{"bumpright"};
    std::int32_t m_ActionAxis = 0;
    bool m_UseFlipInEvent = false;
    System::TString m_MatToFlipFourCC{"FLIP"};
    std::int32_t m_NumQuantizationExponent = 1;
    float m_SourceVelocityScale = 0.2f;
    float m_BounceForce = 100.0f;
    float m_MaxUserRadius = 10.0f;
    float m_SpeedScale = 1.0f;
    bool m_Flipped = false;
    System::TVector<TargetHelper*> m_Targets;
};

} // namespace Vorn
