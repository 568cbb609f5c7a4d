// The application object of the framework: the window's title, icons and size, and the frame loop. The
// program's shell derives from it. At most one exists; the libraries reach it through the static calls.
//
// Init starts SDL's events, names the window and calls OnInit; the graphics device then opens the one
// window itself (SDL 1.2 makes the window and its context in one call). Run pumps the events of each frame
// (quit ends the loop; a resize goes to OnResize, activation to OnActivate, typed characters to
// OnCharacter; every event goes to the installed input layer) and calls OnUpdate with the frame's elapsed
// milliseconds until it returns false. Quit calls OnQuit. Main thread only.
#pragma once

#include "System/TString.h"

#include <cstdint>

struct HICON__;
struct HINSTANCE__;

namespace System
{

class IFrameInput;

class IApplication
{
public:
    // Creation flags.
    enum Flags : unsigned
    {
        FullScreen = 2,
    };
    // The flag OnCharacter receives: the character's key is going down, so the character is typed.
    static constexpr unsigned CharacterKeyDown = 1;

    IApplication(const IApplication&) = delete;
    IApplication& operator=(const IApplication&) = delete;
    virtual ~IApplication();

    // The running application, or null.
    static IApplication* Inst();
    // How far the display is turned, in radians; 0 when there is no application.
    static float GetDeviceRotation();
    // The input layer the pump feeds each frame (not owned), or null; it may be installed before the
    // application exists.
    static void SetFrameInput(IFrameInput* input);
    static IFrameInput* GetFrameInput();

    // Before Init: the window's large and small icons and the program's instance (none is owned).
    void SetIcons(HICON__* largeIcon, HICON__* smallIcon, HINSTANCE__* instance);
    // Starts SDL's video events (with typed characters), sets the window title and calls OnInit. False,
    // with the exit status 1, when SDL cannot start or OnInit fails.
    bool Init();
    // The frame loop; returns at once when Init did not succeed.
    void Run();
    // Calls OnQuit once and stops SDL.
    void Quit();
    // 0 after a clean run, 1 when Init failed.
    int GetExitStatus() const { return m_ExitStatus; }

    // For scripted and headless runs. Every frame takes `milliseconds` instead of the clock's time (0: the
    // clock again). With a frame limit, Run ends after that many frames (0: no limit).
    void SetFixedFrameTime(float milliseconds) { m_FixedFrameTime = milliseconds; }
    void SetFrameLimit(unsigned frames) { m_FrameLimit = frames; }
    // Frames begun by Run so far; during a frame its number, from 1.
    unsigned GetFrameNumber() const { return m_FrameNumber; }
    // True during the last frame of a run with a frame limit.
    bool IsLastFrame() const { return m_FrameLimit != 0 && m_FrameNumber == m_FrameLimit; }
    // One frame's events and elapsed time; false when a quit event came. Run calls it for each frame, and
    // so may a loop that runs inside a frame until the user answers (an in-game dialog).
    bool PumpFrame(float& elapsedMs);

    const TString& GetTitle() const { return m_Title; }
    unsigned GetCreationFlags() const { return m_Flags; }
    // The window's current size in pixels; the shell writes it when the display is resized.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int width, int height);
    HICON__* GetLargeIcon() const { return m_LargeIcon; }
    HICON__* GetSmallIcon() const { return m_SmallIcon; }
    HINSTANCE__* GetInstanceHandle() const { return m_Instance; }

protected:
    // Becomes the running application until destroyed. `flags`: a mask of Flags.
    IApplication(const TString& title, int width, int height, unsigned flags);
    IApplication();

    virtual float GetDisplayRotation() const = 0;

    // The slots the loop calls; the framework's own answer to those a program leaves alone.
    virtual bool OnInit() { return true; }
    // False ends the run loop.
    virtual bool OnUpdate(float /*elapsedMs*/) { return false; }
    virtual bool OnQuit() { return true; }
    // A file dropped on the window; this build's window takes no drops.
    virtual void OnDragAndDrop(const TString& /*path*/) {}
    virtual bool OnResize(int width, int height);
    virtual void OnActivate(bool /*active*/) {}
    // A typed character (a code point); `flags` is CharacterKeyDown, the flag the interface types on.
    virtual void OnCharacter(unsigned /*character*/, unsigned /*flags*/) {}

private:
    TString m_Title;
    int m_Width = 0;
    int m_Height = 0;
    unsigned m_Flags = 0;
    HICON__* m_LargeIcon = nullptr;
    HICON__* m_SmallIcon = nullptr;
    HINSTANCE__* m_Instance = nullptr;
    bool m_Initialised = false;
    bool m_SDLStarted = false;
    bool m_Quit = false;
    int m_ExitStatus = 0;
    float m_FixedFrameTime = 0.0f;
    unsigned m_FrameLimit = 0;
    unsigned m_FrameNumber = 0;
    std::uint32_t m_LastFrameTime = 0;
};

} // namespace System
