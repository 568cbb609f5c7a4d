// The application object: the framework (System::IApplication) drives it when the game starts, runs a
// frame, stops, is resized, activated or typed into. Each frame the game advances in fixed steps of game
// time taken from the accumulated real time; the scene is drawn once, after the last step. MyApp also
// holds the application globals (user settings, state machine, draw batches, sound player, ...), the
// screen fader, the frame drawing, the display configuration and the mounting of the file systems.
//
// One MyApp exists per process; the static operations act on it (MyApp::Inst) and do nothing without
// it. Globals are null until initialisation fills them and are deleted by ReleaseGlobals. Main thread
// only.
#pragma once

#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "OSWin/Win32.h"
#include "System/IApplication.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "UI/GameDialogs.h"
#include "Vorn/LevelContext.h"

#include <cstdint>

namespace GameState
{
class ISMState;
class SM;
} // namespace GameState
namespace New3D
{
struct DisplayInfo;
}
namespace System
{
class IDataStream;
}
namespace UI
{
class DrawerUI;
}

namespace Vorn
{
class BackgroundManager;
class GlobalInfo;
class LevelEditor;
class SoundPlayer;
} // namespace Vorn

class MyApp : public System::IApplication
{
public:
    // The process-wide pointers initialisation fills; each object is owned here once set.
    struct Globals
    {
        Vorn::GlobalInfo* UserSettings = nullptr;
        GameState::SM* StateMachine = nullptr;
        Vorn::LitDrawBatch* LitBatch = nullptr;
        Vorn::ColoredDrawBatch* ColoredBatch = nullptr;
        Vorn::LitDrawBatch* SecondLitBatch = nullptr;
        Vorn::ColoredDrawBatch* SecondColoredBatch = nullptr;
        Vorn::SoundPlayer* SoundPlayer = nullptr;
        Localization::LocaleManager* LocaleManager = nullptr; // not owned
        Vorn::BackgroundManager* BackgroundManager = nullptr;
        Vorn::LightsManager* LightsManager = nullptr;
        // Drives the main camera; destroyed through its reflected destruction.
        Cam::CameraManager* CameraManager = nullptr;
        // The interface's drawer, which the widget manager fills each frame.
        UI::DrawerUI* UIDrawer = nullptr;
        // Frames per second over the last window of 21 drawn frames; 0 before the first window ends.
        float RealFrameRate = 0.0f;
        float BusyFrameRate = 0.0f;
        // True from the end of engine initialisation to the start of Shutdown.
        bool Initialised = false;
    };

    // A fade's completion callback, called with its argument.
    using FadeCallback = void (*)(void* argument);

    // `flags`: IApplication::FullScreen or 0. The display record and the user settings are the main
    // function's; the application hands them to engine initialisation.
    MyApp(const System::TString& title, int width, int height, unsigned flags,
          New3D::DisplayInfo* displayInfo, Vorn::GlobalInfo* userSettings);
    ~MyApp() override;

    // The running application, or null.
    static MyApp* Inst();
    Globals& GetGlobals() { return m_Globals; }

    // ---- accessors of the globals (null without an application)
    static Vorn::GlobalInfo* GetUserSettings();
    static GameState::SM* GetStateMachine();
    static Vorn::LitDrawBatch* GetLitDrawBatch();
    static Vorn::ColoredDrawBatch* GetColoredDrawBatch();
    static Vorn::LitDrawBatch* GetSecondLitDrawBatch();
    static Vorn::ColoredDrawBatch* GetSecondColoredDrawBatch();
    static Vorn::SoundPlayer* GetSoundPlayer();
    static Localization::LocaleManager* GetLocaleManager();
    // Writes each rate through its pointer when the pointer is not null.
    static void GetFrameRates(float* realRate, float* busyRate);

    // ---- the fixed-step frame loop (milliseconds throughout)

    // Steps the frame scaled by the entities manager's time scale; false once a close was requested.
    bool UpdateFrame(float elapsedMs);
    // The steps of one frame, its drawing or waiting; always true.
    bool StepFrame(float ms);
    // Fixed-step mode off runs one undrawn step a frame; each change draws one frame.
    static void SetFixedStepMode(bool fixed);
    static bool GetFixedStepMode();
    // The game time of a step, the reference step of normal speed, and the steps' multiplier.
    static void SetStep(float step);
    static float GetStep();
    static void SetReferenceStep(float step);
    static float GetReferenceStep();
    static void SetStepMultiplier(float multiplier);
    static float GetStepMultiplier();
    // The editor shortcut, read once a step: the current state when Left Shift, numeric-pad plus and Left
    // Ctrl are all down now and were not all down at the keyboard's previous read, and the state is the
    // level editor or derives from it; null otherwise.
    GameState::ISMState* FindEditorShortcutTarget();
    // Plays an interface sound through the sound player in group SG_UI at full volume.
    static bool PlayUISound(const System::TString& name);

    // ---- frame drawing

    // Draws and presents one frame: the scene (unless uiOnly), the draw batches, the 2D pass and the fade.
    static void DrawFrame(float elapsedMs, bool uiOnly);
    // Saves the renderer's projection and view into the two matrices and sets the 2D pass up: pixels with
    // the origin at the top left.
    static void Begin2D(Math::Mat4& projection, Math::Mat4& view);
    // Saves the back buffer of one frame to this PNG file (empty: none): frame `frame` (from 1), or with 0
    // the last frame of a run with a frame limit.
    static void SetScreenshotPath(const System::TString& path, unsigned frame = 0);

    // ---- the screen fader (durations in seconds; levels 0 clear to 1 covered)

    // Fades toward covered in `color` (its alpha is ignored); a running fade ends first, through its
    // callback. `visible` false runs the fade without drawing it.
    static void FadeOut(const Math::Color& color, float duration, FadeCallback callback, void* argument,
                        bool visible);
    // Fades toward clear in the current colour.
    static void FadeIn(float duration, FadeCallback callback, void* argument);
    static void UpdateFade(float elapsedMs);
    static void FinishFade();
    // Draws the overlay and ends the 2D pass begun by Begin2D, restoring both matrices.
    static void DrawFadeOverlay(const Math::Mat4& projection, const Math::Mat4& view);
    // The fade colour; its alpha is the fade level.
    static Math::Color GetFadeColor();

    // ---- the display configuration

    // Reads section "3d" of the stream into the record; keys that are missing keep the record's values.
    static bool ReadDisplayConfig(System::IDataStream& stream, New3D::DisplayInfo* info);
    // Fills the record from "@/AppConfig.ini", first copied from "~/appconfig.ini" when it is missing;
    // with neither, the defaults stay and a WARNING is logged.
    static void LoadDisplayConfig(New3D::DisplayInfo* info);

    // ---- window, activation and display switches

    // Resizes the display, the framework's size, the first camera's aspect and the interface.
    static bool ResizeEngine(int width, int height);
    // Ignored unless initialised: resumes the sounds, or pauses them and asks the scripts to pause.
    void PauseSounds(bool active);
    static void SetAntiAliasing(bool on);
    static void SetCastShadow(bool on);
    static void SetEnableFilter(bool on);
    static void SetupShadows();

    // ---- file systems and mounting

    // Makes the file accessor and registers the kinds "physfs" and "win32".
    static void InitFileSystems(bool useMemoryMappedFiles);
    // Mounts "~" (the package "game.pak" when present, then the data folder), "#" and "@", starts the log
    // file, then reads the mount configuration "FilesConfig.ini": beside the data, in the working folder, or
    // else in the game data itself (the package).
    static void MountFileSystems(const char* dataFolder);
    // Adds the mounts one configuration file declares (a native path, or "~/..." in the game data); false
    // only when it cannot be opened.
    static bool LoadMountConfig(const System::TString& configPath, const System::TString& dataFolder,
                                const char* executableFolder);
    // Rewrites a path that starts with "~", "#" or "@" into a native path, with "/" separators, simplified
    // and without trailing separators.
    static void ExpandPath(System::TString& path, const System::TString& dataFolder,
                           const char* executableFolder);
    // folder and name joined with "/" unless the folder is empty or ends with a separator.
    static void JoinPath(System::TString& out, const char* folder, const char* name);
    // The folder of an executable path: cut at its last separator, with a "code/Build" ending replaced by
    // the sibling "export".
    static System::TString ExecutableFolderOf(const System::TString& modulePath);
    // The user's data folder: "APPDATA" and "\Glimmerdale".
    static System::TString UserDataFolder();
    // Stops the log file and the file accessor (and the package library with it).
    static void ShutdownFileSystems();

    // ---- language, fonts, sounds and splash (start-up's steps)

    // Chooses the language ("currentlanguage" of "DATABASE/language.ini", else the system's; one the game
    // lacks gives the system's, then "English") and makes its locale current.
    static void SelectLanguage();
    // Replaces the current locale's translation groups by the game's six.
    static void LoadTranslations();
    // Loads the fonts "arial", "title" (outlined) and "commonText".
    static void LoadFonts();
    // Makes the sound player of the globals with the music mapping "Music" (registered as an enumeration)
    // and the groups' pacing and channels, and gives the widgets their click sound and sound callback.
    static void InitSounds();
    // Puts the logo on a white screen through the device and presents it once; the first frame replaces
    // it. Needs the open display.
    static void ShowSplash();
    // Makes the lights manager of the globals with the worlds' light setups (registered as the enumeration
    // "Light") and applies the setup "mountains".
    static void InitLights();
    // Makes the background manager of the globals with the worlds' background scenes (registered as the
    // enumeration "Background"), the lights and camera managers of the globals and its rotating camera
    // mode. Loads no background.
    static void InitBackgrounds();

    // ---- world variants of resource names

    // The names one resource takes in each world.
    struct WorldVariant
    {
        System::TString Mountains;
        System::TString Ice;
        System::TString Space;
    };
    // Lower-case texture names without extension to their world variants; filled once at start-up.
    static System::TMap<System::TString, WorldVariant> WorldVariants;
    // Adds the game's rows in order; a key already present keeps its row.
    static void FillWorldVariants();
    // The texture manager's name callback: repairs a "config/" path, serves the French "rate now" image,
    // and swaps a known texture for the variant of the current level's world (or of the last one seen),
    // except while a cinematic runs.
    static System::TString UpdateTextureName(const System::TString& name);
    // The mesh manager's name callback: the name followed by "_" and the current level's background; the
    // manager takes it only when such a mesh file exists.
    static System::TString UpdateMeshName(const System::TString& name);

    // ---- engine and game initialisation

    // Brings the engine up: the managers, the display (its frame rate capped at 60), the 20 ms step, the
    // input devices, the default resources, the world variants and their name callbacks, the language, the
    // splash, the classes' inheritance, the animations and templates, then the game, the shadows and the
    // user's settings. The window's width and height and the two sizes are not read. False, with an ERROR
    // line, only when the display cannot be opened; the step then stays as it was.
    bool InitEngine(HWND window, int width, int height, bool fullScreen, int firstSize, int secondSize,
                    New3D::DisplayInfo* displayInfo, Vorn::GlobalInfo* userSettings);
    // Builds the game on the engine: translations and fonts, the main camera and the camera manager, lights
    // and backgrounds, the state machine and the profiles, the sounds, the interface's drawer and the draw
    // batches, the pages; then runs the start-up script and the game manager's first update.
    static void InitGame();
    // Makes the first camera of the entities manager, registered at once, at `position` looking at
    // `lookAt`, with an editor controller, drawing into the main display list.
    static void CreateMainCamera(const Math::Vec3& position, const Math::Vec3& lookAt);
    // Opens every Lua binding package, then runs "SCRIPTS/startup.lua".
    static void RunStartupScript();

    // ---- the game pages

    // Loads the pointer layout and shows the pointer, then adds the play page "Game" and the level editor
    // "LevelEditor" to the state machine, neither current, each with its script, sounds, boxes, services
    // and camera modes.
    static void CreatePages();
    // The sounds of placing and deleting a piece.
    static void SetPageSounds(Vorn::LevelEditor& page);
    // Gives the page its six camera modes, new ones, and its blend time. A game or replay camera whose
    // template is missing or of another class is left out, with a WARNING; so is such a zoom camera.
    static void CreatePageCameras(Vorn::LevelEditor& page);

    // ---- start-up and shutdown

    // Creates the engine's managers in their fixed order.
    static void CreateManagers();
    // Loads the packed animation file of the game (each group under its own name) through the game
    // manager's LoadAnimations; a missing pack is a WARNING and no animations, and the load is still
    // tried. `verbose` logs each group.
    static void LoadAnimationPack(const char* pack, bool verbose);
    // The body of OnQuit: the globals and the managers go, in order; always true.
    bool Shutdown();
    // Deletes the objects of the globals, in order, skipping empty ones.
    void ReleaseGlobals();

protected:
    float GetDisplayRotation() const override { return 0.0f; }
    bool OnInit() override;
    bool OnUpdate(float elapsedMs) override;
    bool OnQuit() override;
    bool OnResize(int width, int height) override;
    void OnActivate(bool active) override;
    void OnCharacter(unsigned character, unsigned flags) override;

private:
    struct Fader
    {
        Math::Color Color{0.0f, 0.0f, 0.0f, 0.0f};
        float Rate = 0.0f;
        FadeCallback Callback = nullptr;
        void* Argument = nullptr;
        bool Visible = true;
        std::uint32_t Material = 0;
        bool MaterialLoaded = false;
    };
    struct FrameRates
    {
        unsigned Frames = 0;
        std::uint32_t BusyTime = 0;
        std::uint32_t WindowStart = 0;
        bool Started = false;
    };

    void RunStep(unsigned index, unsigned steps, float total);
    void MeasureFrameRates();
    // The editor's open, save and colour dialogs as in-game windows, each running frames of input and of
    // the interface until it is answered; installed unless others (a test's) already are.
    void InstallDialogs();
    void RemoveDialogs();

    New3D::DisplayInfo* m_DisplayInfo;
    Vorn::GlobalInfo* m_UserSettings;
    Globals m_Globals;
    UI::GameDialogs m_Dialogs;
    Fader m_Fader;
    FrameRates m_Rates;
    System::TString m_ScreenshotPath;
    unsigned m_ScreenshotFrame = 0;

    // Frame-loop values.
    float m_Accumulator = 0.0f;
    float m_Step = 1000.0f / 60.0f;
    float m_ReferenceStep = 1000.0f / 60.0f;
    float m_StepMultiplier = 1.0f;
    bool m_FixedStepMode = true;
    bool m_DrawRequest = false;
    bool m_FirstStep = true;
    std::uint32_t m_FrameStart = 0;
};
