// A page of the tests' own: a scripted state with a bound type of its own, as the level editor has.
#pragma once

#include "GameState/ScriptedState.h"

struct lua_State;

int tolua_PageState_open(lua_State* state);

namespace StateTest
{

class PageState : public GameState::ScriptedState
{
public:
    const char* GetToluaType() const override { return ToluaType; }
    void Mark() { ++Marks; }

    int Marks = 0;
    const char* ToluaType = "StateTest::PageState";
};

} // namespace StateTest
