/*
 * Turns mouse and key gestures into the text of an input recording. Each gesture appends event
 * lines tagged with a frame number, and Recording sorts a copy of them and writes them under their
 * frame headers, so gestures may be added in any order and a script can be extended after it was
 * written out. The two level functions at the end only combine clicks and drags at frames counted
 * from the level's start.
 */
#include "support/DemoInput.h"

#include <algorithm>
#include <utility>

namespace ShellTest
{

void InputScript::Add(int frame, std::string line)
{
    m_Events.push_back(Event{frame, std::move(line)});
}

InputScript& InputScript::Click(int x, int y, int at)
{
    Add(at, "move " + std::to_string(x) + " " + std::to_string(y));
    Add(at, "button 0 down");
    Add(at + 1, "button 0 up");
    return *this;
}

InputScript& InputScript::Key(int code, int at)
{
    Add(at, "key " + std::to_string(code) + " down");
    Add(at + 1, "key " + std::to_string(code) + " up");
    return *this;
}

InputScript& InputScript::Drag(int fromX, int fromY, int toX, int toY, int at, int moveFrames, int holdFrames)
{
    Add(at, "move " + std::to_string(fromX) + " " + std::to_string(fromY));
    Add(at, "button 0 down");
    for (int step = 1; step <= moveFrames; ++step)
    {
        // Multiplying before dividing makes the last step land exactly on the target: from 663 to
        // 512 in 60 frames, step 1 gives 661 and step 60 gives 512.
        const int x = fromX + (toX - fromX) * step / moveFrames;
        const int y = fromY + (toY - fromY) * step / moveFrames;
        Add(at + step, "move " + std::to_string(x) + " " + std::to_string(y));
    }
    Add(at + moveFrames + holdFrames, "button 0 up");
    return *this;
}

int InputScript::Carry(int fromX, int fromY, int toX, int toY, int lift, int at)
{
    constexpr int LiftFrames = 10;
    constexpr int CarryFrames = 30;
    constexpr int LowerFrames = 10;
    constexpr int HoldFrames = 25;
    Add(at, "move " + std::to_string(fromX) + " " + std::to_string(fromY));
    Add(at, "button 0 down");
    // Shared by the three legs below, so each goes on where the one before ended. With `at` 0 the
    // lift ends at frame 10, the carry at 40 and the lowering at 50; the release is at 75 and 76
    // is returned.
    int frame = at;
    const auto moveTo = [&](int fromX, int fromY, int toX, int toY, int frames)
    {
        for (int step = 1; step <= frames; ++step)
            Add(++frame, "move " + std::to_string(fromX + (toX - fromX) * step / frames) + " " +
                             std::to_string(fromY + (toY - fromY) * step / frames));
    };
    moveTo(fromX, fromY, fromX, fromY - lift, LiftFrames);
    moveTo(fromX, fromY - lift, toX, toY - lift, CarryFrames);
    moveTo(toX, toY - lift, toX, toY, LowerFrames);
    frame += HoldFrames;
    Add(frame, "button 0 up");
    return frame + 1;
}

std::string InputScript::Recording(int frames) const
{
    std::vector<Event> events = m_Events;
    // The sort must be stable: events of one frame keep the order they were added in, so a click's
    // move still comes before its button press.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    std::string text = "size 1024 768\n";
    auto next = events.begin();
    for (int frame = 0; frame < frames; ++frame)
    {
        text += "frame " + std::to_string(frame) + " 20\n";
        // Events at frame `frames` or later are left out. Frame numbers must not be negative, as
        // such an event would sort first and hold back all those after it.
        for (; next != events.end() && next->frame == frame; ++next)
            text += next->line + "\n";
    }
    return text;
}

InputScript& PlayFirstLevel(InputScript& script, int levelStart, bool bridged)
{
    script.Click(GoX, GoY, levelStart + 60);
    if (bridged)
        script.Drag(PlankX, PlankY, BridgeX, BridgeY, levelStart + 100, 60, 25);
    return script;
}

InputScript& DriveVehicleLevel(InputScript& script, int levelStart, int letGoAt)
{
    // The creatures walk to the car and climb aboard in about five seconds; the cursor then moves ahead at
    // one pace, for 120 frames at most.
    constexpr int HeldAt = 360;
    constexpr int MoveFrames = 120;
    // `letGoAt` must lie beyond HeldAt. At 420 the cursor moves for 60 frames, half the way, and
    // is let go at once; at 600 it goes the whole way and is held for another 120.
    const int moving = std::min(MoveFrames, letGoAt - HeldAt);
    script.Click(GoX, GoY, levelStart + 60);
    script.Drag(CarX, CarY, CarX + (DriveToX - CarX) * moving / MoveFrames, CarY, levelStart + HeldAt, moving,
                letGoAt - HeldAt - moving);
    return script;
}

} // namespace ShellTest
