// The keyboard over the input system: fed the frame's key events by the input manager, it keeps the
// frame's key table, publishes it on Read, and makes the repeats of the newest held key.
#pragma once

#include "Input/IKeyboard.h"
#include "OSWin/Win32.h"
#include "System/TVector.h"

namespace Input
{

class DirectInput;

class DXKeyboard : public IKeyboard
{
public:
    // Live when `input` is the opened input system, absent when it is null. The window and the three
    // flags are not used: the program has one window, and keys always come from it.
    DXKeyboard(DirectInput* input, HWND window, bool, bool, bool);

    bool IsAvailable() const override { return m_Available; }
    bool Read() override;
    void Poll() override;
    const unsigned char* GetKeys() const override { return m_Current; }
    const unsigned char* GetPreviousKeys() const override { return m_Previous; }
    unsigned char GetLastPressedKey() const override { return m_LastPressed; }
    void SetKeyRepeat(unsigned char key, bool repeats) override { m_NoRepeat[key] = !repeats; }
    void SetRepeatDelay(float milliseconds) override;
    void AddListener(IKeyListener* listener) override;
    void RemoveListener(IKeyListener* listener) override;

    // Milliseconds between two repeats of a held key.
    static constexpr float kRepeatIntervalMs = 1000.0f / 30.0f;

private:
    void ApplyKey(unsigned char key, bool down) override;
    void AdvanceTime(float milliseconds) override;
    void Press(unsigned char key);

    bool m_Available;
    unsigned char m_Frame[256] = {};
    unsigned char m_Current[256] = {};
    unsigned char m_Previous[256] = {};
    bool m_NoRepeat[256] = {};
    unsigned char m_NewestPress = 0;
    unsigned char m_LastPressed = 0;
    float m_RepeatDelayMs = 500.0f;
    // The key that repeats (the newest held one that may), how long it has been held, and when it next
    // repeats.
    unsigned char m_RepeatKey = 0;
    float m_HeldMs = 0.0f;
    float m_NextRepeatMs = 0.0f;
    System::TVector<IKeyListener*> m_Listeners;
};

} // namespace Input
