// A creature zone: an animated piece whose body is a MaxDistance x MaxHeight box that takes in the
// creatures to be saved and keeps them. A closed zone lets such creatures pass through its outline, holds
// each one it touches, and puts back inside any held creature that strays beyond its edges. Once a
// subclass opens it, creatures not held bump into it and held ones may leave through its exit side (the
// right, or the left with OffsetZoneToLeft) and are let go when wholly outside. A zone never closes again.
//
// The zone's frame is the piece's world transform, its first axis negated with OffsetZoneToLeft; in it the
// zone covers x from 0 to MaxDistance and y from 0 to MaxHeight. Held creatures are kept by entity id and
// looked up at each use; one that has gone is dropped.
#pragma once

#include "Math/Box.h"
#include "Math/Mat4.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/Animated.h"

namespace Msg
{
class Message;
}

namespace Vorn
{

class Character;

class VornZone : public Animated
{
    CF_DECLARE_CLASS(VornZone, Animated, 0xA8B35FE0)
public:
    using HeldList = System::TVector<System::EntityId>;

    // The bottom limit below the zone's lower edge, whatever the creature's size.
    static constexpr float BottomLimit = -1.0f;
    // Room kept between a creature's half size and an edge.
    static constexpr float EdgeMargin = 0.1f;
    // How far past the margin a pushed creature is put, along the push.
    static constexpr float PushInset = 0.2f;

    // The piece the id names when it is a creature, else null.
    static Character* FindCharacter(System::EntityId id);

    // ---- operations added here, in slot order

    // A creature to be saved that touches the closed zone is held.
    virtual void HandleTouch(System::EntityId sender, const Msg::Message& message);
    // After the creature was added to the held list, or released from it.
    virtual void OnCharacterEntered(Character& /*creature*/) {}
    virtual void OnCharacterLeft(Character& /*creature*/) {}

    // ---- overrides

    // The body is one box; its contacts push only as AcceptsContactWith decides.
    void OnGameStart(IPhysicsWorld* world) override;
    // A second call only clears the object's shape.
    World2D::IShape* CreateShapes(VornObject* object) override;
    // Learns the mini-level from the corners of the zone's rectangle.
    void OnLevelLoaded() override;
    int GetMiniLevelId() override { return m_MiniLevelId; }
    bool AcceptsContactWith(RigidBody* other) override;
    // Keeps the held creatures inside and releases those that left by the exit side. dt in milliseconds.
    void Update(float dt) override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;

    const HeldList& GetHeld() const { return m_Held; }
    bool IsOpen() const { return m_Open; }
    // The zone's frame (see above).
    Math::Mat4 GetZoneFrame() const;

    // ---- properties

    const float& GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(const float& distance) { m_MaxDistance = distance; }
    const float& GetMaxHeight() const { return m_MaxHeight; }
    void SetMaxHeight(const float& height) { m_MaxHeight = height; }
    const bool& GetOffsetZoneToLeft() const { return m_OffsetZoneToLeft; }
    void SetOffsetZoneToLeft(const bool& left) { m_OffsetZoneToLeft = left; }
    const System::TString& GetRightTag() const { return m_RightTag; }
    void SetRightTag(const System::TString& tag) { m_RightTag = tag; }

protected:
    // Subclasses open the zone; it stays open.
    void Open() { m_Open = true; }

private:
    // A box of the zone's size centred on the frame's origin, along its axes, halfDepth deep along z.
    Math::Box MakeZoneBox(const Math::Mat4& frame, float halfDepth) const;
    // Puts a held creature that strays beyond an edge back inside; true when it has left by the exit side
    // and is to be released instead.
    bool IsReleased(Character& creature, const Math::Mat4& frame, const Math::Mat4& inverse);

    float m_MaxDistance = 10.0f;
    float m_MaxHeight = 10.0f;
    bool m_OffsetZoneToLeft = false;
    System::TString m_RightTag;

    HeldList m_Held;
    bool m_Open = false;
    int m_MiniLevelId = -1;
};

} // namespace Vorn
