/*
 * Loads the level the script names when the state begins, and logs how much memory each allocator
 * uses around loading and unloading. Each log call stores its figures in one process-wide record
 * and prints the change against an earlier stage, so the calls have to run in order: begin
 * unloading, end unloading, begin loading, end loading. The record outlives the page, which lets a
 * new level be compared with the one before it.
 */
#include "Vorn/GamePage.h"

#include "System/Log.h"
#include "System/MemoryAllocator.h"
#include "Vorn/GameManager.h"

#include <cstdio>

namespace Vorn
{

namespace
{

const char ReplayPrefix[] = "REPLAY_";
const char LevelFolder[] = "DATA/levels/";

// Used bytes of allocators 0 ("Mem1") and 1 ("Mem2").
struct MemoryUse
{
    unsigned Used[System::MemoryAllocator::Count] = {};

    static MemoryUse Now()
    {
        MemoryUse use;
        for (unsigned i = 0; i < System::MemoryAllocator::Count; ++i)
            use.Used[i] = static_cast<unsigned>(System::MemoryAllocator::GetAllocator(i).GetUsedMemory());
        return use;
    }
};

// The process's records, all zero at start.
struct MemoryRecords
{
    MemoryUse BeginLoading;
    MemoryUse EndLoading;
    MemoryUse BeginUnloading;
    MemoryUse EndUnloading;
    bool LoadedBefore = false;
};

MemoryRecords& Records()
{
    static MemoryRecords records;
    return records;
}

void LogUsage(const MemoryUse& use)
{
    for (unsigned i = 0; i < System::MemoryAllocator::Count; ++i)
    {
        const auto total = static_cast<unsigned>(System::MemoryAllocator::GetAllocator(i).GetTotalMemory());
        // An allocator without memory prints 0% instead of dividing by zero.
        const double percent = total ? static_cast<double>(use.Used[i]) * 100.0 / total : 0.0;
        Tprintf("\tMem%u : %u/%u (%.1f%%)\n", i + 1, use.Used[i], total, percent);
    }
}

void LogDifference(const char* title, const MemoryUse& to, const MemoryUse& from)
{
    Tprintf("%s", title);
    for (unsigned i = 0; i < System::MemoryAllocator::Count; ++i)
    {
        // Converted before subtracting, because unsigned values would wrap when use goes down:
        // 3000 against 5000 prints -2.00 Ko.
        const double kilo = (static_cast<double>(to.Used[i]) - static_cast<double>(from.Used[i])) / 1000.0;
        Tprintf("\t\tMem%u : %.2f Ko\n", i + 1, kilo);
    }
}

} // namespace

CF_IMPLEMENT_CLASS(GamePage, "GamePage", 1)

void GamePage::Describe(CF::ClassBuilder<GamePage>&) {}

void GamePage::BeginState(const System::TString& previousName)
{
    LevelEditor::BeginState(previousName);
    const System::TString name = ScriptedEventString("GetLevelName");
    // Without a level to play (a file that did not open, a replay) Play says so and starts no game.
    if (LoadNamedLevel(name))
    {
        LogBeginLevelLoading();
        Play(true, false);
        LogEndLevelLoading();
    }
    else
        Play(false, false);
}

bool GamePage::LoadNamedLevel(const System::TString& name)
{
    MemoryRecords& records = Records();
    // On the first call in the process there is no earlier loading to compare with, so the
    // unloading logs are left out.
    if (records.LoadedBefore)
        LogBeginLevelUnloading();
    Stop();
    ClearInventory();
    ClearLevel(false, true);
    if (records.LoadedBefore)
        LogEndLevelUnloading();
    records.LoadedBefore = true;

    // sizeof counts the terminating zero, hence the - 1: only the seven characters of the prefix
    // are compared.
    if (name.compare(0, sizeof(ReplayPrefix) - 1, ReplayPrefix) == 0)
    {
        int number = 0;
        // Names count from 1 and replays from 0: REPLAY_3 loads replay 2.
        if (std::sscanf(name.c_str(), "REPLAY_%d", &number) == 1)
            GameManager::Inst().LoadReplay(number - 1);
        return true;
    }
    const System::TString path = LevelFolder + name;
    Tprintf("### Loading level: %s ###\n", path.c_str());
    LogBeginLevelLoading();
    // Kept before the level starts: the collectibles take their pick ids from it.
    SetLevelFileName(path);
    OpenLevel(path);
    LogEndLevelLoading();
    return false;
}

void GamePage::LogBeginLevelLoading()
{
    MemoryRecords& records = Records();
    // Copied before the new reading replaces it; on the first level it is zero, so the difference
    // shows the whole use.
    const MemoryUse previous = records.BeginLoading;
    records.BeginLoading = MemoryUse::Now();
    Tprintf("### Begin level loading ###\n");
    LogUsage(records.BeginLoading);
    LogDifference("\tDifference with previous level:\n", records.BeginLoading, previous);
}

void GamePage::LogEndLevelLoading()
{
    MemoryRecords& records = Records();
    records.EndLoading = MemoryUse::Now();
    Tprintf("### End level loading ###\n");
    LogUsage(records.EndLoading);
    LogDifference("\tLoading memory usage:\n", records.EndLoading, records.BeginLoading);
}

void GamePage::LogBeginLevelUnloading()
{
    MemoryRecords& records = Records();
    records.BeginUnloading = MemoryUse::Now();
    Tprintf("### Begin level unloading ###\n");
    LogUsage(records.BeginUnloading);
    LogDifference("\tLevel memory usage:\n", records.BeginUnloading, records.EndLoading);
}

void GamePage::LogEndLevelUnloading()
{
    MemoryRecords& records = Records();
    records.EndUnloading = MemoryUse::Now();
    Tprintf("### End level unloading ###\n");
    LogUsage(records.EndUnloading);
    LogDifference("\tUnloading memory usage:\n", records.EndUnloading, records.BeginUnloading);
    // BeginLoading was last set when the previous level began to load, so a rise here is memory
    // not given back since then.
    LogDifference("\tDifference with memory used before level loading:\n", records.EndUnloading,
                  records.BeginLoading);
}

} // namespace Vorn
