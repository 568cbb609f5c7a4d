// The movable physical piece: a crate, a ball, a plank. It owns one physics object, a circle or a
// rectangle taken from its properties or, with Size left at zero, from the "BODY" volumes of the collision
// model next to its mesh. At level start it records a spawn point the game can put it back to (Respawn);
// while it is in view its contacts shake the camera by how hard they hit. It may also make a piece from a
// template beside itself at level start, which it removes with itself.
#pragma once

#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/Enumerations.h"
#include "Vorn/RigidBody.h"

#include <cstdint>

namespace Flatland
{
class ContactList;
}

namespace Vorn
{

class CollisionBox;
class CollisionSphere;
struct CollisionModel;

class DynamicBody : public RigidBody
{
    CF_DECLARE_CLASS(DynamicBody, RigidBody, 0x00771233)
public:
    // One sound and shake for a cluster of contacts: where, which way and how hard.
    struct ContactGroup
    {
        Math::Vec2 Position;
        Math::Vec2 Normal;
        float Volume;

        // Takes the contact in when it lies within 4 units and its normal close to this one's.
        bool TryMerge(const Math::Vec2& position, const Math::Vec2& normal, float volume);
        // At the position, looking along the normal with y up, scaled by the volume: where the puff plays.
        Math::Mat4 GetTransform() const;
    };
    using ContactGroupList = System::TVector<ContactGroup>;

    // Contacts below this impact make no sound; from 16 times it on the volume is the largest.
    static constexpr float MinImpact = 500.0f;
    static constexpr float MaxVolume = 2.0f;

    ~DynamicBody() override;

    // ---- operations added here, in slot order

    // Whether the piece counts as alive when added to play; a shared false here.
    virtual bool& GetScores();
    // Back to the spawn point, fading in; the game calls it for bodies that respawn after fading out.
    virtual void Respawn();
    // Contacts of one collided pair whose first object is this piece's.
    virtual void ProcessContacts(Flatland::ContactList& contacts, bool responded, std::int32_t side);
    // Derived pieces read further parts of the model.
    virtual void OnCollisionModelLoaded(CollisionModel& /*model*/) {}

    // The contact callback of every object of a dynamic body.
    static void ContactCallback(Flatland::ContactList* contacts, bool responded, std::int32_t side);
    // The shared scratch list of contact processing.
    static const ContactGroupList& GetContactGroups() { return s_ContactGroups; }

    // While set, this piece's objects do not collide with the other piece's (milliseconds).
    void SetAvoidCollision(System::EntityId other, float duration);
    void LoadDynamicCollisionModel(const System::TString& path);
    void SetShapeFromSphere(const CollisionSphere& sphere);
    void SetShapeFromBox(const CollisionBox& box);

    const Math::Vec2& GetSpawnPosition() const { return m_SpawnPosition; }
    float GetSpawnAngle() const { return m_SpawnAngle; }
    Piece* GetAdditionalCollisionPiece() const { return m_AdditionalCollisionPiece; }

    // ---- overrides

    void OnInitialized() override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    int GetRenderingLayer() const override;
    void OnGameStart(IPhysicsWorld* world) override;
    bool GetAddRandomPosition() override { return m_AddRandomPosition; }
    bool CanBeLaunched() override { return m_ShapeType == ST_Circle; }
    bool CanBeBounced() override { return m_ShapeType == ST_Circle; }
    // A circle's Size holds its diameter twice.
    float GetRadius() override { return (m_Size.x + m_Size.y) / 4.0f; }

    // ---- properties

    const ShapeType& GetShapeType() const { return m_ShapeType; }
    void SetShapeType(const ShapeType& type) { m_ShapeType = type; }
    const Math::Vec2& GetSize() const { return m_Size; }
    void SetSize(const Math::Vec2& size) { m_Size = size; }
    const bool& GetAddRandomPositionProperty() const { return m_AddRandomPosition; }
    void SetAddRandomPosition(const bool& on) { m_AddRandomPosition = on; }
    const bool& GetKillable() const { return m_Killable; }
    void SetKillable(const bool& on) { m_Killable = on; }
    const bool& GetDefaultRespawnAfterDestruction() const { return m_DefaultRespawnAfterDestruction; }
    void SetDefaultRespawnAfterDestruction(const bool& on) { m_DefaultRespawnAfterDestruction = on; }
    const bool& GetRespawnAfterDestruction() const { return m_RespawnAfterDestruction; }
    void SetRespawnAfterDestruction(const bool& on) { m_RespawnAfterDestruction = on; }
    const bool& GetUseRespawnForAchievements() const { return m_UseRespawnForAchievements; }
    void SetUseRespawnForAchievements(const bool& on) { m_UseRespawnForAchievements = on; }
    const Math::Vec2& GetGravityCenterOffset() const { return m_GravityCenterOffset; }
    void SetGravityCenterOffset(const Math::Vec2& offset) { m_GravityCenterOffset = offset; }
    const System::TString& GetAdditionalCollisionName() const { return m_AdditionalCollisionName; }
    void SetAdditionalCollisionName(const System::TString& name) { m_AdditionalCollisionName = name; }
    const bool& GetPlayRespawnSound() const { return m_PlayRespawnSound; }
    void SetPlayRespawnSound(const bool& on) { m_PlayRespawnSound = on; }

private:
    void BuildStaticBox();
    void CreateAdditionalCollisionPiece();
    void CountRespawnForAchievement();
    // The sound instance of the cue "contact_" + the level's background, else of "contact"; 0 for none.
    System::EntityId FindContactSound() const;
    // A new physics object for the shape at the origin, turned by the angle; null for an unknown shape.
    VornObject* CreateObject(const Math::Vec2& origin, float angle);

    static ContactGroupList s_ContactGroups;

    Math::Vec2 m_Size;
    ShapeType m_ShapeType = ST_Circle;
    bool m_AddRandomPosition = true;
    bool m_Killable = true;
    bool m_DefaultRespawnAfterDestruction = false;
    bool m_RespawnAfterDestruction = false;
    bool m_UseRespawnForAchievements = false;
    System::TString m_AdditionalCollisionName;
    Piece* m_AdditionalCollisionPiece = nullptr;
    Math::Vec2 m_SpawnPosition;
    float m_SpawnAngle = 0.0f;
    Math::Vec2 m_GravityCenterOffset;
    bool m_PlayRespawnSound = true;
};

} // namespace Vorn
