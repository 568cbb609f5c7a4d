// An animated mouth that takes in the creatures that touch it: each is parented to the swallower, drawn
// into its mouth (tag "ATTA") over a short time, swallowed by the swallow animation, hidden, and then sent
// to a teleporter exit of the same teleport colour or killed. One creature is swallowed at a time; with
// `QueuesTargets` the others wait in the mouth. Its animations drive it: their markers come back as
// "OnSpecial" labels, and the handler advances the swallow.
//
// Creatures are held by entity id and looked up at each use; one that has gone is dropped. The swallower
// owns its six leaves and its two colour material lists.
#pragma once

#include "CF/ArrayProperty.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/Animated.h"
#include "Vorn/ColorMaterials.h"
#include "Vorn/Enumerations.h"

#include <cstdint>

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}

namespace Vorn
{

class Character;
struct PointOfInterest;

class Swallower : public Animated
{
    CF_DECLARE_CLASS(Swallower, Animated, 0x02012345)
public:
    enum SwallowState : std::int32_t
    {
        Idle = 0,
        Starting = 1,
        Swallowing = 2,
        Ending = 3,
    };

    // A creature waiting in the mouth: its local transform when taken in, the rest of its draw (ms), its id.
    struct WaitingEntity
    {
        Math::Mat4 Transform = Math::Mat4::Identity;
        float Time = 0.0f;
        System::EntityId Id = 0;
    };

    // ---- operations added here, after Animated's

    // Colours the model with the teleport colour, when the swallower teleports.
    virtual void ApplyColor();
    // True when the swallower will not take the piece.
    virtual bool RefusesPiece(RigidBody* piece);

    void OnInitialized() override;
    void OnDestructed() override;
    // dt in milliseconds.
    void Update(float dt) override;
    void OnGameStart(IPhysicsWorld* world) override;
    bool CanBeTouchedBy(Piece* piece) override;
    void OnTouchedBy(Piece* piece, const Msg::Message& touch) override;
    bool AcceptsContactWith(RigidBody* other) override;
    bool NeedsBoneHook() override { return true; }
    // Draws the waiting creatures and the target into the mouth; dt in milliseconds.
    void ProcessBones(Anim::AnimationBuffer* pose, const JointMask& mask, float dt) override;

    // The animation markers' labels.
    void OnSpecial(System::EntityId sender, const Msg::Message& message);

    SwallowState GetSwallowState() const { return m_State; }
    System::EntityId GetTarget() const { return m_Target; }
    bool IsDrawing() const { return m_Draw; }
    bool IsRightSide() const { return m_Right; }
    float GetCloseTimer() const { return m_CloseTimer; }
    int GetColorIndex() const { return m_ColorIndex; }
    const System::TVector<WaitingEntity>& GetQueue() const { return m_Queue; }
    bool IsQueued(System::EntityId id) const;
    // The mirrored swallower: its world matrix's third row points away from the viewer.
    bool IsFlipped() const;
    Anim::AnimLeafKeyFramedAnimation* GetSwallowLeaf() const { return m_SwallowLeaf; }
    Anim::AnimLeafKeyFramedAnimation* GetSwallowRightLeaf() const { return m_SwallowRightLeaf; }
    Anim::AnimLeafKeyFramedAnimation* GetStartLeaf() const { return m_StartLeaf; }
    Anim::AnimLeafKeyFramedAnimation* GetEndLeaf() const { return m_EndLeaf; }
    Anim::AnimLeafKeyFramedAnimation* GetIdleLeaf() const { return m_IdleLeaf; }
    Anim::AnimLeafKeyFramedAnimation* GetFlippedIdleLeaf() const { return m_FlippedIdleLeaf; }
    const PointOfInterest* GetPointOfInterest() const { return m_Poi; }
    // The mouth in the swallower's own space for the pose (null: the bind pose), turned when flipped.
    Math::Mat4 GetMouthMatrix(const Anim::AnimationBuffer* pose) const;

    // ---- properties

    const float& GetUserTransLerpTime() const { return m_UserTransLerpTime; }
    void SetUserTransLerpTime(const float& ms) { m_UserTransLerpTime = ms; }
    const float& GetWaitForSwallowTime() const { return m_WaitForSwallowTime; }
    void SetWaitForSwallowTime(const float& ms) { m_WaitForSwallowTime = ms; }
    const float& GetSpeedScale() const { return m_SpeedScale; }
    void SetSpeedScale(const float& scale) { m_SpeedScale = scale; }
    const System::TString& GetUserAnim() const { return m_UserAnim; }
    void SetUserAnim(const System::TString& name) { m_UserAnim = name; }
    const System::TString& GetUserWaitAnim() const { return m_UserWaitAnim; }
    void SetUserWaitAnim(const System::TString& name) { m_UserWaitAnim = name; }
    const System::TString& GetIdleAnim() const { return m_IdleAnim; }
    void SetIdleAnim(const System::TString& name) { m_IdleAnim = name; }
    const System::TString& GetFlippedIdleAnim() const { return m_FlippedIdleAnim; }
    void SetFlippedIdleAnim(const System::TString& name) { m_FlippedIdleAnim = name; }
    const System::TString& GetIdleEffect() const { return m_IdleEffect; }
    void SetIdleEffect(const System::TString& name) { m_IdleEffect = name; }
    const System::TString& GetSwallowStartAnim() const { return m_SwallowStartAnim; }
    void SetSwallowStartAnim(const System::TString& name) { m_SwallowStartAnim = name; }
    const System::TString& GetSwallowAnim() const { return m_SwallowAnim; }
    void SetSwallowAnim(const System::TString& name) { m_SwallowAnim = name; }
    const System::TString& GetSwallowAnimRight() const { return m_SwallowAnimRight; }
    void SetSwallowAnimRight(const System::TString& name) { m_SwallowAnimRight = name; }
    const System::TString& GetSwallowEndAnim() const { return m_SwallowEndAnim; }
    void SetSwallowEndAnim(const System::TString& name) { m_SwallowEndAnim = name; }
    const System::TString& GetSwallowEffect() const { return m_SwallowEffect; }
    void SetSwallowEffect(const System::TString& name) { m_SwallowEffect = name; }
    const CF::ArrayOfStrings& GetSwallowEffects() const { return m_SwallowEffects; }
    void SetSwallowEffects(const CF::ArrayOfStrings& effects) { m_SwallowEffects = effects; }
    const System::TString& GetTeleportColor() const { return m_TeleportColor; }
    // Re-applies the colour at once.
    void SetTeleportColor(const System::TString& color);
    const bool& GetQueuesTargets() const { return m_QueuesTargets; }
    void SetQueuesTargets(const bool& on) { m_QueuesTargets = on; }
    const bool& GetTeleports() const { return m_Teleports; }
    void SetTeleports(const bool& on) { m_Teleports = on; }
    const bool& GetPhysical() const { return m_Physical; }
    void SetPhysical(const bool& on) { m_Physical = on; }
    const CharacterLayer& GetLayer() const { return m_Layer; }
    void SetLayer(const CharacterLayer& layer) { m_Layer = layer; }
    const System::TString& GetImageColor() const { return m_ImageColor; }
    void SetImageColor(const System::TString& name) { m_ImageColor = name; }
    const System::TString& GetHoverImageColor() const { return m_HoverImageColor; }
    void SetHoverImageColor(const System::TString& name) { m_HoverImageColor = name; }
    const System::TString& GetPushedImageColor() const { return m_PushedImageColor; }
    void SetPushedImageColor(const System::TString& name) { m_PushedImageColor = name; }
    const System::TString& GetDisabledImageColor() const { return m_DisabledImageColor; }
    void SetDisabledImageColor(const System::TString& name) { m_DisabledImageColor = name; }
    const std::int32_t& GetPoiSwallowPriority() const { return m_PoiSwallowPriority; }
    void SetPoiSwallowPriority(const std::int32_t& priority) { m_PoiSwallowPriority = priority; }
    const Math::Vec3& GetPoiSwallowPositionOffset() const { return m_PoiSwallowPositionOffset; }
    void SetPoiSwallowPositionOffset(const Math::Vec3& offset) { m_PoiSwallowPositionOffset = offset; }
    const Math::Vec3& GetPoiSwallowLookatOffset() const { return m_PoiSwallowLookatOffset; }
    void SetPoiSwallowLookatOffset(const Math::Vec3& offset) { m_PoiSwallowLookatOffset = offset; }
    const float& GetPoiSwallowZoomFactor() const { return m_PoiSwallowZoomFactor; }
    void SetPoiSwallowZoomFactor(const float& zoom) { m_PoiSwallowZoomFactor = zoom; }

private:
    void SetState(SwallowState state);
    void TakeTarget(Character& creature, bool draw);
    void StartSwallowing(bool right);
    void Open();
    void Close();
    // Hands the swallowed target on to an exit, or kills it.
    void PassOn(Character& creature);
    // The current target, or null; a target that has gone is cleared.
    Character* FindTarget();
    // The draw time after the speed scale, ms.
    float DrawTime() const;
    void ShowIdleEffect(bool shown);

    float m_UserTransLerpTime = 200.0f;
    float m_WaitForSwallowTime = 0.0f;
    float m_SpeedScale = 1.0f;
    System::TString m_UserAnim{"eaten"};
    System::TString m_UserWaitAnim{"tobeeaten"};
    System::TString m_IdleAnim;
    System::TString m_FlippedIdleAnim;
    System::TString m_IdleEffect;
    System::TString m_SwallowStartAnim;
    System::TString m_SwallowAnim;
    System::TString m_SwallowAnimRight;
    System::TString m_SwallowEndAnim;
    System::TString m_SwallowEffect;
    CF::ArrayOfStrings m_SwallowEffects;
    System::TString m_TeleportColor{"Red"};
    bool m_QueuesTargets = true;
    bool m_Teleports = false;
    bool m_Physical = true;
    CharacterLayer m_Layer = CL_Good;
    System::TString m_ImageColor;
    System::TString m_HoverImageColor;
    System::TString m_PushedImageColor;
    System::TString m_DisabledImageColor;
    std::int32_t m_PoiSwallowPriority = 3;
    Math::Vec3 m_PoiSwallowPositionOffset{-20.0f, 10.0f, 30.0f};
    Math::Vec3 m_PoiSwallowLookatOffset{0.0f, 0.0f, 0.0f};
    float m_PoiSwallowZoomFactor = 2.0f;

    Anim::AnimLeafKeyFramedAnimation* m_StartLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_SwallowLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_SwallowRightLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_EndLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_IdleLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_FlippedIdleLeaf = nullptr;
    bool m_Right = false;
    SwallowState m_State = Idle;
    bool m_Draw = false;
    System::EntityId m_Target = 0;
    Math::Mat4 m_TargetTransform = Math::Mat4::Identity;
    float m_DrawTimer = 0.0f;
    float m_CloseTimer = 0.0f;
    int m_ColorIndex = -1;
    ColorMaterialList m_Materials;
    ColorMaterialList m_SecondMaterials;
    std::uint32_t m_IdleEffectId = 0;
    System::TVector<WaitingEntity> m_Queue;
    PointOfInterest* m_Poi = nullptr;
    // Whether the model has the mouth tag; without it the mouth is the swallower's origin.
    bool m_HasMouthTag = false;
};

} // namespace Vorn
