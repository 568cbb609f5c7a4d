// A physical piece held by elastic bands: each attach point of the body is tied to an anchor fixed where
// its attach offset lay at level start. Released, the bands pull linearly; held by a cursor, they pull
// with the square of the stretch (weaker below a stretch of 81), so letting go throws the body back
// across its anchors. The bands are drawn as lit tubes, and a held body is kept in view.
#pragma once

#include "CF/ArrayProperty.h"
#include "Math/Vec2.h"
#include "New3D/DX8Material.h"
#include "System/ManagedPointer.h"
#include "System/TVector.h"
#include "Vorn/AABBPointOfInterest.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/TimedEntitySet.h"

#include <cstdint>

namespace Vorn
{

class DoubleSpring : public DynamicBody
{
    CF_DECLARE_CLASS(DoubleSpring, DynamicBody, 0x00442345)
public:
    struct SpringInfo
    {
        // World x and y of the band's anchor, fixed at level start.
        Math::Vec2 Anchor;
    };
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;
    // The held law equals the released one at this stretch.
    static constexpr float HeldLawStretch = 9.0f;
    // How long a touching piece is remembered, in ms: only steps shorter than this carry it.
    static constexpr float TouchTime = 5.0f;

    // ---- operations added here, in slot order

    // No cursor holds the body.
    virtual bool IsReleased() { return !IsGrabbed(); }

    // The pull of one band of stretch d (anchor minus grip point) on an object of velocity v.
    Math::Vec2 ComputeBandForce(const Math::Vec2& d, const Math::Vec2& v, bool released) const;

    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    void Update(float dt) override;
    void EvaluateDynamicBBox() const override;
    void OnGameStart(IPhysicsWorld* world) override;
    void ProcessContacts(Flatland::ContactList& contacts, bool responded, std::int32_t side) override;

    const System::TVector<SpringInfo>& GetBands() const { return m_Bands; }
    const TimedEntitySet& GetTouching() const { return m_Touching; }
    const AABBPointOfInterest& GetPointOfInterest() const { return m_PointOfInterest; }

    // ---- properties

    const float& GetKs() const { return m_Ks; }
    void SetKs(const float& ks) { m_Ks = ks; }
    const CF::ArrayOfVec2s& GetAttachPoints() const { return m_AttachPoints; }
    void SetAttachPoints(const CF::ArrayOfVec2s& points) { m_AttachPoints = points; }
    const CF::ArrayOfVec2s& GetAttachOffsets() const { return m_AttachOffsets; }
    void SetAttachOffsets(const CF::ArrayOfVec2s& offsets) { m_AttachOffsets = offsets; }
    const MaterialHandle& GetMaterial() const { return m_Material; }
    void SetMaterial(const MaterialHandle& material) { m_Material = material; }
    const std::int32_t& GetNumPointsPerSeg() const { return m_NumPointsPerSeg; }
    void SetNumPointsPerSeg(const std::int32_t& count) { m_NumPointsPerSeg = count; }
    const Math::Vec2& GetUVTile() const { return m_UVTile; }
    void SetUVTile(const Math::Vec2& tile) { m_UVTile = tile; }
    const float& GetVisualGurth() const { return m_VisualGurth; }
    void SetVisualGurth(const float& gurth) { m_VisualGurth = gurth; }
    const std::int32_t& GetPoiAnchorLockedPriority() const { return m_PoiAnchorLockedPriority; }
    void SetPoiAnchorLockedPriority(const std::int32_t& priority) { m_PoiAnchorLockedPriority = priority; }
    const Math::Vec2& GetPoiAnchorLockedInitialSize() const { return m_PoiAnchorLockedInitialSize; }
    void SetPoiAnchorLockedInitialSize(const Math::Vec2& size) { m_PoiAnchorLockedInitialSize = size; }

private:
    // The bands that have both an attach point and an attach offset.
    unsigned GetBandCount() const;
    // The point of the piece's frame in the world, at the piece's depth.
    Math::Vec3 ToWorld(const Math::Vec2& point) const;
    void ApplyBandForces();
    void CarryTouchingPieces();
    void FollowWithCamera(float dt);

    float m_Ks = 5000.0f;
    CF::ArrayOfVec2s m_AttachPoints{Math::Vec2(0.0f, 0.0f)};
    CF::ArrayOfVec2s m_AttachOffsets{Math::Vec2(0.0f, 0.0f)};
    MaterialHandle m_Material;
    std::int32_t m_NumPointsPerSeg = 3;
    Math::Vec2 m_UVTile{1.0f, 1.0f};
    float m_VisualGurth = 1.0f;
    std::int32_t m_PoiAnchorLockedPriority = 4;
    Math::Vec2 m_PoiAnchorLockedInitialSize{75.0f, 75.0f};
    System::TVector<SpringInfo> m_Bands;
    AABBPointOfInterest m_PointOfInterest;
    TimedEntitySet m_Touching;
};

} // namespace Vorn
