/*
 * Takes the program from its command line to its main loop and back down again. WinMain sets the
 * order: class registration, physics, memory and file services, mounts, display choice, settings,
 * then the application itself. Each stage leans on earlier ones; the settings, for instance, are
 * read as XML objects from a mounted file and so need both the classes and the file systems. The
 * helpers above it parse switches, choose the display backend and merge the user's settings with
 * the display configuration. Bad input is mostly answered with a log line and a default, not with
 * an abort.
 */
#include "Vorn/StartUp.h"

#include "CF/ClassFactory.h"
#include "CF/XMLLoader.h"
#include "Input/InputManager.h"
#include "Input/Recording.h"
#include "New3D/DisplayInfo.h"
#include "OSWin/Files.h"
#include "OSWin/Window.h"
#include "System/Deterministic.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/Memory.h"
#include "System/MemoryManager.h"
#include "System/StandardLib.h"
#include "System/TVector.h"
#include "Vorn/GameManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/MyApp.h"
#include "Vorn/PhysicsSetup.h"
#include "Vorn/RegisterClasses.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Vorn
{

namespace
{

const char* const UserSettingsPath = "@/UserConfig.ini";
constexpr WORD LargeIconId = 109;
constexpr WORD SmallIconId = 110;

// A whole number of at least 1, or false.
bool ReadCount(const char* text, unsigned& value)
{
    char* end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    // The end pointer rejects trailing text, so "12x" fails. The minus sign needs its own test
    // because strtoul accepts it and wraps the result, and a number too large for the type comes
    // back as the maximum, which the upper limit catches. The output is written only on success.
    if (end == text || *end != '\0' || text[0] == '-' || number == 0 || number > 1000000000ul)
        return false;
    value = static_cast<unsigned>(number);
    return true;
}

bool ReadMilliseconds(const char* text, float& value)
{
    char* end = nullptr;
    const float number = std::strtof(text, &end);
    // Written as a negated range so that "nan", for which every comparison is false, is refused
    // together with zero, negatives and infinity. The limit is one hour.
    if (end == text || *end != '\0' || !(number > 0.0f && number <= 3600000.0f))
        return false;
    value = number;
    return true;
}

// The size given here matters only to direct callers of ReadUserSettings, since ReadStartSettings
// overwrites it with that of the display record.
GlobalInfo* NewDefaultSettings()
{
    auto* settings = static_cast<GlobalInfo*>(GlobalInfo::Inst());
    settings->SetGraphicQuality(0);
    settings->SetScreenWidth(1024);
    settings->SetScreenHeight(768);
    return settings;
}

void PlayRecording(const System::TString& path, const MyApp& app)
{
    Input::Recording recording;
    // A recording that does not load is passed over and the program runs on with its normal input.
    if (recording.Load(path))
        Input::InputManager::Inst().Play(recording, app.GetWidth(), app.GetHeight());
}

} // namespace

StartOptions ReadStartOptions(int argc, const char* const* argv)
{
    StartOptions options;
    // Starts at 1 to skip the program's name.
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        const bool takesValue =
            std::strcmp(argument, "--frames") == 0 || std::strcmp(argument, "--frame-time") == 0 ||
            std::strcmp(argument, "--play-input") == 0 || std::strcmp(argument, "--screenshot") == 0 ||
            std::strcmp(argument, "--screenshot-frame") == 0;
        if (!takesValue)
        {
            // Arguments that are not switches with a value are joined by single spaces, in their
            // order, and reach the game manager as its parameters.
            if (!options.CommandLine.empty())
                options.CommandLine += " ";
            options.CommandLine += argument;
            continue;
        }
        // The next argument is consumed whatever it looks like. With "--frames --screenshot a.png"
        // the value of --frames is "--screenshot", which is refused with a warning, and "a.png"
        // lands in the command line. A switch at the very end gets null and is refused too.
        const char* value = i + 1 < argc ? argv[++i] : nullptr;
        bool good = value && *value;
        if (good && std::strcmp(argument, "--frames") == 0)
            good = ReadCount(value, options.FrameLimit);
        else if (good && std::strcmp(argument, "--screenshot-frame") == 0)
            good = ReadCount(value, options.ScreenshotFrame);
        else if (good && std::strcmp(argument, "--frame-time") == 0)
            good = ReadMilliseconds(value, options.FrameTime);
        else if (good && std::strcmp(argument, "--play-input") == 0)
            options.InputRecording = value;
        else if (good)
            options.Screenshot = value;
        if (!good)
            Tprintf("WARNING> Ignoring the switch '%s': it needs a good value\n", argument);
    }
    return options;
}

// The dummy driver outranks a screen: ":0" with no driver named gives OpenGL, ":0" with "dummy"
// gives the recording device, and so does a null or empty display.
D3D8::Backend ChooseDisplayBackend(const char* display, const char* videoDriver)
{
    const bool dummyVideo = videoDriver && std::strcmp(videoDriver, "dummy") == 0;
    if (display && *display && !dummyVideo)
    {
        Tprintf("Display : an OpenGL window on the screen '%s'\n", display);
        return D3D8::Backend::OpenGL;
    }
    Tprintf("Display : no screen (%s), running headless on the recording device: nothing is shown\n",
            dummyVideo ? "SDL's dummy video driver" : "no X display");
    return D3D8::Backend::Recording;
}

GlobalInfo* ReadStartSettings(New3D::DisplayInfo* info)
{
    // Has to come first, because the width and height copied below are taken from this record.
    MyApp::LoadDisplayConfig(info);
    GlobalInfo* settings = ReadUserSettings();
    Tprintf("%d,%d\n", static_cast<int>(info->Width), static_cast<int>(info->Height));
    // The application configuration wins over the user file.
    settings->SetScreenWidth(static_cast<int>(info->Width));
    settings->SetScreenHeight(static_cast<int>(info->Height));
    // Whatever the configuration said.
    info->WaitVSync = true;
    return settings;
}

// The caller gets an object to own, either the first GlobalInfo in the file or a default one; it
// does not get null for a missing or unsuitable file.
GlobalInfo* ReadUserSettings()
{
    // The reader needs the class; a second registration does nothing.
    GlobalInfo::RegClass();
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(
        files ? files->Open(UserSettingsPath, System::FileAccessor::Read) : nullptr);
    if (!stream)
        return NewDefaultSettings();
    System::TVector<CF::IPropContainer*> objects;
    CF::XMLLoader loader(*stream);
    loader.Load(&objects, 0, CF::LoadingSessionHolder(), true, nullptr);
    GlobalInfo* settings = nullptr;
    for (CF::IPropContainer* object : objects)
    {
        // The class test guards the cast, as the file may hold objects of other kinds. Those, and
        // any further GlobalInfo after the first, are destroyed here because nobody else receives
        // them.
        if (!settings &&
            CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), GlobalInfo::StaticClassId))
            settings = static_cast<GlobalInfo*>(object);
        else
            object->Destruct(true);
    }
    if (settings)
        return settings;
    Tprintf("WARNING> '%s' holds no user settings: using the defaults\n", UserSettingsPath);
    return NewDefaultSettings();
}

} // namespace Vorn

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, const Vorn::StartOptions& options,
            int /*showCommand*/)
{
    System::KeepFreedMemory();
    // Must precede ReadStartSettings, whose XML reader creates objects by class.
    Vorn::RegisterClasses();
    System::Deterministic::Init();
    Vorn::InitPhysics();
    Vorn::StartPhysicsEngine();
    System::MemoryManager::CreateInst();
    System::FileAccessor::CreateInst();
    InitStandardLib();
    MyApp::InitFileSystems(true);
    // The working folder, at any length.
    char* workingFolder = _getcwd(nullptr, 0);
    const System::TString dataFolder(workingFolder ? workingFolder : ".");
    // With a null buffer _getcwd allocates the string itself, so it is freed here, after the copy
    // has been made. If the call failed the folder is "." and freeing null does nothing.
    std::free(workingFolder);
    MyApp::MountFileSystems(dataFolder.c_str());
    // After the mounts, so that the log file holds the choice.
    D3D8::SelectBackend(Vorn::ChooseDisplayBackend(std::getenv("DISPLAY"), std::getenv("SDL_VIDEODRIVER")));

    // The display record lives as long as the program.
    auto displayInfo = std::make_unique<New3D::DisplayInfo>();
    Vorn::GlobalInfo* userSettings = Vorn::ReadStartSettings(displayInfo.get());
    const int width = static_cast<int>(displayInfo->Width);
    const int height = static_cast<int>(displayInfo->Height);

    MyApp app(System::TString(System::GetGameName()) + " ", width, height,
              displayInfo->FullScreen ? unsigned{System::IApplication::FullScreen} : 0u, displayInfo.get(),
              userSettings);
    app.SetIcons(LoadIconA(instance, MAKEINTRESOURCEA(Vorn::LargeIconId)),
                 LoadIconA(instance, MAKEINTRESOURCEA(Vorn::SmallIconId)), instance);
    app.SetFrameLimit(options.FrameLimit);
    app.SetFixedFrameTime(options.FrameTime);
    MyApp::SetScreenshotPath(options.Screenshot, options.ScreenshotFrame);
    Vorn::GameManager::Inst().AddAppParameter(options.CommandLine);

    // Playback waits for a successful Init.
    if (app.Init() && !options.InputRecording.empty())
        Vorn::PlayRecording(options.InputRecording, app);
    app.Run();
    // Engine initialisation hands the user settings to the globals, which shutdown deletes; a start that
    // failed before it (no video) leaves them here.
    const bool settingsHandedOver = app.GetGlobals().UserSettings == userSettings;
    // The ownership test above is made before this call because the shutdown deletes the settings;
    // afterwards it would be too late to ask who holds them.
    app.Quit();
    if (!settingsHandedOver)
        delete userSettings;
    // The services go down after the application has quit, physics first and the memory manager
    // last.
    Vorn::StopPhysicsEngine();
    MyApp::ShutdownFileSystems();
    System::MemoryManager::DestroyInst();
    return app.GetExitStatus();
}
