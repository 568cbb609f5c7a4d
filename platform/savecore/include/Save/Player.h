// A player known to the save library. This build has one: the local player, always signed in.
#pragma once

#include "System/TString.h"

namespace Save
{

class Player
{
public:
    // 0 while nobody is signed in; 1 for a signed-in player.
    int GetStatus() const { return 1; }
    // The platform's identifier of the player; empty for a local player without an account, whose
    // profiles the game files under "$default$".
    const System::TString& GetPlayerID() const { return m_PlayerID; }

private:
    System::TString m_PlayerID;
};

} // namespace Save
