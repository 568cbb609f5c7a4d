// The page's key handler on the root widget.
#include "Input/InputManager.h"
#include "Msg/Message.h"
#include "Vorn/Game.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/SAPlayerControl.h"

namespace Vorn
{

namespace
{

// DirectInput key codes.
constexpr unsigned char KeyEscape = 0x01;
constexpr unsigned char KeyTab = 0x0F;
constexpr unsigned char KeyPageDown = 0xD1;
constexpr unsigned char KeyF = 0x21;
constexpr unsigned char KeyV = 0x2F;
constexpr unsigned char KeyJ = 0x24;
constexpr unsigned char KeyNumPadPlus = 0x4E;
constexpr unsigned char KeyDelete = 0xD3;
constexpr unsigned char KeyLeftShift = 0x2A;
constexpr unsigned char KeyLeftControl = 0x1D;
constexpr unsigned char KeyRightControl = 0x9D;
constexpr unsigned char KeyLeftAlt = 0x38;
constexpr unsigned char KeyRightAlt = 0xB8;

// The keyboard's key states; null when the keyboard is not available, so no key counts as held.
const unsigned char* HeldKeys()
{
    Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
    return keyboard.IsAvailable() ? keyboard.GetKeys() : nullptr;
}

bool EitherHeld(const unsigned char* keys, unsigned char left, unsigned char right)
{
    return keys && (keys[left] || keys[right]);
}

} // namespace

bool LevelEditor::OnKeyPress(UI::Widget* /*widget*/, Msg::Message* message, void* /*user*/)
{
    if (!message)
        return false;
    const unsigned char key = static_cast<unsigned char>(message->GetIntData() & 0xFF);
    const unsigned char* keys = HeldKeys();
    const bool ctrl = EitherHeld(keys, KeyLeftControl, KeyRightControl);
    const bool alt = EitherHeld(keys, KeyLeftAlt, KeyRightAlt);
    switch (key)
    {
    case KeyPageDown:
        // While a level script has taken control away, the key skips the sequence instead.
        if (m_Game && !SAPlayerControl::GetControl())
            break;
        ScriptedEvent("OnPauseSound");
        break;
    case KeyEscape:
        ScriptedEvent("OnPauseSound");
        break;
    case KeyTab:
        if (m_Game)
            break;
        if (m_EditMode == ModeSplineEditing)
            OnSelectTool(nullptr, nullptr, nullptr);
        else if (m_EditMode == ModeDecorationPainting)
            EndDecorationPainting();
        else if (!IsBusy())
            StartSplineEditing(nullptr, nullptr, nullptr);
        break;
    case KeyF:
        if (ctrl && alt && m_Game && m_Game->GetGame())
            m_Game->GetGame()->ProcessCheatCode(VORN_LOSE_WORD);
        break;
    case KeyV:
        if (ctrl && alt && m_Game && m_Game->GetGame())
            m_Game->GetGame()->ProcessCheatCode(VORN_WIN_WORD);
        break;
    case KeyJ:
        m_GridShown = !m_GridShown;
        break;
    case KeyNumPadPlus:
        // With Left Shift and Left Ctrl the key belongs to the developer panels' chord.
        if (!(keys && keys[KeyLeftShift] && keys[KeyLeftControl]))
            m_DuplicateRequest = true;
        break;
    case KeyDelete:
        DeleteSelection();
        break;
    default:
        break;
    }
    return false;
}

} // namespace Vorn
