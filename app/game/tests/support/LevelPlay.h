// Plays a built level as the page does, headless: Play (the deterministic generator reset, the level
// built anew, a game started on the page's context over the page's level and play boxes with the page's
// checkpoint stream, the camera placed at the start), the fixed step (the entities' pre-pass, the game's
// update, every entity's update), Stop (the level cleared while the game still lives, then the game deleted)
// and Retry (the game time read, Stop, Play, the checkpoint restored). The stream is kept from one Play to
// the next.
#pragma once

#include "System/AutoMemStream.h"
#include "support/RecordingCallback.h"

#include <memory>

namespace Vorn
{
class Game;
}

namespace GameTest
{

class LevelBuilder;
class LevelRig;

class LevelPlay
{
public:
    using BuildLevel = void (*)(LevelBuilder& builder);
    static constexpr float StepMs = 20.0f;

    LevelPlay(LevelRig& rig, BuildLevel build, int cursorCount = 1);
    ~LevelPlay();
    LevelPlay(const LevelPlay&) = delete;
    LevelPlay& operator=(const LevelPlay&) = delete;

    // Starts a game unless one runs; the callback hears it from the start.
    void Play();
    void Stop();
    void Retry();
    // One fixed step of `dt` milliseconds.
    void Step(float dt = StepMs);
    void Steps(int count);

    bool IsPlaying() const { return m_Game != nullptr; }
    Vorn::Game& Game() { return *m_Game; }
    System::AutoMemStream& Stream() { return m_Stream; }
    RecordingCallback& Callback() { return m_Callback; }

private:
    LevelRig& m_Rig;
    BuildLevel m_Build;
    int m_CursorCount;
    // The page's stream: 512 bytes at first, growing.
    System::AutoMemStream m_Stream{512};
    RecordingCallback m_Callback;
    std::unique_ptr<Vorn::Game> m_Game;
};

} // namespace GameTest
