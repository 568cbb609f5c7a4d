// The game program in a real window on an X display, driven as a player drives it: real X input events
// through XTest (the `xdotool` command), at human timings, and pictures taken of the screen itself.
//
// The program runs in its game-data folder, with a private user folder as APPDATA, the single-instance
// lock off, SDL's X11 video driver and no sound card; its stdout and stderr go to "output.txt" in the
// user folder. Positions are in the window's pixels, from its top left corner. The object ends the
// program when it goes, if the program has not ended by itself.
#pragma once

#include "TestSupport/Picture.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace TestSupport
{

struct LiveRun
{
    std::string Program;
    std::string GameData;
    std::string UserFolder;
    // The X display (":N") the window opens on.
    std::string Display;
    // The window's title starts with it.
    std::string WindowTitle;
    std::vector<std::string> Arguments;
    std::vector<std::pair<std::string, std::string>> Environment;
};

// What a real-window test of the game takes from the test command: the program, its data and the folder
// that keeps the pictures (made when missing). `Missing` names what the command does not give.
struct LiveGameCommand
{
    std::string Program;
    std::string GameData;
    std::string PicturesFolder;
    std::string Missing;

    static LiveGameCommand Read();
    // The game's run in the user folder on the display. Mesa's software driver, unloaded as the display
    // closes, leaves blocks the leak check would report: the program's headless runs check its leaks.
    LiveRun Run(const std::string& userFolder, const std::string& display) const;
};

class LiveWindow
{
public:
    explicit LiveWindow(LiveRun run);
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Starts the program and waits (at most `milliseconds`) for its window to show; then puts the pointer
    // in the window's middle and the keyboard focus on it. False, with Failure() saying why, otherwise.
    bool Start(int milliseconds = 30000);
    const std::string& Failure() const { return m_Failure; }

    // The window's place on the screen, as found when it showed.
    int Left() const { return m_Left; }
    int Top() const { return m_Top; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // The pointer glides from where it is to (x, y) in steps, as a hand moves it, in about `milliseconds`.
    bool MoveTo(int x, int y, int milliseconds = 120);
    // Moves to (x, y), then presses `button` (1 left, 3 right) and lets it go `holdMilliseconds` later.
    bool Click(int x, int y, int holdMilliseconds = 90, int button = 1);
    // Presses the key (an X key name: "Return", "Escape", "space") and lets it go `holdMilliseconds` later.
    bool Tap(const std::string& key, int holdMilliseconds);
    // Presses `button` (1 left, 3 right) at `from`, glides to `to` over `milliseconds`, holds it there
    // `holdMilliseconds`, lets go.
    bool Drag(int fromX, int fromY, int toX, int toY, int milliseconds = 500, int holdMilliseconds = 80,
              int button = 1);
    // Moves to (x, y) and presses `button`, for a drag whose path MoveTo gives; Release lets it go.
    bool Press(int x, int y, int button = 1);
    bool Release(int button = 1);
    static void Pause(int milliseconds);

    // The window's part of the screen as it shows now; empty when it cannot be read.
    Picture Grab() const;
    // Grabs, and saves the picture as a PNG file too.
    Picture Screenshot(const std::string& pngPath) const;
    // Grabs every quarter second until `ready` holds of a picture or `milliseconds` have passed; saves the
    // last picture as a PNG file and gives it, with `met` saying whether it held.
    Picture WaitForPicture(const std::function<bool(const Picture&)>& ready, int milliseconds,
                           const std::string& pngPath, bool& met) const;

    // Whether the program still runs.
    bool Running();
    // Waits (at most `milliseconds`) for the program to end by itself: its exit status, -1 while it runs.
    int WaitForExit(int milliseconds);
    // Asks the program to end as the desktop does (SIGTERM), ends it hard when it does not within
    // `milliseconds`; its exit status.
    int Stop(int milliseconds = 10000);

private:
    bool Xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr);
    bool FindWindow();

    LiveRun m_Run;
    pid_t m_Program = -1;
    int m_ExitStatus = -1;
    std::string m_Failure;
    std::string m_WindowId;
    int m_Left = 0;
    int m_Top = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_PointerX = 0;
    int m_PointerY = 0;
};

} // namespace TestSupport
