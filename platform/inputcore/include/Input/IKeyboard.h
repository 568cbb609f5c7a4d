// The keyboard device, read by DirectInput key codes.
//
// Key tables are 256 bytes indexed by DirectInput key code, 0x80 while a key is held, 0 otherwise. The
// keyboard keeps two: the current table and the previous one, which Read moves forward once a frame's
// events have been applied. Presses (and the repeats of a held key) go to the listeners as they are
// applied. An unavailable keyboard reads as every key up and tells no listener anything.
#pragma once

namespace Input
{

class InputManager;

// The DirectInput key codes of the keys read as held modifiers, of the numeric pad's plus and minus, and of
// Page Down (a scripted sequence's skip).
namespace Key
{
constexpr unsigned char LeftShift = 0x2A;
constexpr unsigned char RightShift = 0x36;
constexpr unsigned char LeftControl = 0x1D;
constexpr unsigned char RightControl = 0x9D;
constexpr unsigned char LeftAlt = 0x38;
constexpr unsigned char RightAlt = 0xB8;
constexpr unsigned char Space = 0x39;
constexpr unsigned char NumPadMinus = 0x4A;
constexpr unsigned char NumPadPlus = 0x4E;
constexpr unsigned char PageDown = 0xD1;
} // namespace Key

class IKeyListener
{
public:
    virtual ~IKeyListener() = default;
    // A key went down, or repeats while held.
    virtual void OnKeyPress(unsigned char key) = 0;
};

class IKeyboard
{
public:
    virtual ~IKeyboard() = default;

    // True when the keyboard can be read.
    virtual bool IsAvailable() const = 0;
    // previous := current, current := the key state after the frame's events; true when available.
    virtual bool Read() = 0;
    // Refreshes the last pressed key (and nothing else).
    virtual void Poll() = 0;
    // The current and the previous key tables (256 bytes each; never null).
    virtual const unsigned char* GetKeys() const = 0;
    virtual const unsigned char* GetPreviousKeys() const = 0;
    // As of the last Poll: the newest key that went down since the last Read, or 0.
    virtual unsigned char GetLastPressedKey() const = 0;

    // Whether a held key repeats (every key does unless told otherwise); its table entry is not affected.
    virtual void SetKeyRepeat(unsigned char key, bool repeats) = 0;
    // How long, in milliseconds, a key is held before it starts repeating.
    virtual void SetRepeatDelay(float milliseconds) = 0;

    // Listeners are not owned; a listener must be removed before it is destroyed.
    virtual void AddListener(IKeyListener* listener) = 0;
    virtual void RemoveListener(IKeyListener* listener) = 0;

    // The key table index of the key that types `character` on a US layout ('u' and 'U' give 0x16);
    // control codes 1 to 26 give the letter keys (17 is Q); 0 for any other character.
    static unsigned char GetKeyCode(char character);

    // Held in the current table; an unavailable keyboard holds no key. Shift, Ctrl and Alt count
    // either key of the pair.
    bool IsHeld(unsigned char key) const;
    bool IsShiftHeld() const { return IsHeld(Key::LeftShift) || IsHeld(Key::RightShift); }
    bool IsControlHeld() const { return IsHeld(Key::LeftControl) || IsHeld(Key::RightControl); }
    bool IsAltHeld() const { return IsHeld(Key::LeftAlt) || IsHeld(Key::RightAlt); }

private:
    // The input manager applies each frame through these.
    friend class InputManager;
    virtual void ApplyKey(unsigned char key, bool down) = 0;
    // `milliseconds` of the frame pass for the held keys.
    virtual void AdvanceTime(float milliseconds) = 0;
};

} // namespace Input
