// A checkpoint piece for the game's tests and benchmark: a script piece that counts its fixed steps and
// writes the count as its checkpoint state, so a restore shows in the counter. Readiness, the mini-level
// and whether it writes at all are plain values the tests set; it keeps how often it saved and loaded,
// and the game messages it was sent, in order.
#pragma once

#include "Vorn/Piece.h"

#include <cstdint>
#include <vector>

namespace GameTest
{

class CheckpointCounterPiece : public Vorn::Piece
{
    CF_DECLARE_CLASS(CheckpointCounterPiece, Vorn::Piece, 0x7E57C002)
public:
    // Counts the step, then the piece's own update.
    void Update(float dt) override;
    int GetMiniLevelId() override { return MiniLevelId; }
    bool IsScriptPiece() override { return true; }
    bool SavesCheckpointState() override { return Saves; }
    bool IsReadyForCheckpoint() override { return Ready; }
    // The counter, 4 bytes in the machine's order.
    void SaveCheckpointState(System::IDataStream& stream) override;
    // Reads the 4 bytes back (swapped when the stream says so); a short read leaves the counter.
    void LoadCheckpointState(System::IDataStream& stream) override;

    // Every game message is kept in Messages by its type.
    void OnGameMessage(System::EntityId sender, const Msg::Message& message);

    // The messages the game posts to every piece.
    static constexpr unsigned LevelStartedMessage = 0x51E0B6D3;
    static constexpr unsigned StartMiniLevelMessage = 0x51E0B6D2;
    static constexpr unsigned NextMiniLevelMessage = 0xA2F6940A;
    static constexpr unsigned SuccessMessage = 0x550C49A2;
    static constexpr unsigned GameOverMessage = 0x366C49A2;

    std::uint32_t Counter = 0;
    int MiniLevelId = 0;
    bool Ready = true;
    bool Saves = true;
    int SaveCount = 0;
    int LoadCount = 0;
    std::vector<unsigned> Messages;
};

} // namespace GameTest
