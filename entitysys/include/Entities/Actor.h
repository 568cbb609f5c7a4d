// The scene entity that shows a mesh: a model and an optional shadow model (mesh instances of the
// renderer), shadow and background switches, render flags and an additional drawing scale, tags on the
// model, entities attached to those tags, material overrides for scripts and an animation callback.
// Every game piece derives from it.
//
// Ownership: the actor owns its two mesh instances through their handles; assigning a handle clones the
// source's instance, so a copy of an actor draws its own instances and releases only those. Attached
// entities stay the entities manager's: the actor only records them and places them on its tags at the
// end of each of its camera updates (their InheritTransform is off while attached).
//
// Rule of use: the tag, bind-pose and material operations work on the model; without one they give
// identity matrices and change nothing.
#pragma once

#include "Entities/SceneEntity.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "New3D/MeshInstance.h"
#include "New3D/ShadowID.h"
#include "System/BitFieldGeneric.h"
#include "System/EntityId.h"
#include "System/FourCC.h"
#include "System/ManagedPointer.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Anim
{
class AnimationBuffer;
class Skeleton;
} // namespace Anim

namespace Entities
{

class Actor;

// One entity attached to a tag of an actor's model.
struct AttachedEntityData
{
    // The actor's tag the entity sits on; Actor::RootTag is the actor's own transform.
    System::FourCC m_Tag;
    // The entity's own model tag brought onto m_Tag; Actor::RootTag is its origin.
    System::FourCC m_AttachedTag;
    // Progress of the move onto the tag, 0 to 1.
    float m_Blend = 0.0f;
    // Progress per second; 0 once the move is complete.
    float m_BlendSpeed = 0.0f;
    // Progress already applied to the entity's transform.
    float m_AppliedBlend = 0.0f;
};

class Actor : public SceneEntity
{
    CF_DECLARE_CLASS(Actor, SceneEntity, 0x4621B441)
public:
    using ModelHandle = System::ManagedPointer<New3D::MeshInstance>;
    // Animates the model each update: (actor, bones of the current level's skeleton, dt in ms, user data).
    using AnimationCallback = void (*)(Actor* actor, const System::BitFieldGeneric<256>& bones, float dt,
                                       void* userData);

    // Bits of "Flags" the actor adds.
    enum ActorFlag : unsigned
    {
        // Level 0 of the model has a skeleton.
        FlagSkinned = 0x10,
        // The level of detail changed in the last camera pass.
        FlagLodChanged = 0x20
    };

    // "ROOT": an actor's own transform rather than a model tag; set when the library loads.
    static System::FourCC RootTag;

    static float GetGlobalLodBias() { return s_GlobalLodBias; }
    // Added to the camera distance when a level of detail is chosen.
    static void SetGlobalLodBias(float bias) { s_GlobalLodBias = bias; }

    // A new actor: empty handles, no attachments and no callback; the shadow model scale 1.06, a
    // background actor. A copy (Clone) has the source's callback, clones of its instances and no
    // attachments.
    // Frees the attachment records (the entities stay where they are), then releases the shadow model's
    // and the model's instances.
    ~Actor() override;

    // ---- model and shadow model

    ModelHandle& GetModel() { return m_Model; }
    const ModelHandle& GetModel() const { return m_Model; }
    ModelHandle& GetShadowModel() { return m_ShadowModel; }
    const ModelHandle& GetShadowModel() const { return m_ShadowModel; }
    // Takes a clone of the source's instance; with a model, level 0 gives the static box and the skinned
    // flag and the model goes to its bind pose. OnModelChanged runs in every case.
    void SetModel(const ModelHandle& model);
    // Loads the named mesh into the model's own handle ("Model" from text).
    void SetModel(const System::TString& name);
    void SetShadowModel(const ModelHandle& model) { m_ShadowModel = model; }
    // Puts the model into its bind pose at the world transform; needs a model.
    void SetBind();

    // ---- properties

    void SetShadowReceive(const bool& receive) { m_ShadowReceive = receive; }
    void SetShadowCast(const bool& cast) { m_ShadowCast = cast; }
    const bool& GetBackground() const { return m_Background; }
    // Stores the value, then OnBackgroundChanged.
    void SetBackground(const bool& background);
    // Applied before the world transform to a shadow model without a skeleton.
    const Math::Mat4& GetShadowOffset() const { return m_ShadowOffset; }
    void SetShadowOffset(const Math::Mat4& offset) { m_ShadowOffset = offset; }
    // Kept and saved only.
    const float& GetShadowModelScale() const { return m_ShadowModelScale; }
    void SetShadowModelScale(const float& scale) { m_ShadowModelScale = scale; }
    // Handed to the display list with every main submission.
    const int& GetRenderFlags() const { return m_RenderFlags; }
    void SetRenderFlags(const int& flags) { m_RenderFlags = flags; }
    const Math::Vec3& GetModelRenderAdditionalScale() const { return m_AdditionalScale; }
    void SetModelRenderAdditionalScale(const Math::Vec3& scale) { m_AdditionalScale = scale; }

    AnimationCallback GetAnimationCallback() const { return m_AnimationCallback; }
    void SetAnimationCallback(AnimationCallback callback) { m_AnimationCallback = callback; }
    void* GetAnimationCallbackUserData() const { return m_AnimationCallbackUserData; }
    void SetAnimationCallbackUserData(void* userData) { m_AnimationCallbackUserData = userData; }

    // ---- attachments

    // Makes the actor the entity's parent (queued), turns its InheritTransform off and records it on the
    // tag, the blend starting at 0. An entity still queued for registration is switched when first found.
    // A zero id does nothing.
    void AddAttachEntity(System::EntityId entity, System::FourCC tag, System::FourCC entityTag,
                         float blendSpeed);
    // Queues the entity's re-parenting to no parent and forgets it; its InheritTransform stays off.
    void RemoveAttachEntity(System::EntityId entity);
    bool IsEntityAttached(System::EntityId entity) const { return m_AttachedEntities.count(entity) != 0; }
    // Null when not attached.
    const AttachedEntityData* GetAttachEntityData(System::EntityId entity) const;
    AttachedEntityData* QueryAttachEntityData(System::EntityId entity);
    // The lowest id attached on the tag; 0 when none.
    System::EntityId GetAttachedEntity(System::FourCC tag) const;
    const System::TMap<System::EntityId, AttachedEntityData>& GetAttachedEntities() const
    {
        return m_AttachedEntities;
    }

    // ---- script functions

    // An empty entity tag means RootTag; an empty tag gives the FourCC 0. A null entity does nothing.
    void luahelper_AddAttachEntity(SceneEntity* entity, const char* tag, const char* entityTag,
                                   float blendSpeed);
    // material: a material id carried in a pointer; one the material manager does not resolve is refused
    // (WARNING). Only the first four characters of the name select the material.
    void luahelper_SetMaterialOverride(const char* materialName, void* material);
    void luahelper_RemoveMaterialOverride(const char* materialName);

    // ---- virtual operations, in slot order

    // Hands the pose to the instance, or with null to the model's (nothing without a model).
    virtual void SetAnimation(Anim::AnimationBuffer* buffer, New3D::MeshInstance* instance, bool);
    // The tag in model space, not animated.
    virtual const Math::Mat4& GetStaticTagMatrix(System::FourCC tag);
    // The tag through its bone chain at bind pose.
    virtual Math::Mat4 GetBindPoseTagMatrix(System::FourCC tag);
    // The tag's current matrix once the model was placed and prepared.
    virtual void EvaluateTagAfterPrepare(System::FourCC tag, Math::Mat4* out);
    virtual const bool& GetShadowReceive() const { return m_ShadowReceive; }
    virtual const bool& GetShadowCast() const { return m_ShadowCast; }
    virtual void OnBackgroundChanged() {}
    // Runs the animation callback when there is a model and a callback; dt in ms.
    virtual void UpdateAnim(float dt);
    virtual void OnModelChanged() {}
    // Advances every attachment's blend; dt in ms.
    virtual void UpdateAttachedEntities(float dt);
    // Places every attached entity; a record whose entity is gone is dropped.
    virtual void UpdateAttachedEntitiesMatrices(bool evaluate);
    // Places one attached entity; nothing while it is still queued.
    virtual void UpdateAttachedEntityMatrix(System::EntityId entity, AttachedEntityData* data, bool evaluate);

    // ---- overrides

    // The controllers, the animation, then the attachments' blends.
    void Update(float dt) override;
    // Restores the bind pose of a skinned model that no callback animates once it moved or changed level.
    void FeedTransform() override;
    // The actor's step of the camera walk: itself, then each child through the entities manager's
    // per-entity step, not its following siblings.
    void RecursCameraUpdate(Camera& camera, unsigned flags) override;
    // The main and shadow submissions, the debug drawings and the attachments' placement.
    void CameraUpdate(Camera& camera, unsigned flags) override;
    // Chooses the level of detail for the next frame.
    void EndCameraUpdate(Camera& camera, unsigned flags) override;
    void OnContainerChanged(bool inContainer) override { SceneEntity::OnContainerChanged(inContainer); }

protected:
    bool OwnCameraStep(Camera& camera, unsigned flags) override;

private:
    // Sets transform 0 of the model's instance: the skeleton's first bind-pose matrix (when there is a
    // skeleton) times the world transform.
    void PlaceInstance(New3D::MeshInstance& instance, const Anim::Skeleton* skeleton);
    void SubmitShadow(New3D::MeshInstance& model, float distance, New3D::ShadowID shadowId,
                      unsigned renderFlags);
    void DrawDebug(New3D::MeshInstance& model, unsigned flags);
    void DrawTags(const New3D::MeshInstance& model, const Math::Mat4& frame, int bone, unsigned flags);
    void DrawSkeleton(New3D::MeshInstance& model, const Anim::Skeleton& skeleton, unsigned flags);

    static float s_GlobalLodBias;

    ModelHandle m_Model;
    ModelHandle m_ShadowModel;
    System::TMap<System::EntityId, AttachedEntityData> m_AttachedEntities;
    // Attached while their registration was queued: InheritTransform goes off once they are found.
    System::TVector<System::EntityId> m_AwaitingRegistration;
    bool m_ShadowReceive = false;
    bool m_ShadowCast = false;
    bool m_Background = true;
    Math::Mat4 m_ShadowOffset;
    float m_ShadowModelScale = 1.06f;
    int m_RenderFlags = 0;
    Math::Vec3 m_AdditionalScale = Math::Vec3::One;
    AnimationCallback m_AnimationCallback = nullptr;
    void* m_AnimationCallbackUserData = nullptr;
};

} // namespace Entities
