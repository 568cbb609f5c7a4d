#include "Input/DXKeyboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Input
{

namespace
{

constexpr unsigned char kHeld = 0x80;

} // namespace

DXKeyboard::DXKeyboard(DirectInput* input, HWND /*window*/, bool, bool, bool) : m_Available(input != nullptr)
{
}

bool DXKeyboard::Read()
{
    if (!m_Available)
        return false;
    std::memcpy(m_Previous, m_Current, sizeof m_Current);
    std::memcpy(m_Current, m_Frame, sizeof m_Frame);
    m_NewestPress = 0;
    return true;
}

void DXKeyboard::Poll()
{
    m_LastPressed = m_NewestPress;
}

void DXKeyboard::SetRepeatDelay(float milliseconds)
{
    if (std::isfinite(milliseconds))
        m_RepeatDelayMs = std::max(milliseconds, 0.0f);
}

void DXKeyboard::AddListener(IKeyListener* listener)
{
    if (listener && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void DXKeyboard::RemoveListener(IKeyListener* listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

void DXKeyboard::ApplyKey(unsigned char key, bool down)
{
    if (!m_Available || key == 0)
        return;
    if (!down)
    {
        m_Frame[key] = 0;
        if (key == m_RepeatKey)
            m_RepeatKey = 0;
        return;
    }
    // A key already down is no new press.
    if (m_Frame[key])
        return;
    m_Frame[key] = kHeld;
    m_NewestPress = key;
    // Like a keyboard, only the newest held key repeats.
    m_RepeatKey = m_NoRepeat[key] ? 0 : key;
    m_HeldMs = 0.0f;
    m_NextRepeatMs = m_RepeatDelayMs;
    Press(key);
}

void DXKeyboard::AdvanceTime(float milliseconds)
{
    if (m_RepeatKey == 0 || !(milliseconds > 0.0f) || !std::isfinite(milliseconds))
        return;
    m_HeldMs += milliseconds;
    if (m_HeldMs < m_NextRepeatMs)
        return;
    // At most one repeat a frame: after a long frame the repeats start over rather than flood the
    // listeners with a backlog.
    m_NextRepeatMs += kRepeatIntervalMs;
    if (m_NextRepeatMs <= m_HeldMs)
        m_NextRepeatMs = m_HeldMs + kRepeatIntervalMs;
    Press(m_RepeatKey);
}

void DXKeyboard::Press(unsigned char key)
{
    // A listener may remove itself (or another) while it is told.
    const System::TVector<IKeyListener*> listeners = m_Listeners;
    for (IKeyListener* listener : listeners)
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
            listener->OnKeyPress(key);
}

} // namespace Input
