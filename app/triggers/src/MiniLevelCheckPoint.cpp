/*
 * Runs a gate zone that gathers creatures, counts itself full once it holds as many as the game
 * has alive, and opens for good when a start message names its mini-level. The base zone does the
 * holding and calls back on each entry and exit. Being full only changes the state, as the message
 * alone opens the gate. For checkpoints, the held creatures are written as template names with
 * positions, and loading spawns new pieces from them.
 */
#include "Vorn/MiniLevelCheckPoint.h"

#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "Msg/Message.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "Vorn/Character.h"
#include "Vorn/IGame.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/StreamStrings.h"

#include <cstring>

namespace Vorn
{

CF_IMPLEMENT_CLASS(MiniLevelCheckPoint, "MiniLevelCheckPoint", 1)

namespace
{

constexpr unsigned CheckPointStartMessage = 0x51E0B6D2;

bool WriteCheckPointWord(System::IDataStream& stream, std::uint32_t word)
{
    // Words take the stream's byte order, so a size of 16 (0x00000010) goes out as 0x10000000 on a
    // swapped stream. The reader applies the same swap.
    if (stream.IsByteSwapped())
        word = __builtin_bswap32(word);
    return stream.Write(&word, sizeof(word)) == sizeof(word);
}

// False when the stream holds fewer than four bytes more.
bool ReadCheckPointWord(System::IDataStream& stream, std::uint32_t& word)
{
    if (stream.GetSize() - stream.Tell() < sizeof(word))
        return false;
    stream.Read(&word, sizeof(word));
    if (stream.IsByteSwapped())
        word = __builtin_bswap32(word);
    return true;
}

// Copies the bits, since a numeric cast would lose the fraction: 1.0f becomes 0x3F800000.
// CheckPointBitsFloat reverses it exactly.
std::uint32_t CheckPointFloatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float CheckPointBitsFloat(std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

void MiniLevelCheckPoint::Describe(CF::ClassBuilder<MiniLevelCheckPoint>& c)
{
    using C = MiniLevelCheckPoint;
    c.Property<CF::PRT_String>("OpenAnim", &C::GetOpenAnim, &C::SetOpenAnim);
    c.Property<CF::PRT_String>("IdleAdditiveAnim", &C::GetIdleAdditiveAnim, &C::SetIdleAdditiveAnim);
    c.Response(CheckPointStartMessage, &C::OnStartMiniLevel, "OnStartMiniLevel");
    RegisterEvents(*m_EventTable);
}

// The gate has a fixed size, so this overwrites whatever the two inherited size properties were
// set to.
void MiniLevelCheckPoint::KeepSize()
{
    SetMaxDistance(Width);
    SetMaxHeight(Height);
}

void MiniLevelCheckPoint::OnInitialized()
{
    VornZone::OnInitialized();
    KeepSize();
    m_State = Collecting;
    // The animation names are read once here, so a later change to either property does not reach
    // the leaves already made.
    m_OpenAnimation = new Anim::AnimLeafKeyFramedAnimation(GetAnimGroupPtr(), m_OpenAnim, false);
    m_IdleAnimation = new Anim::AnimLeafKeyFramedAnimation(GetAnimGroupPtr(), m_IdleAdditiveAnim, false);
}

void MiniLevelCheckPoint::OnDestructed()
{
    DeleteLeafUnlessHeld(m_OpenAnimation);
    DeleteLeafUnlessHeld(m_IdleAnimation);
    VornZone::OnDestructed();
}

void MiniLevelCheckPoint::OnGameStart(IPhysicsWorld* world)
{
    VornZone::OnGameStart(world);
    PlayOnMainBlender(m_IdleAnimation, 0.0f);
}

void MiniLevelCheckPoint::Update(float dt)
{
    // Outside play the properties can still be changed, so the size is restored before the base
    // update uses it.
    if (!IsInGame())
        KeepSize();
    VornZone::Update(dt);
}

void MiniLevelCheckPoint::OnCharacterEntered(Character& creature)
{
    // The base has already added the creature to the held list, so the count below includes it:
    // with three alive, the third entry gives 3 == 3.
    creature.EnterZone();
    // Only an entry can fill the gate: a creature dying outside leaves it collecting.
    if (static_cast<int>(GetHeld().size()) == GetGame()->GetNumAlive())
    {
        Tprintf("MiniLevelCheckPoint is full\n");
        m_State = Full;
    }
}

void MiniLevelCheckPoint::OnCharacterLeft(Character& creature)
{
    creature.LeaveZone();
}

void MiniLevelCheckPoint::OnStartMiniLevel(System::EntityId /*sender*/, const Msg::Message& message)
{
    // The message carries a mini-level id, and a gate of another mini-level ignores it. The gate
    // opens whether or not it was full.
    if (message.GetIntData() != GetMiniLevelId())
        return;
    Tprintf("MiniLevelCheckPoint disabled\n");
    m_State = Opened;
    Open();
    PlaySound(System::TString("opens"), SG_Last);
    PlayAnimation(m_OpenAnimation, 1.0f, 1.0f);
}

void MiniLevelCheckPoint::SaveCheckpointState(System::IDataStream& stream)
{
    const HeldList& held = GetHeld();
    // The count covers every held id, including those written below with an empty name, so the
    // reader must step through those too.
    WriteCheckPointWord(stream, static_cast<std::uint32_t>(held.size()));
    for (System::EntityId id : held)
    {
        // A creature that has gone gives null and so an empty name; the skip below then keeps the
        // pointer from being used.
        const Character* creature = FindCharacter(id);
        System::TString name = creature ? creature->GetTemplate() : System::TString();
        if (name.size() > MaxNameLength)
        {
            Tprintf("ERROR> MiniLevelCheckPoint: the template name of creature %u is longer than %u "
                    "characters, it is not recorded\n",
                    static_cast<unsigned>(id), static_cast<unsigned>(MaxNameLength));
            // The loader gives up on an overlong name, so an empty one is written to keep the rest
            // of the record readable.
            name.clear();
        }
        WriteString(stream, name);
        if (name.empty())
            continue;
        // The block's size is written once the block is, as the record's readers expect.
        const std::uint64_t sizeAt = stream.Tell();
        // Holds the place of the size. With this word at 40, the block starts at 44 and ends at
        // 60, and 16 is written back at 40.
        WriteCheckPointWord(stream, 0);
        const std::uint64_t blockAt = stream.Tell();
        const Math::Vec3 position = creature->GetWorldPosition();
        for (float value : {position.x, position.y, position.z})
            WriteCheckPointWord(stream, CheckPointFloatBits(value));
        // Fills the block to four words; the loader takes the position from the first three.
        WriteCheckPointWord(stream, 0);
        const std::uint64_t endAt = stream.Tell();
        stream.Seek(static_cast<std::int64_t>(sizeAt), System::IDataStream::SeekStart);
        WriteCheckPointWord(stream, static_cast<std::uint32_t>(endAt - blockAt));
        // Returns to the end so that the next creature's entry does not overwrite this block.
        stream.Seek(static_cast<std::int64_t>(endAt), System::IDataStream::SeekStart);
    }
}

// Any malformed entry ends the load, while creatures spawned from earlier entries stay. The held
// list and the state are not set here.
void MiniLevelCheckPoint::LoadCheckpointState(System::IDataStream& stream)
{
    std::uint32_t count = 0;
    if (!ReadCheckPointWord(stream, count))
    {
        Tprintf("ERROR> MiniLevelCheckPoint: the checkpoint record is cut short\n");
        return;
    }
    IPieceOwner* owner = GetContext() ? GetContext()->PieceOwner : nullptr;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        System::TString name;
        if (!ReadString(stream, name))
        {
            Tprintf("ERROR> MiniLevelCheckPoint: the checkpoint record is cut short\n");
            return;
        }
        if (name.size() > MaxNameLength)
        {
            Tprintf("ERROR> MiniLevelCheckPoint: a recorded template name is longer than %u characters\n",
                    static_cast<unsigned>(MaxNameLength));
            return;
        }
        // An empty name has no size or block after it, so the next entry follows at once.
        if (name.empty())
            continue;
        std::uint32_t blockSize = 0;
        std::uint32_t words[PositionSize / 4] = {};
        bool whole = ReadCheckPointWord(stream, blockSize);
        // Testing whole first lets a missing size be reported as a short record, not as a block of
        // 0 bytes.
        if (whole && blockSize != PositionSize)
        {
            Tprintf("ERROR> MiniLevelCheckPoint: a recorded position block has %u bytes, not %u\n",
                    static_cast<unsigned>(blockSize), static_cast<unsigned>(PositionSize));
            return;
        }
        for (std::uint32_t& word : words)
            whole = whole && ReadCheckPointWord(stream, word);
        if (!whole)
        {
            Tprintf("ERROR> MiniLevelCheckPoint: the checkpoint record is cut short\n");
            return;
        }
        // Only the position was recorded, so the creature comes back with no rotation.
        Math::Mat4 transform = Math::Mat4::Identity;
        transform.SetPosition(Math::Vec3(CheckPointBitsFloat(words[0]), CheckPointBitsFloat(words[1]),
                                         CheckPointBitsFloat(words[2])));
        SpawnFromTemplate(owner, name, transform, GetContext(), nullptr, nullptr);
    }
}

} // namespace Vorn
