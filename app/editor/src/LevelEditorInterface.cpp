// The page's side of the interface: the layer switch, the busy test, the widgets found when the page
// begins, the developer panels and the release of the interface when it ends.
#include "Entities/EntitiesManager.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/InterfaceNames.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/SoundPlayer.h"

namespace Vorn
{

namespace
{

// The developer windows, top-level in the layout.
const char* const DebugPanels[] = {"/LightEditor", "/Profiler"};

UI::Widget* FindWidget(const System::TString& path)
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    return widgets ? widgets->FindWidget(path, false) : nullptr;
}

} // namespace

void LevelEditor::SetLayerVisible(int layer, bool visible)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.SetVisible(layer, visible);
    if (layer == entities.GetRenderingLayerId("Gizmo", true))
        Utilities::GizmoDrawer::Inst().SetEnabled(visible);
}

bool LevelEditor::IsBusy() const
{
    return m_EditMode != ModeIdle || m_PressActive || m_LinkSource != nullptr;
}

UI::Widget* LevelEditor::FindGameWidget(const char* name) const
{
    return FindWidget(GameUIPath + name);
}

void LevelEditor::SetUpEditorWidgets()
{
    // The layer must exist before the layer buttons are made.
    Entities::EntitiesManager::Inst().GetRenderingLayerId("Gizmo", true);

    if (m_Context && m_Context->Background)
        m_Context->Background->SetEditorFlags(true, true);

    for (const char* path : DebugPanels)
        if (UI::Widget* panel = FindWidget(path))
            if (m_Context && m_Context->DebugPanelsShown)
                panel->Show(false);

    m_AliveCounter = FindGameWidget("/Alive");
    m_ToSaveCounter = FindGameWidget("/ToSave");
    m_StatsLabel = FindGameWidget("/Stats");
    m_PressACheck = FindGameWidget("/PressA");
}

void LevelEditor::ToggleDebugPanels()
{
    if (!m_Context)
        return;
    m_Context->DebugPanelsShown = !m_Context->DebugPanelsShown;
    const bool shown = m_Context->DebugPanelsShown;
    for (const char* path : DebugPanels)
    {
        UI::Widget* panel = FindWidget(path);
        if (!panel)
            continue;
        if (!panel->GetVisible() && shown)
        {
            panel->Show(false);
        }
        else if (!shown && panel->GetVisible())
        {
            panel->Hide();
            ClearSelection();
        }
    }
}

void LevelEditor::ReleaseInterface()
{
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        if (UI::Widget* root = widgets->GetRoot())
            root->UnregisterEvent(m_KeyEventHandle);
    m_KeyEventHandle = nullptr;

    for (const char* path : DebugPanels)
        if (UI::Widget* panel = FindWidget(path))
            panel->Hide();

    ClearLevel(false, true);

    if (m_Context && m_Context->Sounds)
        m_Context->Sounds->StopChannel(EndSoundEntry);

    m_CurrentInventoryWindow = nullptr;
    m_MountainWindow = nullptr;
    m_IceWindow = nullptr;
    m_VolcanoWindow = nullptr;
    m_SpaceWindow = nullptr;
    m_CenterPieceWindow = nullptr;
    m_PropPanel = nullptr;
    m_AliveCounter = nullptr;
    m_ToSaveCounter = nullptr;
    m_StatsLabel = nullptr;
    m_PressACheck = nullptr;
    m_LayerButtons.clear();
}

} // namespace Vorn
