// Level files through the level editor's whole open path: the input chosen in the page's open dialog as an
// XML level (".xlv") and as a binary one (".blv"), the level before cleared, its pieces created and added
// to the level, the splines rebuilt, a frame of the page run; then the level played (every piece's
// OnLevelLoaded) for a few frames and stopped.
#include "FuzzSupport.h"

#include "OSWin/ScriptedDialogs.h"
#include "Vorn/LevelEditor.h"
#include "support/EditorRig.h"
#include "support/PhysicsScene.h"

namespace
{

struct EditorStage
{
    EditorStage() { Fuzz::SilenceLog(); }

    GameTest::EngineSession engine;
    EditorTest::EditorRig rig;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<EditorStage>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EditorStage& stage = Fuzz::Once<EditorStage>();
    const std::string bytes = Fuzz::Text(data, size);
    for (const char* path : {"levels/fuzz.xlv", "levels/fuzz.blv"})
    {
        stage.rig.Data().Write(path, bytes);
        Vorn::LevelEditor& page = stage.rig.Page();
        OSWin::ScriptedDialogs dialogs;
        OSWin::IDialogs* previous = OSWin::SetDialogs(&dialogs);
        dialogs.QueueFile(path);
        page.OnOpenLevelButton(nullptr, nullptr, nullptr);
        OSWin::SetDialogs(previous);
        stage.rig.App().StepFrame(20.0f);
        page.Play(false, true);
        for (int frame = 0; frame < 3; ++frame)
            stage.rig.App().StepFrame(20.0f);
        page.Stop();
    }
    return 0;
}
