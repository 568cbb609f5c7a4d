// The gate at the start of a mini-level: a 15 x 12 creature zone in which the creatures gather. Once it
// holds every living creature it is full and the game may take the mini-level's automatic checkpoint;
// when the game starts its mini-level it opens, plays its opening animation and sound, and lets the
// creatures walk out by its exit side. Into the game's checkpoint stream it writes the template and place
// of each creature it holds, and from that record it makes them anew when a checkpoint is restored; they
// are taken in again when they touch the closed gate.
//
// The record: u32 count, then for each held creature a u16 name length and the template name (at most
// 1023 characters, empty for a creature that has gone) and, after a name, u32 16 and the position as
// four 32-bit words x, y, z, 0.
#pragma once

#include "System/TString.h"
#include "Vorn/VornZone.h"

#include <cstdint>

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}

namespace Vorn
{

class MiniLevelCheckPoint : public VornZone
{
    CF_DECLARE_CLASS(MiniLevelCheckPoint, VornZone, 0x0A25635B)
public:
    enum State : std::int32_t
    {
        Collecting = 0,
        Full = 1,
        Opened = 2,
    };

    static constexpr float Width = 15.0f;
    static constexpr float Height = 12.0f;
    // Longer template names are not recorded.
    static constexpr std::size_t MaxNameLength = 1023;
    // The bytes of a recorded position.
    static constexpr std::uint32_t PositionSize = 16;

    // Opens the gate when the message names its mini-level.
    void OnStartMiniLevel(System::EntityId sender, const Msg::Message& message);

    void OnInitialized() override;
    void OnDestructed() override;
    void OnGameStart(IPhysicsWorld* world) override;
    // dt in milliseconds.
    void Update(float dt) override;
    void OnCharacterEntered(Character& creature) override;
    void OnCharacterLeft(Character& creature) override;

    bool IsScriptPiece() override { return true; }
    bool SavesCheckpointState() override { return true; }
    bool IsReadyForCheckpoint() override { return m_State == Full; }
    void SaveCheckpointState(System::IDataStream& stream) override;
    // Makes the recorded creatures anew; stops with an error line at a record it cannot read.
    void LoadCheckpointState(System::IDataStream& stream) override;

    State GetState() const { return m_State; }
    Anim::AnimLeafKeyFramedAnimation* GetOpenAnimation() const { return m_OpenAnimation; }
    Anim::AnimLeafKeyFramedAnimation* GetIdleAnimation() const { return m_IdleAnimation; }

    const System::TString& GetOpenAnim() const { return m_OpenAnim; }
    void SetOpenAnim(const System::TString& name) { m_OpenAnim = name; }
    const System::TString& GetIdleAdditiveAnim() const { return m_IdleAdditiveAnim; }
    void SetIdleAdditiveAnim(const System::TString& name) { m_IdleAdditiveAnim = name; }

private:
    void KeepSize();

    System::TString m_OpenAnim;
    System::TString m_IdleAdditiveAnim;

    State m_State = Collecting;
    Anim::AnimLeafKeyFramedAnimation* m_OpenAnimation = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_IdleAnimation = nullptr;
};

} // namespace Vorn
