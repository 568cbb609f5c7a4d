// The cost of saving: four modified profiles written whole, each through the atomic write path.
#include "System/Log.h"
#include "Vorn/GameProfiles.h"
#include "Vorn/GameProgress.h"
#include "support/ProfileRig.h"

#include <benchmark/benchmark.h>

namespace
{

// Keeps the benchmark's output to its table.
class QuietLog : public System::ILogSink
{
public:
    // SetLogSink hands back the sink it replaces, which the destructor puts back.
    QuietLog() : m_Previous(System::SetLogSink(this)) {}
    ~QuietLog() override { System::SetLogSink(m_Previous); }
    void Write(const char*) override {}

private:
    System::ILogSink* m_Previous;
};

void SaveAllOfFourModifiedProfiles(benchmark::State& state)
{
    // Declared first and so destroyed last: it also swallows lines logged while the rig and
    // profiles are torn down.
    QuietLog quiet;
    ShellTest::ProfileRig rig;
    // The profiles are built on this object, so it must be declared before them to outlive them.
    Vorn::GameProgress progress;
    Vorn::GameProfiles profiles(progress);
    profiles.InitProfileManager();
    profiles.SetCurrentProfile(1);
    int score = 0;
    for (auto _ : state)
    {
        // Rises every iteration, so each profile gets a score it doesn't hold yet before it is
        // saved.
        ++score;
        for (int profile = 0; profile < 4; ++profile)
            rig.Record(profile).SetLevelScore(profile, 0, score);
        if (profiles.SaveAll() != Save::EC_OK)
            state.SkipWithError("the profiles were not saved");
    }
    state.SetBytesProcessed(state.iterations() * 4 *
                            static_cast<std::int64_t>(sizeof(Vorn::ProfileSaveData)));
}
BENCHMARK(SaveAllOfFourModifiedProfiles)->Unit(benchmark::kMillisecond);

} // namespace
