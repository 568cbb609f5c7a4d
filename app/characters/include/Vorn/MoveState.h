// One state of an animated piece's move machine (an Entities::FSM whose owner is the piece): standing,
// walking, falling, flying, hanging, riding. Each state owns the animation sub-tree the piece plays while
// it is current (one blender with its leaves); on entering it announces itself to its piece with
// "OnMoveChanged", and the piece cross-fades its sequential blender from the state left to this one. The
// states keep no tuning of their own: they read the piece's properties each time, and the creature's only
// when the piece is a creature.
//
// Ownership: the machine owns its states; a state owns the nodes it made and deletes those no blender
// holds any more when it is destructed.
#pragma once

#include "Entities/IState.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Anim
{
class AnimBlender;
class AnimLeafKeyFramedAnimation;
class IAnimNode;
} // namespace Anim

namespace Vorn
{

class Animated;
class Character;

class MoveState : public Entities::IState
{
    CF_DECLARE_CLASS(MoveState, Entities::IState, 0x7A09D167)
public:
    // "OnMoveChanged": string "new:previous", void data the state entered; posted by the state to its
    // piece.
    static constexpr unsigned MsgMoveChanged = 0x360C49A2;
    // "OnGroundStateChanges": integer array {previous, new} ground state, vector the recorded velocity.
    static constexpr unsigned MsgGroundStateChanges = 0x370C49A2;
    // "OnDetach": let go of the holder.
    static constexpr unsigned MsgDetach = 0x4216848A;
    // The creature was saved for the current mini-level.
    static constexpr unsigned MsgSavedForMiniLevel = 0x3446793A;

    // Makes the blender (blend times 0.1 s). Subclasses call it first.
    void OnInitialized() override;
    // Deletes the nodes and the blender that no blender holds any more.
    void OnDestructed() override;
    // Announces the state to its piece. Subclasses call it first.
    void OnEnter(const System::TString& previous) override;
    void OnLeave(const System::TString& /*next*/) override {}

    // The root of the state's sub-tree; null before OnInitialized.
    Anim::AnimBlender* GetBlender() const { return m_Blender; }
    // Seconds.
    float GetBlendInTime() const { return m_BlendInTime; }
    float GetBlendOutTime() const { return m_BlendOutTime; }
    // The piece that owns the machine; null while the state is in no machine.
    Animated* GetAnimated() const;
    // The piece when it is a creature, else null.
    Character* GetCharacter() const;

protected:
    // A leaf of the piece's animation group, kept with the state's nodes; adding it to the blender is the
    // caller's step.
    Anim::AnimLeafKeyFramedAnimation* AddAnimationLeaf(const System::TString& name);
    void SetBlendInTime(float seconds) { m_BlendInTime = seconds; }
    void SetBlendOutTime(float seconds) { m_BlendOutTime = seconds; }
    // Switches the machine by name, remembering this state as the previous one.
    void ChangeTo(const System::TString& name);

private:
    Anim::AnimBlender* m_Blender = nullptr;
    System::TVector<Anim::IAnimNode*> m_Nodes;
    float m_BlendInTime = 0.0f;
    float m_BlendOutTime = 0.0f;
};

} // namespace Vorn
