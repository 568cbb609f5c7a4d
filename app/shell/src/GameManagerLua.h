// What the game manager's Lua package (GameManager.pkg) needs beyond the manager's own operations: the
// values of the module "Input", and the rows whose wrapper must not hand its arguments straight on (the
// game's name, material handles, addresses, event functions). The package calls each helper as a method
// of the manager, the object first, and under the name that its errors show.
#pragma once

#include "System/TString.h"

#include <cstdint>

namespace Vorn
{

class GameManager;

namespace GameManagerLua
{

// The module "Input": joystick buttons (the numbers of AddButtonEvent), the interface's character codes and
// DirectInput scan codes (the numbers of AddKeyboardEvent). The character codes are the interface's own,
// not ASCII; "KeyRawWebStop" is the grave-accent key.
enum InputConstant : int
{
    WJB_ButtonLeft = 0,
    WJB_ButtonRight = 1,
    WJB_ButtonDown = 2,
    WJB_ButtonUp = 3,
    WJB_ButtonPlus = 4,
    WJB_Button2 = 5,
    WJB_Button1 = 6,
    WJB_ButtonB = 7,
    WJB_ButtonA = 8,
    WJB_ButtonATmp = 9,
    WJB_ButtonMinus = 10,
    WJB_ButtonHome = 11,

    KeyAsciiEnter = 11,
    KeyAsciiWebStop = 232,
    KeyAsciiTab = 8,
    KeyAsciiDelete = 17,
    KeyAsciiBack = 7,
    KeyAsciiEscape = 27,
    KeyAsciiUp = 15,
    KeyAsciiDown = 5,
    KeyAsciiLeft = 10,
    KeyAsciiRight = 13,
    KeyAsciiPgUp = 255,
    KeyAsciiPgDown = 254,

    KeyRawEscapeCode = 1,
    KeyRawWebStop = 41,
    KeyRawACode = 30,
    KeyRawUpCode = 200,
    KeyRawDownCode = 208,
    KeyRawLeftCode = 203,
    KeyRawRightCode = 205,
    KeyRawDel = 211,
    KeyRawHome = 199,
    KeyRawEnd = 207,
    KeyRawPgUp = 201,
    KeyRawPgDown = 209,
    KeyRawNumPad0 = 82,
    KeyRawNumPad1 = 79,
    KeyRawNumPad2 = 80,
    KeyRawNumPad3 = 81,
    KeyRawNumPad4 = 75,
    KeyRawNumPad5 = 76,
    KeyRawNumPad6 = 77,
    KeyRawNumPad7 = 71,
    KeyRawNumPad8 = 72,
    KeyRawNumPad9 = 73,
    KeyRawNumSubtract = 74,
    KeyRawNumAdd = 78,
    KeyRawNull = 0,
    KeyLeftAlt = 56,
    KeyRightAlt = 184,
    KeyLeftCtrl = 29,
    KeyRightCtrl = 157,
    KeyBack = 14,
    KeyTab = 15,
    KeySpace = 57,
    KeyLeftShift = 42,
    KeyRightShift = 54,
};

// syscore's name of the game.
const char* GetGameName(const GameManager* self);

// A material's slot id travels through Lua as a light userdata; nil is no material (id 0), and so is a
// light userdata too wide to be an id.
void* LoadMaterial(GameManager* self, const System::TString& name);
void UnloadMaterial(GameManager* self, void* handle);

// A nil address or argument is the empty text.
void RunURL(GameManager* self, const char* address, const char* argument);

// The event rows: the argument at `functionIndex` of the calling state must be a Lua function, else no
// event is added (0, which is no identifier) and an ERROR is logged.
std::int32_t luahelper_AddButtonEvent(GameManager* self, int button, int functionIndex);
std::int32_t luahelper_AddKeyboardEvent(GameManager* self, int key, int functionIndex);
std::int32_t luahelper_AddPinchEvent(GameManager* self, int functionIndex);

} // namespace GameManagerLua
} // namespace Vorn
