// A child process saves a profile of the game's size again and again and is killed with SIGKILL at
// random moments. After each kill the profile must read whole, as the record of one complete save (the
// loader checks its CRC-32, the test its contents), and at most the one temporary of the cut write may
// be left, which the next start removes. This shows the write path is atomic against a killed process.
// That it is durable against a power cut cannot be shown without cutting the power: the order of the
// calls (data synced before the rename, the folder synced after it) is checked through the write calls'
// seam in the file accessor's tests instead.
#include "SaveFolders.h"

#include "Save/ProfilesManagerT.h"
#include "System/FileAccessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using Save::ProfilesManager;

// The size of the game's profile record; its bytes follow from the generation, so a record read back
// either is one that was saved whole or mixes two saves.
struct GenerationRecord
{
    std::uint64_t Generation;
    std::uint8_t Bytes[1546260 - sizeof(std::uint64_t) - 1];
    std::uint8_t Modified;

    void Reset() { std::memset(this, 0, sizeof(*this)); }
    bool IsModified() const { return Modified != 0; }
    void SetModified(bool modified) { Modified = modified ? 1 : 0; }

    // Whole-block calls: the sanitizer build checks them once, not once a byte.
    static std::uint8_t ByteOf(std::uint64_t generation)
    {
        return static_cast<std::uint8_t>(generation * 131 + 7);
    }
    void Fill(std::uint64_t generation)
    {
        Generation = generation;
        std::memset(Bytes, ByteOf(generation), sizeof(Bytes));
    }
    bool IsWhole() const
    {
        return Bytes[0] == ByteOf(Generation) && std::memcmp(Bytes, Bytes + 1, sizeof(Bytes) - 1) == 0;
    }
};

class DurabilityTest : public SaveFolders
{
protected:
    void TearDown() override
    {
        ProfilesManager::DestroyInst();
        SaveFolders::TearDown();
    }

    static ProfilesManager& Install()
    {
        ProfilesManager::DestroyInst();
        ProfilesManager* manager = new Save::ProfilesManagerT<GenerationRecord>();
        manager->PreInitialize(1);
        manager->SetCurrentPlayer("$default$");
        return *manager;
    }
    static GenerationRecord& Record(ProfilesManager& manager)
    {
        return *static_cast<GenerationRecord*>(manager.GetProfileData(0));
    }

    // In the child: saves generation after generation from `first` on, until killed; writes a byte to
    // `pipe` once it is ready and after each save.
    [[noreturn]] static void SaveForever(std::uint64_t first, int pipe)
    {
        ProfilesManager& manager = Install();
        if (manager.Initialize() != Save::EC_OK)
            _exit(2);
        const char signal = 1;
        if (write(pipe, &signal, 1) != 1)
            _exit(3);
        for (std::uint64_t generation = first;; ++generation)
        {
            Record(manager).Fill(generation);
            Record(manager).SetModified(true);
            if (manager.SaveAll() != Save::EC_OK)
                _exit(4);
            if (write(pipe, &signal, 1) != 1)
                _exit(3);
        }
    }

    std::vector<std::string> PlayerFolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(UserPath("Profiles/%24default%24")))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

} // namespace

TEST_F(DurabilityTest, AProfileSavedWhileTheProcessIsKilledReadsWholeEveryTime)
{
    {
        ProfilesManager& manager = Install();
        ASSERT_EQ(manager.Initialize(), Save::EC_OK);
        Record(manager).Fill(1);
        Record(manager).SetModified(true);
        ASSERT_EQ(manager.SaveAll(), Save::EC_OK);
    }
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    // How long one save takes, measured as the test goes, so that the kills fall inside saves on a fast
    // machine and on a loaded one alike.
    double saveMicroseconds = 5000.0;
    std::uint64_t lastSeen = 1;
    int cutWrites = 0;
    for (int kill = 0; kill < 200; ++kill)
    {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int signals[2];
        ASSERT_EQ(pipe(signals), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(signals[0]);
            SaveForever(lastSeen + 1, signals[1]);
        }
        close(signals[1]);
        char signal = 0;
        const bool started = read(signals[0], &signal, 1) == 1;
        // Every other kill waits for a whole save first, so that saves complete between the kills.
        if (started && kill % 2 == 1)
        {
            const auto before = std::chrono::steady_clock::now();
            if (read(signals[0], &signal, 1) == 1)
                saveMicroseconds =
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before)
                        .count();
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(static_cast<long>(share(random) * saveMicroseconds)));
        ::kill(child, SIGKILL);
        close(signals[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);

        const std::vector<std::string> entries = PlayerFolderEntries();
        ASSERT_LE(entries.size(), 2u);
        for (const std::string& name : entries)
            if (name != "profile0.sav")
            {
                EXPECT_TRUE(System::FileAccessor::IsWriteTemporaryName(name)) << name;
                ++cutWrites;
            }

        ProfilesManager& manager = Install();
        ASSERT_EQ(manager.Initialize(), Save::EC_OK);
        const GenerationRecord& record = Record(manager);
        ASSERT_GE(record.Generation, lastSeen);
        ASSERT_TRUE(record.IsWhole()) << "generation " << record.Generation;
        lastSeen = record.Generation;

        // As the next start does.
        System::FileAccessor::Inst()->RemoveStrayTemporaries("@");
        ASSERT_EQ(PlayerFolderEntries(), std::vector<std::string>{"profile0.sav"});
    }
    // The kills fell in the middle of writes, and saves completed between them.
    EXPECT_GT(cutWrites, 0);
    EXPECT_GT(lastSeen, 1u);
}
