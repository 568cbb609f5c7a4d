// The exit of a teleport. A swallower of the same teleport colour posts it "OnTeleport" with a swallowed
// creature's id; the exit shows the creature again at its tag "TELE", detaches it from the swallower, lets
// it fall and throws it out with `ExitVelocity` turned with the exit, while both play their teleport
// animations. Pieces that may pass open doors pass through the exit; all others collide with it.
//
// The exit owns its two leaves and its two colour material lists.
#pragma once

#include "Math/Vec2.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "Vorn/Animated.h"
#include "Vorn/ColorMaterials.h"

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}

namespace Vorn
{

class TeleporterOut : public Animated
{
    CF_DECLARE_CLASS(TeleporterOut, Animated, 0x00101115)
public:
    static constexpr unsigned TeleportMessage = 0xC216848A;

    // ---- operations added here, after Animated's

    // Colours the model with the teleport colour.
    virtual void ApplyColor();

    void OnInitialized() override;
    void OnDestructed() override;
    void OnGameStart(IPhysicsWorld* world) override;
    bool AcceptsContactWith(RigidBody* other) override;

    // Ejects the creature whose entity id is the message's integer; a creature that has gone is ignored.
    void OnTeleport(System::EntityId sender, const Msg::Message& message);
    void OnSpecial(System::EntityId sender, const Msg::Message& message);

    int GetColorIndex() const { return m_ColorIndex; }
    Anim::AnimLeafKeyFramedAnimation* GetTeleportLeaf() const { return m_TeleportLeaf; }
    Anim::AnimLeafKeyFramedAnimation* GetIdleLeaf() const { return m_IdleLeaf; }
    // Where an ejected creature's origin goes before its model offset: the tag "TELE" in the world.
    Math::Mat4 GetExitMatrix() const;

    // ---- properties

    const System::TString& GetTeleportAnim() const { return m_TeleportAnim; }
    void SetTeleportAnim(const System::TString& name) { m_TeleportAnim = name; }
    const System::TString& GetUserAnim() const { return m_UserAnim; }
    void SetUserAnim(const System::TString& name) { m_UserAnim = name; }
    const System::TString& GetIdle() const { return m_Idle; }
    void SetIdle(const System::TString& name) { m_Idle = name; }
    const Math::Vec2& GetExitVelocity() const { return m_ExitVelocity; }
    void SetExitVelocity(const Math::Vec2& velocity) { m_ExitVelocity = velocity; }
    const System::TString& GetTeleportColor() const { return m_TeleportColor; }
    // Re-applies the colour at once.
    void SetTeleportColor(const System::TString& color);
    const System::TString& GetImageColor() const { return m_ImageColor; }
    void SetImageColor(const System::TString& name) { m_ImageColor = name; }
    const System::TString& GetHoverImageColor() const { return m_HoverImageColor; }
    void SetHoverImageColor(const System::TString& name) { m_HoverImageColor = name; }
    const System::TString& GetPushedImageColor() const { return m_PushedImageColor; }
    void SetPushedImageColor(const System::TString& name) { m_PushedImageColor = name; }
    const System::TString& GetDisabledImageColor() const { return m_DisabledImageColor; }
    void SetDisabledImageColor(const System::TString& name) { m_DisabledImageColor = name; }

private:
    System::TString m_TeleportAnim{"out"};
    System::TString m_UserAnim{"teleport"};
    System::TString m_Idle;
    Math::Vec2 m_ExitVelocity{0.0f, 0.0f};
    System::TString m_TeleportColor{"Red"};
    System::TString m_ImageColor;
    System::TString m_HoverImageColor;
    System::TString m_PushedImageColor;
    System::TString m_DisabledImageColor;

    int m_ColorIndex = -1;
    ColorMaterialList m_Materials;
    ColorMaterialList m_SecondMaterials;
    Anim::AnimLeafKeyFramedAnimation* m_TeleportLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_IdleLeaf = nullptr;
    // Whether the model has the tag "TELE"; without it creatures come out at the exit's origin.
    bool m_HasExitTag = false;
};

} // namespace Vorn
