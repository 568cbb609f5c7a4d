/*
 * Turns game messages, updates and checkpoint calls into counters and a list that a test can read.
 * The five message types share one handler, which keeps only the type, so Messages shows order but
 * not sender.
 */
#include "support/CheckpointCounterPiece.h"

#include "Msg/Message.h"
#include "System/IDataStream.h"

namespace GameTest
{

CF_IMPLEMENT_CLASS(CheckpointCounterPiece, "CheckpointCounterPiece", 1)

void CheckpointCounterPiece::Describe(CF::ClassBuilder<CheckpointCounterPiece>& c)
{
    using C = CheckpointCounterPiece;
    c.Response(LevelStartedMessage, &C::OnGameMessage, "OnLevelStarted");
    c.Response(StartMiniLevelMessage, &C::OnGameMessage, "OnStartMiniLevel");
    c.Response(NextMiniLevelMessage, &C::OnGameMessage, "OnNextMiniLevel");
    c.Response(SuccessMessage, &C::OnGameMessage, "OnSuccess");
    c.Response(GameOverMessage, &C::OnGameMessage, "OnGameOver");
}

void CheckpointCounterPiece::OnGameMessage(System::EntityId /*sender*/, const Msg::Message& message)
{
    Messages.push_back(message.GetType());
}

void CheckpointCounterPiece::Update(float dt)
{
    ++Counter;
    Vorn::Piece::Update(dt);
}

void CheckpointCounterPiece::SaveCheckpointState(System::IDataStream& stream)
{
    ++SaveCount;
    stream.Write(&Counter, sizeof(Counter));
}

void CheckpointCounterPiece::LoadCheckpointState(System::IDataStream& stream)
{
    // Counted before the read, so a load that comes up short still shows as a call.
    ++LoadCount;
    std::uint32_t value = 0;
    if (stream.Read(&value, sizeof(value)) != sizeof(value))
        return;
    // A count of 1 saved in the other byte order reads as 0x01000000 and swaps back to 1.
    Counter = stream.IsByteSwapped() ? __builtin_bswap32(value) : value;
}

} // namespace GameTest
