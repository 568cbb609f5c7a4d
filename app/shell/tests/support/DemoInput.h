// Recorded inputs for runs of the game on its demo data (the text form of Input::Recording): frames of
// 20 ms on a 1024 by 768 window, and the places on that window where the demo's screens take clicks.
#pragma once

#include <string>
#include <vector>

namespace ShellTest
{

// The left button's presses, moves and releases and the keys' presses at given frames, written as a
// recording.
class InputScript
{
public:
    // Pressed at (x, y) in frame `at` and released in the next.
    InputScript& Click(int x, int y, int at);
    // The key of scan code `code` pressed in frame `at` and released in the next.
    InputScript& Key(int code, int at);
    // Pressed at `from` in frame `at`, moved in a straight line to `to` over `moveFrames` frames, held
    // there `holdFrames` frames, then released.
    InputScript& Drag(int fromX, int fromY, int toX, int toY, int at, int moveFrames, int holdFrames);
    // As a hand lays a plank: pressed at `from` in frame `at`, lifted `lift` pixels, carried across to
    // above `to`, lowered onto it, held there and released; the frame after the release.
    int Carry(int fromX, int fromY, int toX, int toY, int lift, int at);
    // `frames` frames holding the events so far.
    std::string Recording(int frames) const;

private:
    struct Event
    {
        int frame;
        std::string line;
    };
    void Add(int frame, std::string line);

    std::vector<Event> m_Events;
};

// Where a click chooses the first player on the players' screen; the key that plays the planet's chosen
// level (a new player's first).
constexpr int FirstPlayerX = 512;
constexpr int FirstPlayerY = 226;
constexpr int ReturnKey = 28;
// The key that skips a scripted sequence.
constexpr int PageDownKey = 209;

// The first demo level, as its camera frames it: the Go button under the level, the plank lying beyond
// the gap and the place over the gap where, let go, it bridges it.
constexpr int GoX = 512;
constexpr int GoY = 691;
constexpr int PlankX = 663;
constexpr int PlankY = 435;
constexpr int BridgeX = 512;
constexpr int BridgeY = 428;

// Which way world +x runs across a demo level's play view: the first level's plank lies at +x of its gap.
constexpr int WorldXOnScreen = PlankX < BridgeX ? -1 : 1;

// The vehicle level as its camera frames it: the car standing by the checkpoint's exit, and the place
// ahead of it, past the pit, where a drive takes the cursor.
constexpr int CarX = GoX - WorldXOnScreen * 236;
constexpr int CarY = 437;
constexpr int DriveToX = GoX + WorldXOnScreen * 251;

// The door level as its camera frames it: the red button above the way from the checkpoint.
constexpr int ButtonX = GoX - WorldXOnScreen * 234;
constexpr int ButtonY = 403;
// The spawner level as its camera frames it: the red button on its post beyond the goal.
constexpr int PostButtonX = GoX + WorldXOnScreen * 265;
constexpr int PostButtonY = 412;

// The level of the crusher and the flame thrower as its camera frames it: the shield plank lying between
// the two trenches and the one lying before the goal, and the places over the first and the second trench
// where, lowered, they cover them.
constexpr int BetweenTrenchesPlankX = GoX + WorldXOnScreen * 79;
constexpr int GoalPlankX = GoX + WorldXOnScreen * 268;
constexpr int ShieldPlankY = PlankY;
constexpr int CrusherTrenchX = GoX;
constexpr int FlameTrenchX = GoX + WorldXOnScreen * 167;
constexpr int OverTrenchY = BridgeY;

// The canon level as its camera frames it: the aimed canon over the pit, and how far to its right a drag
// from it rolls the cursor's tilt two 22.5 degree steps up.
constexpr int CanonX = GoX - WorldXOnScreen * 77;
constexpr int CanonY = 400;
constexpr int CanonTiltUpX = CanonX + 140;

// The bomb and fan level as its camera frames it once the blast's view has passed: the Wind fan in the
// pit, and the frame at which the creatures, blocked until the blast, are on their way to it.
constexpr int FanX = GoX - WorldXOnScreen * 44;
constexpr int FanY = 510;
constexpr int FanClickFrame = 520;

// The vehicle level played from frame `levelStart`: Go pressed once the creatures wait in their
// checkpoint, then, once they are aboard, the car held and the cursor taken ahead of it, where it stays
// until the car is let go at frame `letGoAt` (from the level's start).
InputScript& DriveVehicleLevel(InputScript& script, int levelStart, int letGoAt);

// The first level played from frame `levelStart`, when its page begins: Go pressed once the creatures
// wait in their checkpoint, then, when `bridged`, the plank dragged over the gap before the creatures
// reach it.
InputScript& PlayFirstLevel(InputScript& script, int levelStart, bool bridged);

} // namespace ShellTest
