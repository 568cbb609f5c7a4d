// A static body whose mesh loops one key-framed animation: scenery that moves in place while its collision
// stays the static outline. The root joint is never animated. Copies of a piece start at different points
// of the loop, drawn from the non-deterministic generator.
#pragma once

#include "System/BitFieldGeneric.h"
#include "System/TString.h"
#include "Vorn/StaticBody.h"

#include <memory>

namespace Anim
{
class AnimGroup;
class AnimLeafKeyFramedAnimation;
} // namespace Anim

namespace Vorn
{

class StaticAnimated : public StaticBody
{
    CF_DECLARE_CLASS(StaticAnimated, StaticBody, 0x51AC1EB6)
public:
    ~StaticAnimated() override;

    // The actor's animation callback: Animate with the bones and dt (ms).
    static void AnimationCallback(Entities::Actor* actor, const System::BitFieldGeneric<256>& bones, float dt,
                                  void* userData);
    // Advances the loop and poses the mesh with it; without an animation, the bind pose.
    void Animate(const System::BitFieldGeneric<256>& bones, float dt);

    void OnInitialized() override;
    void OnDestructed() override;

    // The group's name, empty without a group.
    const System::TString& GetAnimGroup() const;
    // Looks the group up (without making one); an unknown name leaves no group.
    void SetAnimGroup(const System::TString& name);
    const System::TString& GetDefaultAnimName() const { return m_DefaultAnimName; }
    void SetDefaultAnimName(const System::TString& name);
    // The playing loop, null without DefaultAnimName.
    const Anim::AnimLeafKeyFramedAnimation* GetAnimation() const { return m_Animation.get(); }

private:
    // The property's default: no group.
    void ClearAnimGroup(const System::TString& name);

    Anim::AnimGroup* m_AnimGroup = nullptr;
    System::TString m_DefaultAnimName;
    std::unique_ptr<Anim::AnimLeafKeyFramedAnimation> m_Animation;
};

} // namespace Vorn
