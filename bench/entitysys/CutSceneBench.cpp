// Loading a cut-scene of 40 actors, each animated from one block, and 200 events, from memory: every value
// is its own XPath query over the whole document, so this is the cost of a level start. Reported in ms per
// load.
#include "Entities/CutScene.h"
#include "System/MemoryStream.h"
#include "support/AnimTestKit.h"
#include "support/SceneRig.h"

#include <benchmark/benchmark.h>

#include <string>

namespace EntityBench
{

namespace
{

constexpr int Actors = 40;
constexpr int Events = 200;

std::string CutSceneText()
{
    std::string text = "<CUTSCENE><NAME>bench</NAME><ANIMBLOCK>bench.anm</ANIMBLOCK><TIMESCALE>1</TIMESCALE>";
    for (int i = 0; i < Actors; ++i)
    {
        text += "<ACTOR><NAME>actor" + std::to_string(i) + "</NAME><TYPE>animated</TYPE><ANIMATION>anim" +
                std::to_string(i % 4) +
                "</ANIMATION><OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1)</OFFSET><BACKGROUND>false</BACKGROUND>"
                "<HIDEMAT>SKIN</HIDEMAT></ACTOR>";
    }
    for (int k = 0; k < Events; ++k)
    {
        text += "<EVENT><TIME>" + std::to_string(Events - k) + "</TIME><TYPE>playeffect</TYPE><PARAM>actor" +
                std::to_string(k % Actors) + "</PARAM><PARAM>spark.fx</PARAM></EVENT>";
    }
    return text + "</CUTSCENE>";
}

} // namespace

void BM_CutSceneLoad(benchmark::State& state)
{
    EntityTest::SceneRig scene;
    AnimTest::ManagerRig anims;
    System::TVector<Anim::AnimationDesc> animations;
    for (int a = 0; a < 4; ++a)
        animations.push_back(AnimTest::SwingAnimation("anim" + std::to_string(a), 120, 20, 0.3f, true));
    anims.WriteFile("bench.anm", Anim::WriteAnimationFile({{"bench", animations}}));
    std::string text = CutSceneText();
    TestSupport::LogCapture quiet;

    Entities::CutScene cutScene;
    for (auto _ : state)
    {
        System::MemoryStream stream(text.data(), text.size(), false);
        const bool loaded = cutScene.LoadFrom(&stream);
        benchmark::DoNotOptimize(loaded);
    }
    if (cutScene.GetActors().size() != Actors || cutScene.GetEvents().size() != Events)
        state.SkipWithError("the cut-scene did not load whole");
}
BENCHMARK(BM_CutSceneLoad)->Unit(benchmark::kMillisecond);

} // namespace EntityBench
