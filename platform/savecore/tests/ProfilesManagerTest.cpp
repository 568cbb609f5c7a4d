/*
 * Tests how ProfilesManager keeps fixed-size records in one file per profile and per player. A
 * test installs a manager, calls Initialize to load or reset the records, changes them in place
 * and calls SaveAll; many then reinstall the manager so that the next load can only come from
 * disk. The record's last byte is its modified flag, which is 1 in a saved file and 0 after
 * loading. The tests also damage files, limit writes and change players to check that old files
 * and unsaved records survive failures. The small record keeps the exhaustive loops quick, and the
 * game-sized one covers real sizes.
 */
#include "ProfileFile.h"
#include "SaveFolders.h"

#include "Save/ProfilesManagerT.h"
#include "System/MemoryAllocator.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

using Save::ProfilesManager;

// Reset marks a new profile and leaves it unmodified, so the tests see which files the library itself
// decides to write.
template <std::size_t Size> struct TestRecord
{
    // Not zero, so a record that was Reset can be told from memory that was merely cleared.
    static constexpr std::uint8_t NewProfileMark = 0x5A;

    // All members are bytes, so there is no padding and sizeof is exactly Size. Modified is the
    // last byte of the record, which is why tests change only the last character of an expected
    // string.
    std::uint8_t Bytes[Size - 1];
    std::uint8_t Modified;

    void Reset()
    {
        // Clears Modified as well, so a reset record counts as unmodified.
        std::memset(this, 0, sizeof(*this));
        Bytes[0] = NewProfileMark;
    }
    bool IsModified() const { return Modified != 0; }
    void SetModified(bool modified) { Modified = modified ? 1 : 0; }
};

// Small enough to try every cut and every byte of its file.
using SmallRecord = TestRecord<60>;
// The size of the game's profile record.
using GameSizedRecord = TestRecord<1546260>;

// The folder name for the player "$default$", whose dollar signs are escaped as %24.
const char* const DefaultFolder = "%24default%24";

std::string ReadNative(const std::string& path)
{
    // A path that can't be opened gives an empty string, not an error, so a missing file looks the
    // same as an empty one.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void WriteNative(const std::string& path, const std::string& contents)
{
    // Lets a test plant a file before any save has made the player's folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// Copies the object as it lies in memory, flag byte included. This suits only records without
// padding or pointers.
template <class Record> std::string BytesOf(const Record& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof(Record));
}

// The record expected wherever a file is missing or damaged.
template <class Record> Record ResetRecord()
{
    Record record;
    record.Reset();
    return record;
}

// Reads four bytes with the lowest first, whatever the byte order of the machine: 0A 00 00 00
// gives 10. The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended into
// the higher bits. The file must have at least four bytes from the given position.
std::uint32_t WordAt(const std::string& file, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + i])) << (8 * i);
    return value;
}

// Makes writes past `bytes` in any file fail (EFBIG), as a disk that stops taking data part-way does.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, not just for the profile files, so an instance should
    // live only around the save under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Previous);
        // Passing the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
        // the write returns an error that the code under test can handle.
        m_PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays as it was, because an unprivileged
        // process could not raise it again in the destructor.
        const rlimit limit{bytes, m_Previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the signal handler returns, so no write can meet the limit
        // with the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_Previous);
        std::signal(SIGXFSZ, m_PreviousHandler);
    }
    // A copy would restore the limit a second time, possibly while another instance still needs
    // it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Previous{};
    void (*m_PreviousHandler)(int) = nullptr;
};

class ProfilesManagerTest : public SaveFolders
{
protected:
    void TearDown() override
    {
        // Ends the manager while the file accessor still exists. Tests that already called
        // DestroyInst get here too, so a second call must do no harm.
        ProfilesManager::DestroyInst();
        SaveFolders::TearDown();
    }

    // A manager of four profiles for the player, installed as the game installs it.
    template <class Record> ProfilesManager& Install(const char* player = "$default$")
    {
        // Nothing here deletes the manager: once installed it is reached through Inst() and ended
        // by DestroyInst. Initialize is left to the test, so that each can check its result.
        ProfilesManager* manager = new Save::ProfilesManagerT<Record>();
        manager->PreInitialize(4);
        manager->SetCurrentPlayer(player);
        return *manager;
    }
    template <class Record> ProfilesManager& Reinstall()
    {
        // The old manager goes first, and references to it or to its records must not be used
        // afterwards. The new one has seen none of the old records, so whatever it loads was read
        // from the files.
        ProfilesManager::DestroyInst();
        return Install<Record>();
    }

    // Record must be the type given to Install, as the cast from void* checks nothing.
    // GetProfileData returns null before Initialize or for a bad index, so call this only for a
    // loaded profile.
    template <class Record> static Record& RecordOf(ProfilesManager& manager, int index)
    {
        return *static_cast<Record*>(manager.GetProfileData(index));
    }

    // Fills every byte from the seed and marks the record modified.
    template <class Record> static void Fill(Record& record, unsigned seed)
    {
        // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on
        // every run and a failure can be repeated.
        std::mt19937 random(seed);
        for (std::uint8_t& byte : record.Bytes)
            byte = static_cast<std::uint8_t>(random());
        record.Modified = 1;
    }

    std::string ProfileFile(int index, const std::string& folder = DefaultFolder) const
    {
        return UserPath("Profiles/" + folder + "/profile" + std::to_string(index) + ".sav");
    }

    // Four saved profiles filled from seeds 1 to 4; returns their files.
    template <class Record> std::vector<std::string> SaveFourProfiles(ProfilesManager& manager)
    {
        // EXPECT is used because the ASSERT macros return without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(manager.Initialize(), Save::EC_OK);
        std::vector<std::string> files;
        for (int i = 0; i < 4; ++i)
            Fill(RecordOf<Record>(manager, i), i + 1);
        EXPECT_EQ(manager.SaveAll(), Save::EC_OK);
        for (int i = 0; i < 4; ++i)
            files.push_back(ReadNative(ProfileFile(i)));
        return files;
    }

    // Every entry of the player's folder other than the four profile files.
    std::vector<std::string> StrayFiles() const
    {
        // Finds leftovers of a failed save, such as a partly written file under another name. The
        // player's folder must exist, or the directory iterator throws.
        std::vector<std::string> stray;
        for (const auto& entry : std::filesystem::directory_iterator(UserPath("Profiles/") + DefaultFolder))
        {
            const std::string name = entry.path().filename().string();
            if (name != "profile0.sav" && name != "profile1.sav" && name != "profile2.sav" &&
                name != "profile3.sav")
                stray.push_back(name);
        }
        return stray;
    }

    // Saves under each limit in turn: each save fails, keeps the old files byte for byte and leaves the
    // records modified; a save without a limit then writes the new records.
    template <class Record> void ExpectFailedSavesKeepEverything(const std::vector<rlim_t>& limits)
    {
        ProfilesManager& manager = Install<Record>();
        const std::vector<std::string> old = SaveFourProfiles<Record>(manager);
        // Seeds 100 to 103 differ from the 1 to 4 used for the saved files, so an old file can't
        // be mistaken for a new one.
        for (int i = 0; i < 4; ++i)
            Fill(RecordOf<Record>(manager, i), 100 + i);
        for (const rlim_t limit : limits)
        {
            // Declared outside the block so that the limit is gone before the checks run and write
            // their output.
            Save::ErrorCode result;
            {
                FileSizeLimit cut(limit);
                result = manager.SaveAll();
            }
            EXPECT_EQ(result, Save::EC_SystemFailure) << "writes failing past byte " << limit;
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_TRUE(ReadNative(ProfileFile(i)) == old[i]) << "profile " << i << ", limit " << limit;
                EXPECT_TRUE(RecordOf<Record>(manager, i).IsModified())
                    << "profile " << i << ", limit " << limit;
            }
            EXPECT_TRUE(StrayFiles().empty()) << "limit " << limit;
        }
        EXPECT_TRUE(m_Log.Contains("ERROR> Couldn't write '@/Profiles/%24default%24/profile0.sav'"))
            << m_Log.Text();
        // The failed saves must have left the new contents in memory, since this save has no other
        // source for them. Success clears each record's flag, so the comparison below puts the 1
        // back into the last byte to match what was written.
        ASSERT_EQ(manager.SaveAll(), Save::EC_OK);
        // Records are written while modified.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(ReadNative(ProfileFile(i)).substr(Save::ProfileHeaderSize) ==
                        BytesOf(RecordOf<Record>(manager, i)).replace(sizeof(Record) - 1, 1, 1, '\1'));
    }
};

TEST_F(ProfilesManagerTest, PreInitializeInstallsTheManagerUntilDestroyInst)
{
    EXPECT_EQ(ProfilesManager::Inst(), nullptr);
    ProfilesManager& manager = Install<SmallRecord>();
    EXPECT_EQ(ProfilesManager::Inst(), &manager);
    EXPECT_EQ(manager.GetNumProfiles(), 4);
    EXPECT_FALSE(manager.IsInitialized());
    // PreInitialize sets the number of profiles but makes no records; those come with Initialize.
    EXPECT_EQ(manager.GetProfileData(0), nullptr);
    ProfilesManager::DestroyInst();
    EXPECT_EQ(ProfilesManager::Inst(), nullptr);
}

TEST_F(ProfilesManagerTest, RecordsAreAlignedBlocksOfTheLargeBlockAllocator)
{
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    const std::size_t before = large.GetUsedMemory();
    ProfilesManager& manager = Install<GameSizedRecord>();
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    // The count grows by exactly four records, 4 * 1546260 = 6185040 bytes, so other large blocks
    // taken by the manager would show here.
    EXPECT_EQ(large.GetUsedMemory(), before + 4 * sizeof(GameSizedRecord));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(manager.GetProfileData(i)) % 32, 0u) << "profile " << i;
    ProfilesManager::DestroyInst();
    EXPECT_EQ(large.GetUsedMemory(), before);
}

TEST_F(ProfilesManagerTest, FourProfilesRoundTripByteExact)
{
    ProfilesManager& manager = Install<GameSizedRecord>();
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    std::vector<std::string> written;
    for (int i = 0; i < 4; ++i)
    {
        Fill(RecordOf<GameSizedRecord>(manager, i), i + 1);
        // Taken before SaveAll, while the modified byte is still 1, because that is how the record
        // reaches the file.
        written.push_back(BytesOf(RecordOf<GameSizedRecord>(manager, i)));
    }
    ASSERT_EQ(manager.SaveAll(), Save::EC_OK);
    EXPECT_FALSE(manager.ProfilesModified());

    for (int i = 0; i < 4; ++i)
    {
        const std::string file = ReadNative(ProfileFile(i));
        ASSERT_EQ(file.size(), Save::ProfileHeaderSize + sizeof(GameSizedRecord));
        // The header starts with four letters, followed by little-endian words at offsets 4, 8 and
        // 12: the number 10, the record size and a CRC-32. The checksum covers the record alone,
        // not the header.
        EXPECT_EQ(file.substr(0, 4), "VPRF");
        EXPECT_EQ(WordAt(file, 4), 10u);
        EXPECT_EQ(WordAt(file, 8), sizeof(GameSizedRecord));
        const std::string record = file.substr(Save::ProfileHeaderSize);
        EXPECT_EQ(WordAt(file, 12), crc32(0, reinterpret_cast<const Bytef*>(record.data()), record.size()));
        EXPECT_TRUE(record == written[i]) << "profile " << i << " is stored as its bytes";
    }

    ProfilesManager& again = Reinstall<GameSizedRecord>();
    ASSERT_EQ(again.Initialize(), Save::EC_OK);
    EXPECT_FALSE(again.ProfilesModified()) << "a loaded profile is as saved";
    for (int i = 0; i < 4; ++i)
    {
        std::string expected = written[i];
        // Loading clears the modified flag, so the last byte is the one place where the loaded
        // record differs from the file.
        expected.back() = 0;
        EXPECT_TRUE(BytesOf(RecordOf<GameSizedRecord>(again, i)) == expected) << "profile " << i;
    }
    EXPECT_FALSE(m_Log.Contains("ERROR>")) << m_Log.Text();
}

TEST_F(ProfilesManagerTest, MissingFilesGiveResetRecordsAndAreNotWrittenUnlessModified)
{
    ProfilesManager& manager = Install<SmallRecord>();
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(BytesOf(RecordOf<SmallRecord>(manager, i)) == BytesOf(ResetRecord<SmallRecord>()));
    EXPECT_EQ(manager.SaveAll(), Save::EC_OK);
    // Neither loading nor a save with nothing to write may create the folder.
    EXPECT_FALSE(std::filesystem::exists(UserPath("Profiles")));
    EXPECT_TRUE(m_Log.Text().empty()) << m_Log.Text();
}

TEST_F(ProfilesManagerTest, EveryCutAndEveryFlippedByteIsDamaged)
{
    const std::vector<std::string> files = SaveFourProfiles<SmallRecord>(Install<SmallRecord>());
    // Only profile 0 is damaged below; the other three files stay valid throughout.
    const std::string& valid = files[0];
    ASSERT_EQ(valid.size(), Save::ProfileHeaderSize + sizeof(SmallRecord));
    // The other profiles load as saved, their modified byte cleared.
    std::string intact = files[1].substr(Save::ProfileHeaderSize);
    intact.back() = 0;

    std::vector<std::pair<std::string, std::string>> damaged;
    // Starts at length 0, the empty file, and stops one byte short of the full size.
    for (std::size_t length = 0; length < valid.size(); ++length)
        damaged.emplace_back("cut to " + std::to_string(length) + " bytes", valid.substr(0, length));
    for (std::size_t at = 0; at < valid.size(); ++at)
    {
        std::string flipped = valid;
        // Inverting all eight bits always changes the byte, whatever its value, in the header as
        // well as in the record.
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        damaged.emplace_back("byte " + std::to_string(at) + " flipped", flipped);
    }
    // Adding a char appends one zero byte, whereas the literal "\0" would append nothing. A file
    // that is too long is refused, even though its start is valid.
    damaged.emplace_back("one byte appended", valid + '\0');

    for (const auto& [name, contents] : damaged)
    {
        WriteNative(ProfileFile(0), contents);
        // Cleared for each case, so the count of one below belongs to this case alone.
        m_Log.Clear();
        ProfilesManager& manager = Reinstall<SmallRecord>();
        EXPECT_EQ(manager.Initialize(), Save::EC_Corrupted) << name;
        // Damage is reported but doesn't stop the load: the damaged profile gets a reset record
        // and the others their saved data.
        ASSERT_TRUE(manager.IsInitialized()) << name;
        EXPECT_TRUE(BytesOf(RecordOf<SmallRecord>(manager, 0)) == BytesOf(ResetRecord<SmallRecord>()))
            << name;
        EXPECT_TRUE(BytesOf(RecordOf<SmallRecord>(manager, 1)) == intact) << name;
        EXPECT_EQ(m_Log.Count("ERROR> Profile file '@/Profiles/%24default%24/profile0.sav' is damaged"), 1)
            << name << "\n"
            << m_Log.Text();
        EXPECT_TRUE(ReadNative(ProfileFile(0)) == contents) << name << ": the damaged file stays";
    }
}

TEST_F(ProfilesManagerTest, ADamagedFileStaysUntilEraseCorruptedData)
{
    WriteNative(ProfileFile(2), "not a profile");
    ProfilesManager& manager = Install<SmallRecord>();
    ASSERT_EQ(manager.Initialize(), Save::EC_Corrupted);
    // Loading must not touch the damaged file; it is replaced only on request.
    EXPECT_EQ(ReadNative(ProfileFile(2)), "not a profile");

    manager.EraseCorruptedData();
    EXPECT_FALSE(std::filesystem::exists(ProfileFile(1))) << "only the damaged file is replaced";
    // The new manager judges the files on disk alone, so EC_OK shows that the damage is really
    // gone.
    ProfilesManager& again = Reinstall<SmallRecord>();
    EXPECT_EQ(again.Initialize(), Save::EC_OK);
    EXPECT_TRUE(BytesOf(RecordOf<SmallRecord>(again, 2)) == BytesOf(ResetRecord<SmallRecord>()));
}

TEST_F(ProfilesManagerTest, SaveAllReplacesADamagedFileEvenWhenItsRecordIsUnchanged)
{
    // The file has the right length, so its size alone can't give it away.
    WriteNative(ProfileFile(1), std::string(Save::ProfileHeaderSize + sizeof(SmallRecord), 'x'));
    ProfilesManager& manager = Install<SmallRecord>();
    ASSERT_EQ(manager.Initialize(), Save::EC_Corrupted);
    // The reset record is unmodified, so SaveAll must go by the damage found at load, not only by
    // the flag.
    EXPECT_FALSE(manager.ProfilesModified());
    EXPECT_EQ(manager.SaveAll(), Save::EC_OK);
    EXPECT_EQ(Reinstall<SmallRecord>().Initialize(), Save::EC_OK);
}

TEST_F(ProfilesManagerTest, WritesFailingAfterAnyByteKeepTheOldFilesAndTheRecordsModified)
{
    std::vector<rlim_t> limits;
    // Each limit is smaller than the file, so each one stops the write at a different byte, from
    // the first to the last.
    for (rlim_t limit = 0; limit < Save::ProfileHeaderSize + sizeof(SmallRecord); ++limit)
        limits.push_back(limit);
    ExpectFailedSavesKeepEverything<SmallRecord>(limits);
}

TEST_F(ProfilesManagerTest, WritesOfGameSizedProfilesFailingPartWayKeepTheOldFiles)
{
    // These stop the write before the first byte, right after the header, inside the record at
    // byte 1048576, and one byte before the end.
    ExpectFailedSavesKeepEverything<GameSizedRecord>(
        {0, Save::ProfileHeaderSize, 1 << 20, Save::ProfileHeaderSize + sizeof(GameSizedRecord) - 1});
}

TEST_F(ProfilesManagerTest, AReadOnlyUserFolderKeepsTheOldFilesAndTheRecordsModified)
{
    ProfilesManager& manager = Install<SmallRecord>();
    const std::vector<std::string> old = SaveFourProfiles<SmallRecord>(manager);
    // Only profile 3 is modified, so it is the only one SaveAll tries to write and the one the log
    // names.
    Fill(RecordOf<SmallRecord>(manager, 3), 99);
    // The manager stays alive while the file accessor is replaced, so the next save meets the new
    // rights.
    Remount(false);
    EXPECT_EQ(manager.SaveAll(), Save::EC_SystemFailure);
    EXPECT_TRUE(ReadNative(ProfileFile(3)) == old[3]);
    EXPECT_TRUE(manager.ProfilesModified());
    EXPECT_TRUE(m_Log.Contains("ERROR> Can't write '@/Profiles/%24default%24/profile3.sav'")) << m_Log.Text();
}

TEST_F(ProfilesManagerTest, OneProfileThatCannotBeWrittenDoesNotStopTheOthers)
{
    // A folder where profile 1's file belongs: it cannot be opened, nor replaced by a file.
    WriteNative(ProfileFile(1) + "/keep", "");
    ProfilesManager& manager = Install<SmallRecord>();
    // An entry that can't be opened counts as damaged, unlike a missing file, which gives EC_OK.
    ASSERT_EQ(manager.Initialize(), Save::EC_Corrupted);
    for (int i = 0; i < 4; ++i)
        Fill(RecordOf<SmallRecord>(manager, i), i + 1);
    EXPECT_EQ(manager.SaveAll(), Save::EC_SystemFailure);
    EXPECT_TRUE(RecordOf<SmallRecord>(manager, 1).IsModified());
    // Profiles 2 and 3 come after the failing one, so their files show that SaveAll went on past
    // it.
    for (int i : {0, 2, 3})
    {
        EXPECT_FALSE(RecordOf<SmallRecord>(manager, i).IsModified()) << "profile " << i;
        EXPECT_TRUE(std::filesystem::is_regular_file(ProfileFile(i))) << "profile " << i;
    }
    EXPECT_TRUE(std::filesystem::exists(ProfileFile(1) + "/keep"));
}

TEST_F(ProfilesManagerTest, EachPlayerKeepsItsOwnProfiles)
{
    ProfilesManager& manager = Install<SmallRecord>("alice");
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    Fill(RecordOf<SmallRecord>(manager, 0), 7);
    const std::string alice = BytesOf(RecordOf<SmallRecord>(manager, 0));
    ASSERT_EQ(manager.SaveAll(), Save::EC_OK);

    manager.SetCurrentPlayer("Bob");
    // The records of the previous player must not be reachable under the new name, or a save could
    // put them in the wrong folder.
    EXPECT_FALSE(manager.IsInitialized()) << "another player's profiles wait for Initialize";
    EXPECT_EQ(manager.GetProfileData(0), nullptr);
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    EXPECT_TRUE(BytesOf(RecordOf<SmallRecord>(manager, 0)) == BytesOf(ResetRecord<SmallRecord>()));
    Fill(RecordOf<SmallRecord>(manager, 0), 8);
    ASSERT_EQ(manager.SaveAll(), Save::EC_OK);

    manager.SetCurrentPlayer("alice");
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    // What alice saved, with the flag cleared by loading. It differs from both the reset record
    // and Bob's, so neither can pass for it.
    std::string expected = alice;
    expected.back() = 0;
    EXPECT_TRUE(BytesOf(RecordOf<SmallRecord>(manager, 0)) == expected);
    EXPECT_TRUE(std::filesystem::exists(ProfileFile(0, "alice")));
    EXPECT_TRUE(std::filesystem::exists(ProfileFile(0, "%42ob")));
}

TEST_F(ProfilesManagerTest, TheSamePlayerKeepsTheLoadedRecords)
{
    ProfilesManager& manager = Install<SmallRecord>();
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    // The address is compared, not the contents: the game may hold pointers into the records, so
    // setting the same player again must not replace them.
    void* record = manager.GetProfileData(0);
    manager.SetCurrentPlayer("$default$");
    EXPECT_TRUE(manager.IsInitialized());
    EXPECT_EQ(manager.GetProfileData(0), record);
}

TEST_F(ProfilesManagerTest, ChangingPlayerWithUnsavedChangesWarns)
{
    ProfilesManager& manager = Install<SmallRecord>();
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    // One modified profile out of four is enough for the warning.
    Fill(RecordOf<SmallRecord>(manager, 2), 1);
    manager.SetCurrentPlayer("other");
    EXPECT_TRUE(
        m_Log.Contains("WARNING> Profiles: the player changed from \"$default$\" to \"other\"; unsaved "
                       "profile changes are dropped"))
        << m_Log.Text();
}

TEST_F(ProfilesManagerTest, APlayerWithoutAFolderNameLoadsNothing)
{
    // Neither name gives a folder name: one is empty, and 300 characters are more than the 255 a
    // folder name may have.
    for (const std::string& player : {std::string(), std::string(300, 'a')})
    {
        ProfilesManager& manager = Install<SmallRecord>(player.c_str());
        EXPECT_EQ(manager.Initialize(), Save::EC_InternalError) << player.size() << " characters";
        EXPECT_FALSE(manager.IsInitialized());
        EXPECT_EQ(manager.SaveAll(), Save::EC_InternalError);
        EXPECT_EQ(manager.GetMissingSpace(), 0u);
        // Each round needs a manager of its own, so this one ends before the next Install.
        ProfilesManager::DestroyInst();
    }
    EXPECT_EQ(m_Log.Count("has no usable name; profiles are not loaded"), 2) << m_Log.Text();
    EXPECT_EQ(m_Log.Count("WARNING> Profiles: none loaded; nothing is saved"), 2) << m_Log.Text();
}

TEST_F(ProfilesManagerTest, AHostilePlayerNameStaysInsideTheProfilesFolder)
{
    ProfilesManager& manager = Install<SmallRecord>("../../Evil/x");
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    Fill(RecordOf<SmallRecord>(manager, 0), 1);
    ASSERT_EQ(manager.SaveAll(), Save::EC_OK);
    // Dots, slashes and the capital E are all escaped, so the whole name is a single folder and no
    // part of it acts as a path.
    EXPECT_TRUE(std::filesystem::exists(ProfileFile(0, "%2E%2E%2F%2E%2E%2F%45vil%2Fx")));
    // Counts the entries at the top of the user folder; the empty braces stand for the end
    // iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(UserPath("")), {}), 1) << "only Profiles/";
}

TEST_F(ProfilesManagerTest, ProfileIndicesOutOfRangeAreRefused)
{
    ProfilesManager& manager = Install<SmallRecord>();
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    EXPECT_EQ(manager.GetCurrentProfileIdx(), 0);
    manager.SetCurrentProfile(3);
    EXPECT_EQ(manager.GetCurrentProfileIdx(), 3);
    // With four profiles these are the nearest indices outside 0 to 3. A refused index leaves the
    // selection at 3 and doesn't move it to the closest valid one.
    for (int index : {-1, 4})
    {
        manager.SetCurrentProfile(index);
        EXPECT_EQ(manager.GetCurrentProfileIdx(), 3);
        EXPECT_EQ(manager.GetProfileData(index), nullptr);
    }
    // Each bad index is used in two calls but gives one warning, so two indices give two.
    EXPECT_EQ(m_Log.Count("WARNING> Profiles: no profile"), 2) << m_Log.Text();
}

TEST_F(ProfilesManagerTest, NothingIsMissingWhenTheDiskHasRoom)
{
    ProfilesManager& manager = Install<SmallRecord>();
    ASSERT_EQ(manager.Initialize(), Save::EC_OK);
    // A modified record gives the manager something to write, so the zero below isn't just the
    // answer for having nothing to save.
    Fill(RecordOf<SmallRecord>(manager, 0), 1);
    EXPECT_EQ(manager.GetMissingSpace(), 0u);
}

} // namespace
