/*
 * Drives the program through xdotool commands and reads its window back from the screen through
 * Xlib. Start launches the program and polls FindWindow until the window's place is known; pointer
 * moves and grabs then build on that stored place, so Start must come first and a window that
 * moves later is not followed. The pointer's position is tracked here too, not asked from the
 * server. The methods that ask about or end the program share m_ExitStatus, which is -1 until the
 * ended program was collected and keeps its status from then on.
 */
#include "TestSupport/LiveWindow.h"

#include "ChildProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace TestSupport
{

namespace
{

// xdotool's sleep takes seconds: 90 gives "0.090", and a negative time gives "0.000".
std::string Seconds(int milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::max(0, milliseconds) / 1000.0);
    return text;
}

// The value of NAME=value in xdotool's --shell output; -1 when it is missing.
int ShellValue(const std::string& output, const std::string& name)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, name.size() + 1, name + "=") == 0)
            return std::atoi(line.c_str() + name.size() + 1);
    return -1;
}

// How a channel's bits sit in a pixel: its shift and its width.
void MaskShape(unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    // A mask of 0xF800 gives shift 11 and 5 bits, 0xFF00 gives shift 8 and 8 bits. An empty mask
    // gives 0 and 0, which ChannelByte turns into 0.
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1)
    {
        mask >>= 1;
        ++bits;
    }
}

std::uint8_t ChannelByte(unsigned long pixel, int shift, int bits)
{
    // With no bits the scaling below would divide by zero.
    if (bits == 0)
        return 0;
    const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
    // Stretches the channel to the full byte: of 5 bits, 31 becomes 255 and 16 becomes 131.
    return std::uint8_t(value * 255 / ((1ul << bits) - 1));
}

} // namespace

LiveGameCommand LiveGameCommand::Read()
{
    LiveGameCommand command;
    const struct
    {
        const char* Variable;
        std::string LiveGameCommand::*Value;
        const char* What;
    } named[] = {
        {"VORN_GAME_PROGRAM", &LiveGameCommand::Program, "the game program"},
        {"VORN_DEMO_DATA", &LiveGameCommand::GameData, "the demo data's folder"},
        {"VORN_SCREENSHOT_DIR", &LiveGameCommand::PicturesFolder, "the folder that keeps the pictures"}};
    // Each row fills its field through a member pointer. The loop goes on past a variable that is
    // not set, so Missing gathers a line for each of them.
    for (const auto& entry : named)
    {
        if (const char* value = std::getenv(entry.Variable))
            command.*entry.Value = value;
        else
            command.Missing +=
                std::string("the test command names no ") + entry.What + " (" + entry.Variable + ")\n";
    }
    // With an error code, a folder that cannot be made does not throw here.
    std::error_code ignored;
    if (!command.PicturesFolder.empty())
        std::filesystem::create_directories(command.PicturesFolder, ignored);
    return command;
}

LiveRun LiveGameCommand::Run(const std::string& userFolder, const std::string& display) const
{
    const char* sanitizer = std::getenv("LSAN_OPTIONS");
    // Options already set are kept and the switch follows them: "a=1" becomes
    // "a=1:detect_leaks=0".
    const std::string leakOptions = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    return LiveRun{
        Program, GameData, userFolder, display, "Glimmerdale", {}, {{"LSAN_OPTIONS", leakOptions}}};
}

LiveWindow::LiveWindow(LiveRun run) : m_Run(std::move(run)) {}

LiveWindow::~LiveWindow()
{
    if (m_Program > 0 && m_ExitStatus < 0)
        Stop();
}

bool LiveWindow::Start(int milliseconds)
{
    ChildStart start;
    start.Arguments = {m_Run.Program};
    start.Arguments.insert(start.Arguments.end(), m_Run.Arguments.begin(), m_Run.Arguments.end());
    start.WorkingFolder = m_Run.GameData;
    start.OutputFile = m_Run.UserFolder + "/output.txt";
    start.Variables = {{"DISPLAY", m_Run.Display},
                       {"APPDATA", m_Run.UserFolder},
                       {"VORN_NO_INSTANCE_LOCK", "1"},
                       {"SDL_VIDEODRIVER", "x11"},
                       {"SDL_AUDIODRIVER", "dummy"}};
    // Added last: the child sets the variables in order and overwrites, so the run's own values
    // win over those above.
    start.Variables.insert(start.Variables.end(), m_Run.Environment.begin(), m_Run.Environment.end());
    m_Program = StartChild(start);
    if (m_Program <= 0)
    {
        m_Failure = "the program '" + m_Run.Program + "' could not be started";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The window is looked for before the program and the clock are checked, so even a limit of 0
    // makes one try.
    while (!FindWindow())
    {
        // Running also stores the exit status that the message below gives.
        if (!Running())
        {
            m_Failure =
                "the program ended with status " + std::to_string(m_ExitStatus) + " before its window showed";
            return false;
        }
        if (std::chrono::steady_clock::now() >= end)
        {
            m_Failure = "no window titled '" + m_Run.WindowTitle + "' showed on " + m_Run.Display;
            return false;
        }
        Pause(100);
    }
    // The first glide of MoveTo starts from this spot, so it must match where the pointer is put
    // next.
    m_PointerX = m_Width / 2;
    m_PointerY = m_Height / 2;
    Xdotool({"mousemove", std::to_string(m_Left + m_PointerX), std::to_string(m_Top + m_PointerY)});
    // Tap names no window: its keys go to whichever window has the focus.
    Xdotool({"windowfocus", m_WindowId});
    return true;
}

bool LiveWindow::FindWindow()
{
    std::string found;
    // xdotool reads the name as a regular expression. '^' ties it to the title's start, and
    // special characters in WindowTitle would act as such.
    if (!Xdotool({"search", "--onlyvisible", "--name", "^" + m_Run.WindowTitle}, &found) || found.empty())
        return false;
    // The search prints one window id a line; the first is taken.
    m_WindowId = found.substr(0, found.find('\n'));
    std::string geometry;
    if (!Xdotool({"getwindowgeometry", "--shell", m_WindowId}, &geometry))
        return false;
    m_Left = ShellValue(geometry, "X");
    m_Top = ShellValue(geometry, "Y");
    m_Width = ShellValue(geometry, "WIDTH");
    m_Height = ShellValue(geometry, "HEIGHT");
    // ShellValue gives -1 for a missing size, so an incomplete answer counts as not found and
    // Start tries again.
    return m_Width > 0 && m_Height > 0;
}

// One call may chain several xdotool commands. Their sleeps run inside the call, so together they
// must fit in the ten seconds RunCommand allows by default.
bool LiveWindow::Xdotool(const std::vector<std::string>& arguments, std::string* output)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int status = -1;
    std::string text = RunCommand(command, {{"DISPLAY", m_Run.Display}}, status);
    if (output)
        *output = std::move(text);
    return status == 0;
}

bool LiveWindow::MoveTo(int x, int y, int milliseconds)
{
    // A step every 10 ms or so, as a mouse reports motion.
    const int steps = std::max(1, milliseconds / 10);
    // The whole glide goes into one xdotool call, so that starting a process does not slow each
    // step. In 120 ms from x 0 to 100 there are 12 steps with 10 ms between them, and the third is
    // at 25. Below 20 ms there is one step, a plain jump.
    std::vector<std::string> arguments;
    for (int step = 1; step <= steps; ++step)
    {
        const double along = double(step) / steps;
        const int atX = int(std::lround(m_PointerX + (x - m_PointerX) * along));
        const int atY = int(std::lround(m_PointerY + (y - m_PointerY) * along));
        arguments.insert(arguments.end(),
                         {"mousemove", std::to_string(m_Left + atX), std::to_string(m_Top + atY)});
        // No sleep after the last step: the pointer has arrived.
        if (step < steps)
            arguments.insert(arguments.end(), {"sleep", Seconds(milliseconds / steps)});
    }
    m_PointerX = x;
    m_PointerY = y;
    return Xdotool(arguments);
}

bool LiveWindow::Click(int x, int y, int holdMilliseconds, int button)
{
    if (!MoveTo(x, y))
        return false;
    // A hand rests a moment on the spot before it presses.
    Pause(60);
    const std::string name = std::to_string(button);
    // Press, hold and release share one call, so the hold is not lengthened by starting another
    // process.
    return Xdotool({"mousedown", name, "sleep", Seconds(holdMilliseconds), "mouseup", name});
}

bool LiveWindow::Tap(const std::string& key, int holdMilliseconds)
{
    // --delay 0: the hold is the only wait between the press and the release.
    return Xdotool(
        {"keydown", "--delay", "0", key, "sleep", Seconds(holdMilliseconds), "keyup", "--delay", "0", key});
}

bool LiveWindow::Drag(int fromX, int fromY, int toX, int toY, int milliseconds, int holdMilliseconds,
                      int button)
{
    if (!Press(fromX, fromY, button))
        return false;
    const bool moved = MoveTo(toX, toY, milliseconds);
    Pause(holdMilliseconds);
    // Release stands first so that it runs even when the glide failed; the other way round, &&
    // would skip it and leave the button down.
    return Release(button) && moved;
}

bool LiveWindow::Press(int x, int y, int button)
{
    if (!MoveTo(x, y) || !Xdotool({"mousedown", std::to_string(button)}))
        return false;
    // Gives the program time to take in the press before a motion follows.
    Pause(80);
    return true;
}

bool LiveWindow::Release(int button)
{
    return Xdotool({"mouseup", std::to_string(button)});
}

void LiveWindow::Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Reads the root window, so whatever covers the program's window is in the picture as well. Each
// grab opens and closes its own connection to the display.
Picture LiveWindow::Grab() const
{
    ::Display* display = XOpenDisplay(m_Run.Display.c_str());
    if (!display)
        return {};
    const int screen = DefaultScreen(display);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);
    // Cut to the screen, because XGetImage fails with an X error for an area that reaches past the
    // root window. On a screen 1024 wide, a window at 900 with a width of 300 gives 124 columns.
    const int left = std::clamp(m_Left, 0, screenWidth);
    const int top = std::clamp(m_Top, 0, screenHeight);
    const int width = std::min(m_Width, screenWidth - left);
    const int height = std::min(m_Height, screenHeight - top);
    Picture picture;
    XImage* image = width > 0 && height > 0 ? XGetImage(display, RootWindow(display, screen), left, top,
                                                        unsigned(width), unsigned(height), AllPlanes, ZPixmap)
                                            : nullptr;
    if (image)
    {
        int shifts[3];
        int bits[3];
        // The image's own masks say where each colour sits, so the code is not tied to one pixel
        // layout.
        MaskShape(image->red_mask, shifts[0], bits[0]);
        MaskShape(image->green_mask, shifts[1], bits[1]);
        MaskShape(image->blue_mask, shifts[2], bits[2]);
        std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
        std::uint8_t* out = rgb.data();
        // Rows from the top, and red, green, blue for each pixel: the order Picture expects.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                for (int channel = 0; channel < 3; ++channel)
                    *out++ = ChannelByte(pixel, shifts[channel], bits[channel]);
            }
        XDestroyImage(image);
        picture = Picture(unsigned(width), unsigned(height), std::move(rgb));
    }
    XCloseDisplay(display);
    return picture;
}

Picture LiveWindow::Screenshot(const std::string& pngPath) const
{
    Picture picture = Grab();
    picture.WritePng(pngPath);
    return picture;
}

Picture LiveWindow::WaitForPicture(const std::function<bool(const Picture&)>& ready, int milliseconds,
                                   const std::string& pngPath, bool& met) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Picture picture = Grab();
    // An empty picture is never shown to `ready`. This first look comes before the clock is asked,
    // so a limit of 0 still checks once.
    met = !picture.Empty() && ready(picture);
    while (!met && std::chrono::steady_clock::now() < end)
    {
        Pause(250);
        picture = Grab();
        met = !picture.Empty() && ready(picture);
    }
    // Saved whether or not `ready` held, so a wait that failed leaves the last picture to look at.
    picture.WritePng(pngPath);
    return picture;
}

bool LiveWindow::Running()
{
    // Once a status is stored the program has been collected, and waitpid could not give it a
    // second time.
    if (m_Program <= 0 || m_ExitStatus >= 0)
        return false;
    // A limit of 0 asks once and does not wait.
    m_ExitStatus = WaitForChild(m_Program, 0);
    return m_ExitStatus < 0;
}

int LiveWindow::WaitForExit(int milliseconds)
{
    if (m_Program > 0 && m_ExitStatus < 0)
        m_ExitStatus = WaitForChild(m_Program, milliseconds);
    return m_ExitStatus;
}

int LiveWindow::Stop(int milliseconds)
{
    // A collected program must not be signalled: its process id may by then belong to another
    // process.
    if (m_Program > 0 && m_ExitStatus < 0)
        m_ExitStatus = EndChild(m_Program, milliseconds);
    return m_ExitStatus;
}

} // namespace TestSupport
