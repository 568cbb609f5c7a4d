// The in-game dialogs of the editor: their frames pump the application's input and draw the interface
// alone, so the level stands still behind them.
#include "OSWin/Dialogs.h"
#include "Vorn/GameManager.h"
#include "Vorn/MyApp.h"

void MyApp::InstallDialogs()
{
    if (OSWin::GetDialogs())
        return;
    m_Dialogs.SetHooks(
        [this](float& elapsedMs)
        {
            if (PumpFrame(elapsedMs))
                return true;
            // The window was closed under the dialog: the program ends after it.
            Vorn::GameManager::Inst().RequestClose();
            return false;
        },
        // The whole frame: the level stays on the screen behind the window, as it stood.
        [] { DrawFrame(0.0f, false); });
    OSWin::SetDialogs(&m_Dialogs);
}

void MyApp::RemoveDialogs()
{
    if (OSWin::GetDialogs() == &m_Dialogs)
        OSWin::SetDialogs(nullptr);
}
