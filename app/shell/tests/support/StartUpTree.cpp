/*
 * Writes a small game-data tree from string templates and runs the application on it, or on a
 * given tree. Open prepares what the application needs before it is made: registered classes, the
 * recording backend, the mounts and the settings. Start and Stop then wrap Init and Quit, and two
 * flags remember how far the rig got, which tells the destructor who owns the settings. The
 * backend set-up, the file accessor and the managers are process-wide, so the destructor ends or
 * resets them for the next test.
 */
#include "support/StartUpTree.h"

#include "GameState/SM.h"
#include "Localization/LocaleManager.h"
#include "Scripting/ScriptingManager.h"
#include "System/FileAccessor.h"
#include "Vorn/GameManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/RegisterClasses.h"
#include "d3d8/Backend.h"
#include "d3d8/RecordingControls.h"
#include "support/FontRig.h"

#include <string>

namespace ShellTest
{

namespace
{

std::string LightObject(const std::string& properties)
{
    return "<Class classid=\"-1873134236\" classname=\"Light\">\n" + properties + "</Class>\n";
}

std::string LightFile(const std::string& objects)
{
    return "<Light>\n\n" + objects + "</Light>\n\n";
}

// Both arguments go in as they are, without escaping, so they must already be valid XML; empty
// properties leave an empty element.
std::string Template(const std::string& parent, const std::string& properties)
{
    return "<Template parent=\"" + parent + "\">" + properties + "</Template>";
}

std::string Font(const char* size)
{
    return std::string("[Font]\nFace = DejaVuSans.ttf\nPixelSize = ") + size + "\nRanges = 32-126\n";
}

// The require comes first: if lgame.lua cannot be loaded the script stops there and "startup"
// stays unset.
const char* const StartupScript = R"(
require('lgame')
startup = { ran = true }
)";

// Sets a global and returns nothing, so the functions are reached through the global lgame, not
// through the result of require.
const char* const LgameScript = R"(
lgameUpdates = 0
lgame = {
  Update = function(seconds, realTime) lgameUpdates = lgameUpdates + 1 end,
  ClearChangeStateParameters = function() end,
  UpdateCheatCode = function() end,
  pauseGame = function() end,
}
)";

} // namespace

void WriteStartUpTree(const TestSupport::ScratchFolder& folder)
{
    // The language named here is also the folder name on the next line; change both together.
    folder.WriteFile("DATABASE/language.ini", "[language]\ncurrentlanguage = English\n");
    folder.WriteFile("DATABASE/languages/English/ui.ini", "title = Glimmerdale\n");

    folder.WriteFile("data/fonts/DejaVuSans.ttf", FontSupport::FontRig::DejaVuBytes());
    folder.WriteFile("data/fonts/arial.fnt", Font("16"));
    folder.WriteFile("data/fonts/sf_fedora.fnt", Font("24"));
    folder.WriteFile("data/fonts/kidcobalt.fnt", Font("14"));

    folder.WriteFile("templates/cameras/GameCamera.tpl", Template("GameCameraMode", ""));
    folder.WriteFile("templates/cameras/ZoomCamera.tpl", Template("GameCameraMode", "<Zmax>900</Zmax>"));
    folder.WriteFile("templates/cameras/ReplayCamera.tpl", Template("AutomaticCameraMode", ""));
    folder.WriteFile("templates/ground/jungle.tpl",
                     Template("SplinePieceTemplate", "<DisplayName>jungle</DisplayName>"));

    const std::string mainLight = LightObject("<IsMainLight>true</IsMainLight>\n");
    const std::string ambient = LightObject("<IsAmbient>true</IsAmbient>\n");
    const std::string ordinary = LightObject("<IsDirectional>false</IsDirectional>\n");
    // The default file holds one light of each kind, while each world's file below holds the main
    // light alone.
    folder.WriteFile("data/lights/default.light", LightFile(mainLight + ambient + ordinary));
    for (const char* world : {"space", "ice", "planets", "cutscene"})
        folder.WriteFile(std::string("data/lights/") + world + ".light", LightFile(mainLight));

    folder.WriteFile("data/uimenu/Pointer.layout",
                     "<Layout><Class classname=\"Pointer\"><CursorIndex> 0 </CursorIndex></Class>"
                     "<Class classname=\"Pointer\"><CursorIndex> 1 </CursorIndex></Class></Layout>");
    // The "or ''" covers the first script to run, when pageScripts is still nil. Running Game and
    // then LevelEditor leaves "Game LevelEditor ".
    for (const char* page : {"Game", "LevelEditor"})
        folder.WriteFile(std::string("SCRIPTS/GameStates/") + page + ".lua",
                         std::string("pageScripts = (pageScripts or '') .. '") + page + " '\nreturn {}\n");
    folder.WriteFile("SCRIPTS/startup.lua", StartupScript);
    folder.WriteFile("SCRIPTS/lgame.lua", LgameScript);
}

bool ManagersOnlyApp::OnInit()
{
    // MyApp's own OnInit is not called, so nothing beyond the managers is started.
    CreateManagers();
    return true;
}

StartUpRig::StartUpRig()
{
    // The tree is written before Open mounts it and makes the application.
    WriteStartUpTree(m_Data);
    Open(m_Data.Path(), 640, 480);
}

StartUpRig::StartUpRig(const std::string& gameData, unsigned width, unsigned height)
{
    Open(gameData, width, height);
}

void StartUpRig::Open(const std::string& gameData, unsigned width, unsigned height)
{
    Vorn::RegisterClasses();
    D3D8::SelectBackend(D3D8::Backend::Recording);
    D3D8::RecordingSetup::Inst().Defaults();
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    // With no folder given, "~" stays unmounted.
    if (!gameData.empty())
        files.Mount("~", gameData, System::FileAccessor::Read);
    files.Mount("@", m_User.Path(), System::FileAccessor::Read | System::FileAccessor::Write);
    // The program's own reading of a missing user file: graphic quality 0, 1024 by 768.
    m_Settings = static_cast<Vorn::GlobalInfo*>(Vorn::GlobalInfo::Inst());
    // These differ on purpose from the window size passed below: the default rig opens 640 by 480
    // while its settings say 1024 by 768.
    m_Settings->SetGraphicQuality(0);
    m_Settings->SetScreenWidth(1024);
    m_Settings->SetScreenHeight(768);
    m_App = std::make_unique<MyApp>("Glimmerdale ", static_cast<int>(width), static_cast<int>(height), 0,
                                    &m_DisplayInfo, m_Settings);
}

StartUpRig::~StartUpRig()
{
    // The start handed the settings to the globals, which shutdown deletes.
    if (m_Started)
        Stop();
    else
        delete m_Settings;
    Vorn::GameManager::Inst().ChangeState("");
    // The process-wide services start-up made that shutdown leaves to the end of the process.
    Scripting::ScriptingManager::DestroyInst();
    Localization::LocaleManager::DestroyInst();
    // Destroyed before the file accessor, which Open made first.
    m_App.reset();
    System::FileAccessor::DestroyInst();
    // Undoes what a test changed in the recording device's set-up, which outlives the rig.
    D3D8::RecordingSetup::Inst().Defaults();
}

bool StartUpRig::Start()
{
    // Set before Init, so a start that fails is still ended through Quit.
    m_Started = true;
    return m_App->Init();
}

void StartUpRig::Stop()
{
    if (m_Stopped)
        return;
    // Set before Quit, so a second call, even one made while quitting, returns at once.
    m_Stopped = true;
    m_App->Quit();
}

} // namespace ShellTest
