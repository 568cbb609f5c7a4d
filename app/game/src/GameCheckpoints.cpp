/*
 * Keeps one checkpoint in a memory stream and brings the game back to it. The stream starts with
 * the mini-level id and the elapsed play time, followed by one record per piece that saves state:
 * entity id, class id, then whatever the piece writes. Records carry no length, so reading depends
 * on each piece consuming exactly what it wrote and on the piece list keeping its order. Saving
 * waits until the pieces of the current mini-level are ready, and is done once per mini-level.
 */
#include "Cam/CameraManager.h"
#include "Entities/EntitiesManager.h"
#include "Math/Color.h"
#include "System/AutoMemStream.h"
#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/Piece.h"

#include <cstdint>
#include <cstring>

namespace Vorn
{

namespace
{

// Mini-level id and elapsed play time.
constexpr std::uint64_t CheckpointHeadSize = 8;
// Entity id and class id.
constexpr std::uint64_t RecordHeadSize = 8;

// Words go out in the machine's own byte order; ReadWord does any swapping.
void WriteWord(System::IDataStream& stream, std::uint32_t word)
{
    stream.Write(&word, sizeof(word));
}

// The next 32 bits, reversed when the stream was written in the other byte order.
std::uint32_t ReadWord(System::IDataStream& stream)
{
    std::uint32_t word = 0;
    stream.Read(&word, sizeof(word));
    return stream.IsByteSwapped() ? __builtin_bswap32(word) : word;
}

// Copies the bits without converting the number, so BitsToFloat gives back exactly the same value.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsToFloat(std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

void Game::UpdateCheckpoint()
{
    const int id = GetCurrentMiniLevelId();
    // An id of -1 means there is no current mini-level to save for.
    if (id == -1 || id == m_CheckpointedMiniLevelId)
        return;
    // One unready piece of this mini-level postpones the save to a later call; pieces of other
    // mini-levels do not hold it up.
    for (Piece* piece : m_CheckpointPieces)
    {
        if (piece->GetMiniLevelId() == id && !piece->IsReadyForCheckpoint())
            return;
    }
    SaveCheckpoint();
    m_CheckpointedMiniLevelId = id;
}

void Game::SaveCheckpoint()
{
    Tprintf("Saving checkpoint...\n");
    if (!m_CheckpointStream)
    {
        Tprintf("WARNING> No checkpoint stream: the checkpoint is not kept\n");
        return;
    }
    System::AutoMemStream& stream = *m_CheckpointStream;
    // The previous checkpoint goes first, so the stream holds one at most.
    stream.Clear();
    WriteWord(stream, static_cast<std::uint32_t>(GetCurrentMiniLevelId()));
    WriteWord(stream, FloatBits(m_ElapsedPlayTime));
    for (Piece* piece : m_CheckpointPieces)
    {
        if (!piece->SavesCheckpointState())
            continue;
        WriteWord(stream, piece->GetId());
        WriteWord(stream, piece->GetClassId());
        piece->SaveCheckpointState(stream);
    }
    Tprintf("Checkpoint saved\n");
    Utilities::GizmoDrawer::Inst().DrawTextA(2.0f, Math::Vec2(0.4f, 0.4f), Math::Vec2(10.0f, 10.0f),
                                             Math::Color(1.0f, 1.0f, 1.0f, 1.0f), "Checkpoint saved");
}

void Game::RestoreCheckpoint(std::int32_t gameTime)
{
    Tprintf("Restoring checkpoint...\n");
    // Set before the stream is looked at, so the given time also holds when the level restarts
    // from its beginning.
    m_GameTime = gameTime;
    // Shorter than its head, a stream holds no checkpoint to go back to.
    if (!m_CheckpointStream || m_CheckpointStream->GetSize() < CheckpointHeadSize)
    {
        Tprintf("No checkpoint saved yet, restarting from the beginning of the level\n");
        m_ElapsedPlayTime = 0.0f;
        return;
    }
    System::IDataStream& stream = *m_CheckpointStream;
    stream.Seek(0, System::IDataStream::SeekStart);

    const auto id = static_cast<std::int32_t>(ReadWord(stream));
    ChangeMiniLevel(id);
    FrameMiniLevel(id);
    GameCameraMode* scroll = m_Context->PieceOwner ? m_Context->PieceOwner->GetGameCameraMode() : nullptr;
    if (scroll)
    {
        scroll->SetZoom(0.0f);
        if (m_Context->Cameras)
            m_Context->Cameras->SetMode(scroll, 0.0f, true, 1.0f, Cam::CameraManager::DoneDelegate());
    }
    // Marks the mini-level as done, so that UpdateCheckpoint does not save it again right after
    // the restore.
    m_CheckpointedMiniLevelId = id;
    m_ElapsedPlayTime = BitsToFloat(ReadWord(stream));

    // Each record's piece is looked for from the previous record's on: a record without its piece ends
    // the reading, as its state's length is the piece's own.
    std::size_t next = 0;
    while (stream.Tell() < stream.GetSize())
    {
        // With 5 bytes left, for instance, the two words of a record's head could not both be
        // read.
        if (stream.GetSize() - stream.Tell() < RecordHeadSize)
        {
            Tprintf("WARNING> Checkpoint record cut short, the rest of the checkpoint is not restored\n");
            break;
        }
        const System::EntityId entity = ReadWord(stream);
        // Still has to be read, to bring the stream to the start of the piece's state.
        ReadWord(stream); // the class id, not compared
        // Records were written in list order, so the search has no need to go back.
        std::size_t found = next;
        while (found < m_CheckpointPieces.size() && m_CheckpointPieces[found]->GetId() != entity)
            ++found;
        if (found == m_CheckpointPieces.size())
        {
            Tprintf(
                "WARNING> Checkpoint holds unknown entity %u, the rest of the checkpoint is not restored\n",
                entity);
            break;
        }
        m_CheckpointPieces[found]->LoadCheckpointState(stream);
        next = found;
    }
    Entities::EntitiesManager::Inst().Flush();
    Tprintf("Checkpoint restored\n");
}

} // namespace Vorn
