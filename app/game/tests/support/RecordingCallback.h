// A game callback for the tests that keeps every notification as a word, in order: "win", "loose",
// "winstart", "waitplayer", "replayover", "anchor(cursor,held)".
#pragma once

#include "Vorn/IGame.h"

#include <string>
#include <vector>

namespace GameTest
{

class RecordingCallback : public Vorn::IGame::Callback
{
public:
    void OnWin() override { Calls.push_back("win"); }
    void OnLoose() override { Calls.push_back("loose"); }
    void OnWinStart() override { Calls.push_back("winstart"); }
    void OnWaitPlayer() override { Calls.push_back("waitplayer"); }
    void OnReplayOver() override { Calls.push_back("replayover"); }
    void OnAnchorEvent(int cursor, bool held) override
    {
        Calls.push_back("anchor(" + std::to_string(cursor) + "," + (held ? "1" : "0") + ")");
    }

    // How many of the calls are `word`.
    int Count(const std::string& word) const
    {
        int count = 0;
        for (const std::string& call : Calls)
            count += call == word ? 1 : 0;
        return count;
    }

    std::vector<std::string> Calls;
};

} // namespace GameTest
