// The abstract base of every piece that takes part in the physics. A rigid body owns a vector of physics
// objects, the first being its main object, whose 2D position and direction its drawn transform follows
// during play. The concrete classes build the objects at level start; RigidBody then wires them into the
// game (collide filter, damping, impact scale, 2D query shapes), steps them, fades and draws the piece,
// and turns a cursor's drag into forces. Static bodies keep their collision outline in m_StaticCollision
// and m_StaticObject instead; RigidBody frees both. A piece must be destroyed while its game still lives.
#pragma once

#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/MeshInstance.h"
#include "System/EntityId.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/Piece.h"

#include <cstdint>

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}
namespace Flatland
{
class Object;
}
namespace World2D
{
class IShape;
}

namespace Vorn
{

class IGame;
class VornObject;

class RigidBody : public Piece
{
    CF_DECLARE_ABSTRACT_CLASS(RigidBody, Piece, 0x0671B451)
public:
    using ObjectList = System::TVector<VornObject*>;
    using MeshHandle = System::ManagedPointer<New3D::MeshInstance>;

    // The first collision group handed out for masks whose group is 0xFFFF.
    static constexpr std::uint16_t FirstFreeGroup = 16;

    ~RigidBody() override;

    // ---- virtual operations added here, in slot order

    virtual bool IsCharacter() { return false; }
    virtual bool UsesStoreVolume() { return false; }
    virtual void SetMiniLevelId(std::int32_t /*id*/) {}
    virtual const bool& GetUsesObjects() const;
    virtual bool IsAvailable() { return false; }
    virtual bool IsAttached() { return false; }
    virtual void OnDetached(System::EntityId /*piece*/) {}
    // Every object whose collision flag changes restarts its sweep where it is.
    virtual void SetCollisionEnabled(bool enabled);
    // A box or circle query shape for the object's geometry (given to the object), none for a line.
    virtual World2D::IShape* CreateShapes(VornObject* object);
    // Moves the piece and its bodied objects; without an angle the rotation stays.
    virtual void Teleport(const Math::Vec2* position, const float* angle);
    // Teleport so that the body origin lands on the position.
    virtual void TeleportTo(const Math::Vec2& position, const float* angle);
    virtual void SetLinearVelocity(const Math::Vec2& velocity, std::int32_t cause);
    virtual void OnVelocitySet(std::int32_t /*cause*/) {}
    virtual Math::Vec2 GetLinearVelocity();
    virtual Math::Vec2 GetMoveDirection();
    virtual void AddForce(const Math::Vec2& force, std::int32_t unused);
    // The sum over the objects with a body.
    virtual float GetMass();
    virtual void SetAngularVelocity(float w);
    virtual float GetAngularVelocity();
    // Moves start and every object jointed to it, directly or not, by the offset; a velocity is blended in,
    // halving its weight with each step away from start.
    virtual void MoveConnectedObjects(VornObject* start, const Math::Vec2& offset,
                                      const Math::Vec2* velocity);
    virtual bool GetAddRandomPosition() { return true; }
    // Element 0, or null.
    virtual VornObject* GetMainObject();
    virtual ObjectList& GetObjects() { return m_Objects; }
    virtual const ObjectList& GetObjectsConst() const { return m_Objects; }
    // Asks the game to break every breakable joint on the object's body.
    virtual void DestroyObjectJoints(unsigned index);
    // Frees the object and its shape, leaving a null entry until CompactObjects; a null entry does nothing.
    virtual void DestroyObject(unsigned index);
    virtual void CompactObjects();
    virtual float GetAnchorRotation() { return m_AnchorAngle; }
    virtual bool IsDynamic() { return true; }
    virtual bool IsPhysicsDisabled();
    virtual bool CanBeLaunched() { return false; }
    virtual bool CanBeBounced() { return false; }
    virtual bool CanBeCarried() { return true; }
    virtual bool AcceptsContactWith(RigidBody* /*other*/) { return true; }
    virtual float GetRadius() { return 0.0f; }
    virtual float GetMoveSpeed() { return 0.0f; }
    virtual void OnJointBroken() { m_Broken = true; }
    // The first object of that number, or null.
    virtual VornObject* FindObject(std::int32_t id);
    virtual VornObject* GetGrabObject() { return GetMainObject(); }
    virtual bool CanTrigger() { return m_CanTrigger; }
    virtual void PlaySound(const System::TString& cue, int group);
    virtual bool IsClickOnly() { return false; }

    // ---- piece and actor operations

    void OnInitialized() override;
    void OnDestructed() override;
    // Wires the objects that the concrete class built into the game.
    void OnGameStart(IPhysicsWorld* world) override;
    void OnLevelLoaded() override;
    float GetAngle() override;
    bool IsBroken() override { return m_Broken; }
    int GetMiniLevelId() override { return m_MiniLevelId; }
    void SetParentPtr(Entities::SceneEntity* parent) override;

    // Step and drawing. dt in milliseconds.
    void Update(float dt) override;
    void FeedTransform() override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    void EndCameraUpdate(Entities::Camera& camera, unsigned flags) override;
    void GetTrailSegment(Math::Vec3& first, Math::Vec3& second) override;

    // Cursor interaction.
    int GetInteractionType() override;
    Math::Vec3 GetGrabOffset() override;
    void BeginDrag() override;
    void DragTo(const Math::Vec2& cursorDelta) override;
    Math::Vec2 ComputeDragMove(const Math::Vec2& target, const Math::Vec2& cursorMovement,
                               const Math::Vec2& dragReference) override;
    void OnGrabbed(int cursor) override;
    void OnGrabReleased() override;
    void OnPress(int cursor) override;
    void OnRelease() override;

    // ---- shared operations

    // Where the physics origin lies in the world: the concatenated transform of -ModelOffset.
    Math::Vec3 GetBodyOrigin() const;
    Math::Vec2 GetBodyOrigin2D() const;
    // CollisionMask, or with a group of 0xFFFF the mask with a new group of its own.
    std::uint32_t GetCollisionFilter();
    // A character of a group the player saves: male, female or baby.
    bool IsGoodCreature();
    // The objects must all have bodies.
    void SetObjectsEnabled(bool enabled);
    bool IsAnyObjectEnabled() const;
    // The collide callback of every object: both disabled never collide; an object of a static body or of
    // no piece always may; otherwise not with the piece being avoided.
    static bool AvoidCollisionFilter(VornObject* self, Flatland::Object* other, void* context);
    // The turn about z of the transform; the residual (when given) gets what of its 3 x 3 is not that turn.
    static float ExtractPlanarAngle(const Math::Mat4& transform, Math::Mat4* residual);
    // The next group GetCollisionFilter hands out.
    static std::uint16_t GetNextGroup() { return s_NextGroup; }

    IGame* GetGame() const { return m_Game; }
    bool IsInGame() const { return m_InGame; }
    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { m_Alpha = alpha; }
    // Opacity lost per second: positive fades out, negative fades in.
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeSpeed(float speed) { m_FadeSpeed = speed; }
    System::EntityId GetAvoidEntity() const { return m_AvoidEntity; }
    bool IsPressed() const { return m_Pressed; }
    const Math::Mat4& GetResidual() const { return m_Residual; }
    // Replaces the base orientation the physics feedback combines with the body's angle.
    void SetResidual(const Math::Mat4& residual) { m_Residual = residual; }
    int GetGrabCursor() const { return m_GrabCursor; }
    std::uint32_t GetMagnetStamp() const { return m_MagnetStamp; }
    void SetMagnetStamp(std::uint32_t stamp) { m_MagnetStamp = stamp; }
    World2D::IShape* GetStaticCollision() const { return m_StaticCollision; }
    VornObject* GetStaticObject() const { return m_StaticObject; }

    // ---- properties

    const bool& GetGravityApplies() const { return m_GravityApplies; }
    void SetGravityApplies(const bool& on) { m_GravityApplies = on; }
    const bool& GetFixed() const { return m_Fixed; }
    void SetFixed(const bool& on) { m_Fixed = on; }
    const bool& GetDisabled() const { return m_Disabled; }
    void SetDisabled(const bool& on) { m_Disabled = on; }
    const bool& GetColResponseEnabled() const { return m_ColResponseEnabled; }
    void SetColResponseEnabled(const bool& on) { m_ColResponseEnabled = on; }
    const bool& GetStopForceField() const { return m_StopForceField; }
    void SetStopForceField(const bool& on) { m_StopForceField = on; }
    const bool& GetIsStaticForRaycast() const { return m_IsStaticForRaycast; }
    void SetIsStaticForRaycast(const bool& on) { m_IsStaticForRaycast = on; }
    const float& GetDamageScale() const { return m_DamageScale; }
    void SetDamageScale(const float& value) { m_DamageScale = value; }
    const float& GetDensity() const { return m_Density; }
    void SetDensity(const float& value) { m_Density = value; }
    const float& GetDepth() const { return m_Depth; }
    void SetDepth(const float& value) { m_Depth = value; }
    const float& GetBounciness() const { return m_Bounciness; }
    void SetBounciness(const float& value) { m_Bounciness = value; }
    const float& GetFriction() const { return m_Friction; }
    void SetFriction(const float& value) { m_Friction = value; }
    const float& GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(const float& value) { m_AngularDrag = value; }
    const float& GetLinearDrag() const { return m_LinearDrag; }
    void SetLinearDrag(const float& value) { m_LinearDrag = value; }
    const float& GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(const float& value) { m_MaxForce = value; }
    const std::int32_t& GetCollisionMask() const { return m_CollisionMask; }
    void SetCollisionMask(const std::int32_t& mask) { m_CollisionMask = mask; }
    // Objects with no common category bit never collide, so a mask without one (the high 16 bits; the
    // default 0 has none) meets nothing. False for a piece that only marks out a region, which meets
    // nothing by design.
    bool MaskMeetsNothing() const;
    const bool& GetIsUsedForMiniLevelTransition() const { return m_IsUsedForMiniLevelTransition; }
    void SetIsUsedForMiniLevelTransition(const bool& on) { m_IsUsedForMiniLevelTransition = on; }
    const bool& GetKills() const { return m_Kills; }
    void SetKills(const bool& on) { m_Kills = on; }
    const bool& GetUseKillForAchievements() const { return m_UseKillForAchievements; }
    void SetUseKillForAchievements(const bool& on) { m_UseKillForAchievements = on; }
    const bool& GetIsAnchored() const { return m_IsAnchored; }
    void SetIsAnchored(const bool& on) { m_IsAnchored = on; }
    const bool& GetMoveWithAccelerometers() const { return m_MoveWithAccelerometers; }
    void SetMoveWithAccelerometers(const bool& on) { m_MoveWithAccelerometers = on; }
    const Math::Vec3& GetAnchorOffset() const { return m_AnchorOffset; }
    void SetAnchorOffset(const Math::Vec3& offset) { m_AnchorOffset = offset; }
    const MeshHandle& GetAnchorModel() const { return m_AnchorModel; }
    void SetAnchorModel(const MeshHandle& model) { m_AnchorModel = model; }
    const System::TString& GetAnchorAnimName() const { return m_AnchorAnimName; }
    void SetAnchorAnimName(const System::TString& name);
    const float& GetAnchorConstraintRotationRatio() const { return m_AnchorConstraintRotationRatio; }
    void SetAnchorConstraintRotationRatio(const float& ratio) { m_AnchorConstraintRotationRatio = ratio; }
    const bool& GetRotateAnchor() const { return m_RotateAnchor; }
    void SetRotateAnchor(const bool& on) { m_RotateAnchor = on; }
    const float& GetAnchorSpringCoeff() const { return m_AnchorSpringCoeff; }
    void SetAnchorSpringCoeff(const float& value) { m_AnchorSpringCoeff = value; }
    const float& GetAnchorForceCoeff() const { return m_AnchorForceCoeff; }
    void SetAnchorForceCoeff(const float& value) { m_AnchorForceCoeff = value; }
    const bool& GetCanPassThroughOpenDoor() const { return m_CanPassThroughOpenDoor; }
    void SetCanPassThroughOpenDoor(const bool& on) { m_CanPassThroughOpenDoor = on; }
    const bool& GetCanMakeCharactersFly() const { return m_CanMakeCharactersFly; }
    void SetCanMakeCharactersFly(const bool& on) { m_CanMakeCharactersFly = on; }
    const float& GetEjectedCharacterVelocityAttenuationCoeff() const { return m_EjectedAttenuation; }
    void SetEjectedCharacterVelocityAttenuationCoeff(const float& value) { m_EjectedAttenuation = value; }
    const float& GetEjectedCharacterVelocityInfluenceCoeff() const { return m_EjectedInfluence; }
    void SetEjectedCharacterVelocityInfluenceCoeff(const float& value) { m_EjectedInfluence = value; }
    const bool& GetHasAltCollision() const { return m_HasAltCollision; }
    void SetHasAltCollision(const bool& on) { m_HasAltCollision = on; }
    const bool& GetCanTrigger() const { return m_CanTrigger; }
    void SetCanTrigger(const bool& on) { m_CanTrigger = on; }
    const float& GetAutoScrollMaxVelocity() const { return m_AutoScrollMaxVelocity; }
    void SetAutoScrollMaxVelocity(const float& value) { m_AutoScrollMaxVelocity = value; }

protected:
    // A piece that only marks out a region of the level meets nothing by design, so its mask is not
    // reported.
    virtual bool MarksOutARegionOnly() const { return false; }
    // The level's gravity: the level properties piece's, else the game's.
    Math::Vec2 GetLevelGravity() const;
    // The physics interface the piece plays in (null before level start). Classes that build their objects
    // before RigidBody's level start set it first.
    IPhysicsWorld* GetPhysicsWorld() const { return m_PhysicsWorld; }
    void SetPhysicsWorld(IPhysicsWorld* world) { m_PhysicsWorld = world; }
    // The cursor that holds the piece (-1 none), for pieces that track their own grabs.
    void SetGrabCursor(int cursor) { m_GrabCursor = cursor; }

    Math::Mat4 m_Residual = Math::Mat4::Identity;
    ObjectList m_Objects;
    float m_AnchorAngle = 0.0f;
    float m_AvoidTime = 0.0f;
    System::EntityId m_AvoidEntity = 0;
    // Owned; set by static bodies only.
    World2D::IShape* m_StaticCollision = nullptr;
    VornObject* m_StaticObject = nullptr;

private:
    void DestroyStaticCollision();
    void FadeStep(float dt);
    void FeedTrail();
    void DrawDebugBoxes();
    // The anchor model at the grab point, posed by its animation; queued unless the pass is culled.
    void DrawAnchorModel(Entities::Camera& camera, unsigned flags);
    // Grab object position, velocity and mass for the drag passes.
    struct GrabState
    {
        Math::Vec2 Position;
        Math::Vec2 Velocity;
        float Mass;
    };
    GrabState GetGrabState();

    static std::uint16_t s_NextGroup;
    static int s_DisabledLayer;

    std::int32_t m_MiniLevelId = -2;
    bool m_GravityApplies = true;
    bool m_Disabled = false;
    bool m_ColResponseEnabled = true;
    bool m_StopForceField = true;
    bool m_IsStaticForRaycast = false;
    bool m_Fixed = false;
    bool m_InGame = false;
    float m_Density = 0.1f;
    float m_Depth = 1.0f;
    float m_Bounciness = 0.0f;
    float m_Friction = 200.0f;
    float m_LinearDrag = 1.0f;
    float m_AngularDrag = 1.0f;
    float m_DamageScale = 1.0f;
    IPhysicsWorld* m_PhysicsWorld = nullptr;
    IGame* m_Game = nullptr;
    std::int32_t m_CollisionMask = 0;
    bool m_HasAltCollision = false;
    bool m_Pressed = false;
    float m_PressTimer = 0.0f;
    bool m_IsUsedForMiniLevelTransition = false;
    float m_AnchorConstraintRotationRatio = 0.0f;
    bool m_Kills = false;
    bool m_UseKillForAchievements = false;
    bool m_IsAnchored = false;
    bool m_MoveWithAccelerometers = false;
    Math::Vec3 m_AnchorOffset;
    MeshHandle m_AnchorModel;
    System::TString m_AnchorAnimName;
    Anim::AnimLeafKeyFramedAnimation* m_AnchorAnimation = nullptr;
    Math::Vec2 m_GrabStart;
    Math::Vec2 m_DragVelocity;
    float m_AnchorSpringCoeff = 1.0f;
    float m_AnchorForceCoeff = 1.0f;
    bool m_RotateAnchor = false;
    bool m_Broken = false;
    bool m_CanPassThroughOpenDoor = true;
    bool m_CanMakeCharactersFly = true;
    float m_EjectedAttenuation = -1.0f;
    float m_EjectedInfluence = 0.0f;
    float m_Alpha = 1.0f;
    float m_FadeSpeed = 0.0f;
    std::uint32_t m_MagnetStamp = 0;
    float m_MaxForce = -1.0f;
    bool m_CanTrigger = false;
    float m_AutoScrollMaxVelocity = -1.0f;
    int m_GrabCursor = -1;
    // The entities manager's step in which the trail was last fed.
    unsigned m_TrailFedStep = ~0u;
};

} // namespace Vorn
