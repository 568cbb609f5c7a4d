/*
 * Checks how SDL key symbols, mouse buttons and whole events become the input system's own codes.
 * The SDLKeys tests ask the lookup functions about one value at a time. The SDLEvents tests pass
 * an array of hand-built events to TranslateSDLEvents and compare the frame it fills, entry by
 * entry and in order. The builder functions zero an event and set only the fields given to them,
 * and nothing here starts SDL or opens a device.
 */
#include "sdl/SDLEvents.h"
#include "sdl/SDLKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

namespace
{

// An SDL symbol and the code KeyFromSDL must give for it. Within kKeys no code may appear twice; a
// second symbol for the same code belongs in the alias list.
struct KeyCase
{
    int symbol;
    unsigned char key;
};

// Every key of a PC keyboard with its DirectInput code.
const KeyCase kKeys[] = {
    {SDLK_ESCAPE, 0x01},      {SDLK_1, 0x02},           {SDLK_2, 0x03},
    {SDLK_3, 0x04},           {SDLK_4, 0x05},           {SDLK_5, 0x06},
    {SDLK_6, 0x07},           {SDLK_7, 0x08},           {SDLK_8, 0x09},
    {SDLK_9, 0x0A},           {SDLK_0, 0x0B},           {SDLK_MINUS, 0x0C},
    {SDLK_EQUALS, 0x0D},      {SDLK_BACKSPACE, 0x0E},   {SDLK_TAB, 0x0F},
    {SDLK_q, 0x10},           {SDLK_w, 0x11},           {SDLK_e, 0x12},
    {SDLK_r, 0x13},           {SDLK_t, 0x14},           {SDLK_y, 0x15},
    {SDLK_u, 0x16},           {SDLK_i, 0x17},           {SDLK_o, 0x18},
    {SDLK_p, 0x19},           {SDLK_LEFTBRACKET, 0x1A}, {SDLK_RIGHTBRACKET, 0x1B},
    {SDLK_RETURN, 0x1C},      {SDLK_LCTRL, 0x1D},       {SDLK_a, 0x1E},
    {SDLK_s, 0x1F},           {SDLK_d, 0x20},           {SDLK_f, 0x21},
    {SDLK_g, 0x22},           {SDLK_h, 0x23},           {SDLK_j, 0x24},
    {SDLK_k, 0x25},           {SDLK_l, 0x26},           {SDLK_SEMICOLON, 0x27},
    {SDLK_QUOTE, 0x28},       {SDLK_BACKQUOTE, 0x29},   {SDLK_LSHIFT, 0x2A},
    {SDLK_BACKSLASH, 0x2B},   {SDLK_z, 0x2C},           {SDLK_x, 0x2D},
    {SDLK_c, 0x2E},           {SDLK_v, 0x2F},           {SDLK_b, 0x30},
    {SDLK_n, 0x31},           {SDLK_m, 0x32},           {SDLK_COMMA, 0x33},
    {SDLK_PERIOD, 0x34},      {SDLK_SLASH, 0x35},       {SDLK_RSHIFT, 0x36},
    {SDLK_KP_MULTIPLY, 0x37}, {SDLK_LALT, 0x38},        {SDLK_SPACE, 0x39},
    {SDLK_CAPSLOCK, 0x3A},    {SDLK_F1, 0x3B},          {SDLK_F2, 0x3C},
    {SDLK_F3, 0x3D},          {SDLK_F4, 0x3E},          {SDLK_F5, 0x3F},
    {SDLK_F6, 0x40},          {SDLK_F7, 0x41},          {SDLK_F8, 0x42},
    {SDLK_F9, 0x43},          {SDLK_F10, 0x44},         {SDLK_NUMLOCK, 0x45},
    {SDLK_SCROLLOCK, 0x46},   {SDLK_KP7, 0x47},         {SDLK_KP8, 0x48},
    {SDLK_KP9, 0x49},         {SDLK_KP_MINUS, 0x4A},    {SDLK_KP4, 0x4B},
    {SDLK_KP5, 0x4C},         {SDLK_KP6, 0x4D},         {SDLK_KP_PLUS, 0x4E},
    {SDLK_KP1, 0x4F},         {SDLK_KP2, 0x50},         {SDLK_KP3, 0x51},
    {SDLK_KP0, 0x52},         {SDLK_KP_PERIOD, 0x53},   {SDLK_LESS, 0x56},
    {SDLK_F11, 0x57},         {SDLK_F12, 0x58},         {SDLK_F13, 0x64},
    {SDLK_F14, 0x65},         {SDLK_F15, 0x66},         {SDLK_KP_EQUALS, 0x8D},
    {SDLK_KP_ENTER, 0x9C},    {SDLK_RCTRL, 0x9D},       {SDLK_KP_DIVIDE, 0xB5},
    {SDLK_PRINT, 0xB7},       {SDLK_RALT, 0xB8},        {SDLK_PAUSE, 0xC5},
    {SDLK_HOME, 0xC7},        {SDLK_UP, 0xC8},          {SDLK_PAGEUP, 0xC9},
    {SDLK_LEFT, 0xCB},        {SDLK_RIGHT, 0xCD},       {SDLK_END, 0xCF},
    {SDLK_DOWN, 0xD0},        {SDLK_PAGEDOWN, 0xD1},    {SDLK_INSERT, 0xD2},
    {SDLK_DELETE, 0xD3},      {SDLK_LSUPER, 0xDB},      {SDLK_RSUPER, 0xDC},
    {SDLK_MENU, 0xDD},        {SDLK_POWER, 0xDE},
};

// A unicode of 0 stands for a key that types no character.
SDL_Event KeyEvent(bool down, SDLKey symbol, Uint16 unicode = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = symbol;
    event.key.keysym.unicode = unicode;
    return event;
}

// SDL counts mouse buttons from 1. The position matters for buttons 1 to 3, since their press and
// release also move the pointer there.
SDL_Event ButtonEvent(bool down, Uint8 button, Uint16 x = 0, Uint16 y = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// The value spans the whole Sint16 range, -32768 to 32767, and `which` is the index of the
// joystick.
SDL_Event AxisEvent(Uint8 which, Uint8 axis, Sint16 value)
{
    SDL_Event event{};
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.which = which;
    event.jaxis.axis = axis;
    event.jaxis.value = value;
    return event;
}

// Unlike mouse buttons, joystick buttons count from 0.
SDL_Event JoyButtonEvent(bool down, Uint8 which, Uint8 button)
{
    SDL_Event event{};
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = which;
    event.jbutton.button = button;
    return event;
}

} // namespace

TEST(SDLKeys, EveryKeyHasItsOwnDirectInputCode)
{
    std::map<unsigned char, int> seen;
    for (const KeyCase& c : kKeys)
    {
        EXPECT_EQ(Input::KeyFromSDL(c.symbol), c.key) << "SDL key " << c.symbol;
        // emplace refuses a code that is already in the map, so `second` is false for a duplicate.
        // The cast to int makes the message show a number instead of a character.
        EXPECT_TRUE(seen.emplace(c.key, c.symbol).second) << "code " << int(c.key) << " given twice";
    }
    // The navigation keys and the right-hand modifiers are not the keypad's or the left ones.
    for (int key : {0x9D, 0xB8, 0xC7, 0xC8, 0xC9, 0xCB, 0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3})
        EXPECT_TRUE(seen.count(static_cast<unsigned char>(key))) << std::hex << key;
    // The keypad codes run without a gap from 0x47 (7) to 0x53 (the period), 13 in all, so both
    // ends belong to the loop.
    for (int key = 0x47; key <= 0x53; ++key)
        EXPECT_TRUE(seen.count(static_cast<unsigned char>(key))) << std::hex << key;
}

TEST(SDLKeys, AliasesAndUnknownKeys)
{
    // Symbols that share a code with a key of kKeys. Some name the same key differently, as Meta
    // does for Super; others are the character on a key, so '!' gives the code of 1 (0x02) and '?'
    // that of the slash (0x35).
    const KeyCase aliases[] = {{SDLK_LMETA, 0xDB},    {SDLK_RMETA, 0xDC},     {SDLK_MODE, 0xB8},
                               {SDLK_SYSREQ, 0xB7},   {SDLK_BREAK, 0xC5},     {SDLK_EXCLAIM, 0x02},
                               {SDLK_QUESTION, 0x35}, {SDLK_UNDERSCORE, 0x0C}};
    for (const KeyCase& c : aliases)
        EXPECT_EQ(Input::KeyFromSDL(c.symbol), c.key) << c.symbol;
    // 0 means no key. The last three values lie outside the symbols SDL defines, so the lookup
    // must check its range at both ends.
    for (int symbol : std::initializer_list<int>{SDLK_UNKNOWN, SDLK_CLEAR, SDLK_WORLD_0, SDLK_WORLD_95,
                                                 SDLK_HELP, SDLK_EURO, SDLK_UNDO, SDLK_COMPOSE,
                                                 static_cast<int>(SDLK_LAST), -1, 100000})
        EXPECT_EQ(Input::KeyFromSDL(symbol), 0) << symbol;
}

TEST(SDLKeys, MouseButtonsAndTheWheel)
{
    // SDL numbers the middle button 2 and the right one 3, while here the right one is 1 and the
    // middle one 2, so the two change places. Buttons 4 and 5 are wheel steps of 120 up and down.
    // A button of -1 or a wheel of 0 means that the number is not of that sort; 0 and 6 are
    // neither.
    const struct
    {
        int sdl;
        int button;
        int wheel;
    } cases[] = {{1, 0, 0}, {2, 2, 0}, {3, 1, 0}, {4, -1, 120}, {5, -1, -120}, {0, -1, 0}, {6, -1, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Input::ButtonFromSDL(c.sdl), c.button) << c.sdl;
        EXPECT_EQ(Input::WheelFromSDL(c.sdl), c.wheel) << c.sdl;
    }
}

TEST(SDLEvents, BecomeTheSystemsEvents)
{
    using Type = Input::InputEvent::Type;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 300;
    motion.motion.y = 17;
    SDL_Event active{};
    active.type = SDL_ACTIVEEVENT;
    const SDL_Event events[] = {
        KeyEvent(true, SDLK_a, 'a'),
        KeyEvent(false, SDLK_a, 'a'),
        KeyEvent(true, SDLK_WORLD_3, 0xE9),
        motion,
        active,
        ButtonEvent(true, 3, 513, 692),
        ButtonEvent(false, 3, 520, 690),
        ButtonEvent(true, 4),
        ButtonEvent(false, 4),
        ButtonEvent(true, 5),
        ButtonEvent(false, 5),
    };
    Input::InputFrame frame;
    // Eleven events go in and eleven come out, but not one for one. A key press with a character
    // gives two, and so does each press or release of button 3, as a Move comes first. A key
    // release gives no character, SDLK_WORLD_3 only its character, and the active event and the
    // release of a wheel button give nothing.
    Input::TranslateSDLEvents(events, sizeof events / sizeof events[0], Input::JoystickState(), frame);
    // The code depends on the kind: key code, character, button number or wheel amount. A Move has
    // 0 there and its position in X and Y, checked after the loop.
    const struct
    {
        Type kind;
        int code;
        bool down;
    } expected[] = {{Type::Key, 0x1E, true},        {Type::Character, 'a', false}, {Type::Key, 0x1E, false},
                    {Type::Character, 0xE9, false}, {Type::Move, 0, false},        {Type::Move, 0, false},
                    {Type::Button, 1, true},        {Type::Move, 0, false},        {Type::Button, 1, false},
                    {Type::Wheel, 120, false},      {Type::Wheel, -120, false}};
    ASSERT_EQ(frame.Events.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < frame.Events.size(); ++i)
    {
        EXPECT_EQ(frame.Events[i].Kind, expected[i].kind) << i;
        EXPECT_EQ(frame.Events[i].Code, expected[i].code) << i;
        EXPECT_EQ(frame.Events[i].Down, expected[i].down) << i;
    }
    EXPECT_EQ(frame.Events[4].X, 300);
    EXPECT_EQ(frame.Events[4].Y, 17);
    // A button comes where it was pressed, even with no motion before it.
    EXPECT_EQ(frame.Events[5].X, 513);
    EXPECT_EQ(frame.Events[5].Y, 692);
    EXPECT_EQ(frame.Events[7].X, 520);
    EXPECT_EQ(frame.Events[7].Y, 690);
}

TEST(SDLEvents, JoystickChangesCarryTheWholeStateOfJoystickZero)
{
    // The state before the frame is the starting point: X and button 2 must show up in the first
    // event although no SDL event mentions them.
    Input::JoystickState before;
    before.X = 0.25f;
    before.Buttons[2] = 0x80;
    const SDL_Event events[] = {AxisEvent(0, 1, -32768),     JoyButtonEvent(true, 0, 0),
                                AxisEvent(1, 0, 32767),      AxisEvent(0, 2, 32767),
                                JoyButtonEvent(true, 0, 16), JoyButtonEvent(false, 0, 2),
                                AxisEvent(0, 0, 32767)};
    Input::InputFrame frame;
    Input::TranslateSDLEvents(events, sizeof events / sizeof events[0], before, frame);
    ASSERT_EQ(frame.Events.size(), 4u)
        << "other joysticks, axes beyond the stick and buttons beyond 15 are left";
    // Each entry is the state after one accepted change. The button mask goes from 0x4 (button 2
    // held) to 0x5 when button 0 goes down and to 0x1 when button 2 is released. Both ends of an
    // axis must reach full range, -32768 giving -1 and 32767 giving 1, which one common divisor
    // cannot do without a clamp.
    const struct
    {
        float x, y;
        unsigned buttons;
    } expected[] = {{0.25f, -1.0f, 0x4}, {0.25f, -1.0f, 0x5}, {0.25f, -1.0f, 0x1}, {1.0f, -1.0f, 0x1}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(frame.Events[i].Kind, Input::InputEvent::Type::Joystick);
        EXPECT_FLOAT_EQ(frame.Events[i].JoyX, expected[i].x) << i;
        EXPECT_FLOAT_EQ(frame.Events[i].JoyY, expected[i].y) << i;
        EXPECT_EQ(frame.Events[i].JoyButtons, expected[i].buttons) << i;
    }
}
