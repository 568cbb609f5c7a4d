// The goal of a mini-level: a flag post with a 19 x 12 creature zone in front of it. Creatures that walk in
// are saved for the mini-level and lined up in a row (the first raises the flag); when the game ends the
// trigger's mini-level it opens and tells its exit gate, which it spawned at level start, to open too.
//
// A trigger turned to face the other way is shown 18 units along its first axis from where it is stored,
// arriving from the right: each creation shifts it once, and while it stays mirrored it is written moved
// back by those 18 units. One that the mirror repair of pieces turns is written as it stands, so the shift
// is made once and kept. (Its Serialize is its own for that.)
#pragma once

#include "Math/Mat4.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "Vorn/VornZone.h"

#include <cstdint>

namespace Vorn
{

class MiniLevelTrigger : public VornZone
{
    CF_DECLARE_CLASS(MiniLevelTrigger, VornZone, 0x0A5F20DC)
public:
    static constexpr float Width = 19.0f;
    static constexpr float Height = 12.0f;
    // How far a mirrored trigger is shown from its stored place, along its first axis.
    static constexpr float MirrorShift = 18.0f;
    // Units a second a creature walks to its place in the row.
    static constexpr float RowSpeed = 5.0f;
    static constexpr unsigned NextMiniLevelMessage = 0xA2F6940A;

    // The right arrow's effect: the left one's less its last four characters, with "_mirror.emt"; a name
    // shorter than four characters is taken whole.
    static System::TString MirroredArrowName(const System::TString& arrow);

    // Opens the trigger when the message names its mini-level, and its loaded gate with it.
    void OnNextMiniLevel(System::EntityId sender, const Msg::Message& message);

    void OnInitialized() override;
    void OnGameStart(IPhysicsWorld* world) override;
    // dt in milliseconds.
    void Update(float dt) override;
    void OnCharacterEntered(Character& creature) override;
    void OnCharacterLeft(Character& creature) override;

    // Where creature i of n stands in the row, measured along x from the trigger's position.
    float GetRowTarget(std::size_t index, std::size_t count) const;
    System::EntityId GetGateId() const { return m_GateId; }
    bool IsGateLoaded() const { return m_GateLoaded; }
    bool IsFlagRaised() const { return m_FlagRaised; }
    std::uint32_t GetLeftArrow() const { return m_LeftArrow; }
    std::uint32_t GetRightArrow() const { return m_RightArrow; }

    const System::TString& GetOutPieceTemplateName() const { return m_OutPieceTemplateName; }
    void SetOutPieceTemplateName(const System::TString& name) { m_OutPieceTemplateName = name; }
    const System::TString& GetVornSavedEffect() const { return m_VornSavedEffect; }
    void SetVornSavedEffect(const System::TString& effect) { m_VornSavedEffect = effect; }
    const System::TString& GetArrowEffect() const { return m_ArrowEffect; }
    void SetArrowEffect(const System::TString& effect) { m_ArrowEffect = effect; }
    const bool& GetArriveFromRight() const { return m_ArriveFromRight; }
    // Shows the matching arrow at once when the arrows are attached.
    void SetArriveFromRight(const bool& fromRight);

private:
    // The spawned gate's loaded callback; data is the trigger.
    static void OnGateLoaded(System::EntityId id, void* data);
    // Mirrored, and kept so by the mirror repair (any of the three edit flags set).
    bool StaysMirrored() const;
    void ShowArrows(bool fromRight);

    System::TString m_OutPieceTemplateName;
    System::TString m_VornSavedEffect;
    System::TString m_ArrowEffect;
    bool m_ArriveFromRight = false;

    System::EntityId m_GateId = 0;
    bool m_GateLoaded = false;
    std::uint32_t m_LeftArrow = 0;
    std::uint32_t m_RightArrow = 0;
    bool m_FlagRaised = false;
};

} // namespace Vorn
