#include "UI/GameDialogs.h"

#include "ColorDialog.h"
#include "FileDialog.h"

#include "Input/InputManager.h"
#include "System/Log.h"
#include "UI/WidgetManager.h"

namespace UI
{

void GameDialogs::SetHooks(PumpHook pump, FrameHook frame)
{
    m_Pump = std::move(pump);
    m_Frame = std::move(frame);
}

bool GameDialogs::Run(const bool& answered, const char* what)
{
    WidgetManager* manager = WidgetManager::Inst();
    if (!manager || !m_Pump)
    {
        Tprintf(
            "WARNING> The %s dialog cannot run without the interface and an input pump: it is cancelled\n",
            what);
        return false;
    }
    while (!answered)
    {
        float elapsed = 0.0f;
        if (!m_Pump(elapsed))
            return false;
        manager->Update(elapsed);
        // The step has read the input: a press or release held back behind it counts from the next one,
        // as in the game's own frames (a click's release would otherwise never reach the dialog).
        Input::InputManager::Inst().EndStep();
        if (m_Frame)
            m_Frame();
    }
    return true;
}

bool GameDialogs::ShowFileDialog(OPENFILENAMEA& dialog, bool save)
{
    FileDialog fileDialog(dialog, save);
    return fileDialog.GetWindow().IsOpen() &&
           Run(fileDialog.GetWindow().AnsweredFlag(), save ? "save" : "open") && fileDialog.Finish();
}

bool GameDialogs::ShowColorDialog(CHOOSECOLORA& dialog)
{
    ColorDialog colorDialog(dialog);
    return colorDialog.GetWindow().IsOpen() && Run(colorDialog.GetWindow().AnsweredFlag(), "colour") &&
           colorDialog.Finish();
}

} // namespace UI
