// A rope laid out between a start and an end point. In the editor it is its rest geometry: a straight line
// that sags by GravityDepth in the middle. At level start it becomes a chain of segment bodies hinged end to
// end, either end optionally hinged to the world; the inner hinges may break under strain, and a fast impact
// breaks the whole rope, which then fades away segment by segment (the game removes faded segments).
// Creatures cling to its lower segments and are thrown towards the linked target helpers when they let go;
// the pointer drags one chosen segment. It is drawn as a lit tube through its segments, split where hinges
// broke, or as one model per segment.
#pragma once

#include "CF/ArrayProperty.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/DX8Material.h"
#include "New3D/MeshInstance.h"
#include "System/EntityId.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/ITargetLauncher.h"
#include "Vorn/RigidBody.h"
#include "Vorn/TimedEntitySet.h"

#include <ode/ode.h>

#include <cstdint>

namespace Flatland
{
class ContactList;
class Object;
} // namespace Flatland

namespace Vorn
{

class Rope : public RigidBody, public ITargetLauncher
{
    CF_DECLARE_CLASS(Rope, RigidBody, 0x00991234)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;
    using ArrayOfMeshes = CF::ArrayPropertyImpl<System::ManagedPointer<New3D::MeshInstance>,
                                                System::Int2Type<CF::PRT_ManagedPtr>>;

    // Ropes shorter than this build no segments.
    static constexpr float MinLength = 0.001f;
    static constexpr int MinSegments = 3;
    static constexpr int MaxSegments = 4096;
    static constexpr std::int32_t MaxSidesPerSegment = 128;
    // How long a piece that touched the rope is remembered before its impact is tested again, and how long
    // an impact break waits (ms).
    static constexpr float ContactMemoryMs = 300.0f;
    static constexpr float ImpactBreakDelayMs = 200.0f;
    static constexpr float FadePerSecond = 0.5f;

    // ---- the operation added here

    // Lays the segments end to end from the start point along their current directions, 1 / density apart
    // (only in play, and not for a rope fixed at its end).
    virtual void ResetSegmentPositions();

    // ---- rest geometry, valid in the editor and in play

    // Rest point j of 0 to n: j steps from the start plus the sag.
    Math::Vec2 GetRestPoint(int j) const;
    Math::Vec2 GetStartPoint() const;
    Math::Vec2 GetEndPoint() const;
    // The pose segment index has in the rest geometry; false (outputs untouched) outside 0 .. n - 1.
    bool GetSegmentRestPose(unsigned index, Math::Vec2& centre, Math::Vec2& direction, Math::Vec2& normal,
                            Math::Vec2& size) const;
    // 1 for a fixed end kept opaque, else the piece's fade alpha.
    float GetSegmentAlpha(unsigned index) const;
    // The force limit of the breakable hinge i (1 .. n - 1).
    float GetBreakLimit(int hinge) const;
    int GetNumSegments() const { return m_NumSegments; }
    const Math::Vec2& GetWorldVector() const { return m_WorldVector; }
    const Math::Vec2& GetSegmentStep() const { return m_SegmentStep; }
    // The tube radius seen from that camera height.
    float GetTubeRadius(float cameraZ) const;

    // ---- the piece's operations

    void OnInitialized() override;
    void OnGameStart(IPhysicsWorld* world) override;
    void Update(float dt) override;
    void FeedTransform() override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    void TransformUpdated() override;
    int GetRenderingLayer() const override;
    float GetRadius() override { return m_Vector.Length(); }
    void OnJointBroken() override;
    // The grab object falls back to the first segment when its own segment goes.
    void DestroyObject(unsigned index) override;

    // Grabbing.
    bool CanBeGrabbed() override { return m_CanBeGrabbed && m_NumSegments > 0; }
    bool FindGrabPoint(const Math::Vec2& point, Math::Vec2& grabPoint, VornObject*& grabbedObject) override;
    Math::Vec3 GetGrabOffset() override;
    void OnDetached(System::EntityId piece) override;
    VornObject* GetGrabObject() override { return m_GrabObject; }
    int GetInteractionType() override { return m_NumSegments > 0 ? RigidBody::GetInteractionType() : 0; }

    System::TVector<TargetHelper*>& GetTargetHelpers() override { return m_Targets; }
    // Who let go since the last transform feed, and who the next update throws.
    const System::TVector<System::EntityId>& GetPendingDetached() const { return m_PendingDetached; }
    const System::TVector<System::EntityId>& GetCurrentDetached() const { return m_CurrentDetached; }
    float GetBreakDelay() const { return m_BreakDelay; }

    // ---- properties

    const float& GetGurth() const { return m_Gurth; }
    void SetGurth(const float& value) { m_Gurth = value; }
    const Math::Vec2& GetVector() const { return m_Vector; }
    void SetVector(const Math::Vec2& value) { m_Vector = value; }
    const float& GetSegmentDensity() const { return m_SegmentDensity; }
    void SetSegmentDensity(const float& value) { m_SegmentDensity = value; }
    const float& GetScaleLength() const { return m_ScaleLength; }
    void SetScaleLength(const float& value);
    const float& GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(const float& value) { m_BreakForce = value; }
    const float& GetAdaptativeBreakForce() const { return m_AdaptativeBreakForce; }
    void SetAdaptativeBreakForce(const float& value) { m_AdaptativeBreakForce = value; }
    const bool& GetStartFixed() const { return m_StartFixed; }
    void SetStartFixed(const bool& on) { m_StartFixed = on; }
    const bool& GetEndFixed() const { return m_EndFixed; }
    void SetEndFixed(const bool& on) { m_EndFixed = on; }
    const bool& GetCanBeGrabbed() const { return m_CanBeGrabbed; }
    void SetCanBeGrabbed(const bool& on) { m_CanBeGrabbed = on; }
    const float& GetGrabRatio() const { return m_GrabRatio; }
    void SetGrabRatio(const float& value) { m_GrabRatio = value; }
    const bool& GetSegmentsCanCollide() const { return m_SegmentsCanCollide; }
    void SetSegmentsCanCollide(const bool& on) { m_SegmentsCanCollide = on; }
    const float& GetZModelsScaleFactor() const { return m_ZModelsScaleFactor; }
    void SetZModelsScaleFactor(const float& value) { m_ZModelsScaleFactor = value; }
    const float& GetGravityDepth() const { return m_GravityDepth; }
    void SetGravityDepth(const float& value) { m_GravityDepth = value; }
    const Math::Vec3& GetSegModelOffset() const { return m_SegModelOffset; }
    void SetSegModelOffset(const Math::Vec3& value) { m_SegModelOffset = value; }
    const ArrayOfMeshes& GetModels() const { return m_Models; }
    void SetModels(const ArrayOfMeshes& models) { m_Models = models; }
    const System::TString& GetJointBreakEffect() const { return m_JointBreakEffect; }
    void SetJointBreakEffect(const System::TString& name) { m_JointBreakEffect = name; }
    const MaterialHandle& GetMaterial() const { return m_Material; }
    void SetMaterial(const MaterialHandle& material) { m_Material = material; }
    const std::int32_t& GetNumPointsPerSeg() const { return m_NumPointsPerSeg; }
    void SetNumPointsPerSeg(const std::int32_t& count) { m_NumPointsPerSeg = count; }
    const Math::Vec2& GetUVTile() const { return m_UVTile; }
    void SetUVTile(const Math::Vec2& tile) { m_UVTile = tile; }
    const float& GetVisualGurth() const { return m_VisualGurth; }
    void SetVisualGurth(const float& value) { m_VisualGurth = value; }
    const float& GetFarVisualGurth() const { return m_FarVisualGurth; }
    void SetFarVisualGurth(const float& value) { m_FarVisualGurth = value; }
    const bool& GetCollisionWithCharacterIfBroken() const { return m_CollisionWithCharacterIfBroken; }
    void SetCollisionWithCharacterIfBroken(const bool& on) { m_CollisionWithCharacterIfBroken = on; }
    const float& GetBreakOnImpactVelocity() const { return m_BreakOnImpactVelocity; }
    void SetBreakOnImpactVelocity(const float& value) { m_BreakOnImpactVelocity = value; }
    const bool& GetDontFadeExtremities() const { return m_DontFadeExtremities; }
    void SetDontFadeExtremities(const bool& on) { m_DontFadeExtremities = on; }

private:
    // The length and the sag direction of the rest geometry; false for a rope too short to have them.
    bool HasLength() const;
    float GetSag(int j) const;
    Math::Vec2 GetSagNormal() const;
    void BuildSegments();
    void MakeHinge(VornObject* previous, VornObject* segment, const Math::Vec2& anchor, bool breakable,
                   float limit);
    bool IsSegmentHeldByOther(VornObject* segment) const;
    void ReleaseFixedEnds();
    void DampOutOfPlay();
    void ThrowDetached();
    void UpdateBounds();
    void DrawEditorTube(float radius);
    void DrawPlayTube(float radius);
    void DrawSection(unsigned first, unsigned last, float radius);
    void DrawModels(Entities::Camera& camera, unsigned flags);
    void MakeModelScales();

    static bool CanSegmentCollide(VornObject* self, Flatland::Object* other, void* rope);
    static void OnSegmentContact(Flatland::ContactList* contacts, bool responded, std::int32_t side);
    static void OnSegmentJointBroken(dJointID joint, void* rope);

    float m_Gurth = 1.0f;
    Math::Vec2 m_Vector{0.0f, 0.0f};
    float m_SegmentDensity = 0.25f;
    float m_ScaleLength = 1.0f;
    float m_BreakForce = 0.0f;
    float m_AdaptativeBreakForce = 0.0f;
    bool m_StartFixed = false;
    bool m_EndFixed = false;
    bool m_CanBeGrabbed = false;
    float m_GrabRatio = 0.5f;
    bool m_SegmentsCanCollide = false;
    float m_ZModelsScaleFactor = 1.0f;
    float m_GravityDepth = 0.0f;
    Math::Vec3 m_SegModelOffset{0.0f, 0.0f, 0.0f};
    ArrayOfMeshes m_Models;
    System::TString m_JointBreakEffect;
    MaterialHandle m_Material;
    std::int32_t m_NumPointsPerSeg = 3;
    Math::Vec2 m_UVTile{1.0f, 1.0f};
    float m_VisualGurth = 1.0f;
    float m_FarVisualGurth = -1.0f;
    bool m_CollisionWithCharacterIfBroken = true;
    float m_BreakOnImpactVelocity = -1.0f;
    bool m_DontFadeExtremities = true;

    Math::Mat4 m_ModelOffsetMatrix = Math::Mat4::Identity;
    System::TVector<Math::Mat4> m_ModelTransforms;
    System::TVector<Math::Mat3> m_ModelScales;
    // The two detached lists: filled until the next transform feed, then thrown by the next update.
    System::TVector<System::EntityId> m_CurrentDetached;
    System::TVector<System::EntityId> m_PendingDetached;
    Math::Vec2 m_SegmentStep{0.0f, 0.0f};
    Math::Vec2 m_WorldVector{0.0f, 0.0f};
    Math::Vec2 m_StartPoint{0.0f, 0.0f};
    int m_NumSegments = 0;
    VornObject* m_GrabObject = nullptr;
    System::TVector<TargetHelper*> m_Targets;
    float m_BreakDelay = -1.0f;
    TimedEntitySet m_RecentContacts;
    // The ring arrays of the tube, grown to the largest section drawn.
    System::TVector<Math::Mat4> m_RingFrames;
    System::TVector<Math::Mat3> m_RingRotations;
    System::TVector<Math::Vec2> m_SectionPoints;
};

} // namespace Vorn
