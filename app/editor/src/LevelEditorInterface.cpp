// The page's side of the interface: the layer switch, the busy test, the widgets found and bound when the
// page begins (inventory windows, property panel, layer buttons, toolbar, light editor), the toolbar's and
// the world tabs' handlers, the developer panels and the release of the interface when it ends.
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "System/Log.h"
#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/ScrollText.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/InterfaceNames.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Light.h"
#include "Vorn/LightsManager.h"
#include "Vorn/SoundPlayer.h"

#include <cstdint>

namespace Vorn
{

namespace
{

// The developer windows, top-level in the layout.
const char* const DebugPanels[] = {"/LightEditor", "/Profiler"};

// Null stands for both a missing widget and a missing manager, so callers test the result before
// they use it.
UI::Widget* FindWidget(const System::TString& path)
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    return widgets ? widgets->FindWidget(path, false) : nullptr;
}

// Accepts null and answers false, so the result of a search can be tested in one step before it is
// cast.
bool InterfaceInherits(const UI::Widget* widget, System::ClassId id)
{
    return widget && CF::ClassFactory::Inst().InheritsFrom(widget->GetClassId(), id);
}

// A layer button's name is this prefix and the layer's name; its text shows the name's first characters.
const char* const LayerButtonPrefix = "Layer_";
// "Background" is shown as "Backgroun", while "Gizmo" fits whole. The button's own name keeps the
// full layer name.
constexpr std::size_t LayerButtonTextLength = 9;
// The gap between two layer buttons, in the page's fractions.
constexpr float LayerButtonGap = 0.005f;

using EditorHandler = bool (LevelEditor::*)(UI::Widget*, Msg::Message*, void*);

// The toolbar buttons below the page root and the inventory container that the page binds when found.
struct ToolbarButton
{
    // Begins with a slash, as it is appended to the inventory container's path.
    const char* Name;
    EditorHandler Handler;
};
// One that the layout lacks is passed over silently, unlike Play and Stop below, whose absence is
// logged.
const ToolbarButton OptionalToolbarButtons[] = {
    {"/InventoryWindowNew", &LevelEditor::OnNewLevelButton},
    {"/InventoryWindowOpen", &LevelEditor::OnOpenLevelButton},
    {"/InventoryWindowImport", &LevelEditor::OnImportLevelButton},
    {"/InventoryWindowSave", &LevelEditor::OnSaveLevelButton},
    {"/InventoryWindowSaveas", &LevelEditor::OnSaveLevelAsButton},
    {"/InventoryWindowMain", &LevelEditor::OnMainButton},
    {"/InventoryWindowSelect", &LevelEditor::OnSelectTool},
    {"/InventoryWindowMove", &LevelEditor::StartSplineEditing},
    {"/InventoryWindowErase", &LevelEditor::MergeOrSplitSplines},
    {"/InventoryWindowGlobal", &LevelEditor::OnGlobalButton},
};
// Play and Stop: the layout must have them.
const ToolbarButton RequiredToolbarButtons[] = {
    {"/InventoryWindowPlay", &LevelEditor::OnPlayButton},
    {"/InventoryWindowStop", &LevelEditor::OnStopButton},
};

} // namespace

// Gizmos are switched in their drawer as well as in the entities manager, so hiding the "Gizmo"
// layer also turns off the lines and boxes drawn through it.
void LevelEditor::SetLayerVisible(int layer, bool visible)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.SetVisible(layer, visible);
    if (layer == entities.GetRenderingLayerId("Gizmo", true))
        Utilities::GizmoDrawer::Inst().SetEnabled(visible);
}

// True in every edit mode but the idle one, and in idle mode while a press is held or a link is
// being drawn. The file commands, Main and Global refuse to act meanwhile, so spline editing has
// to be left first.
bool LevelEditor::IsBusy() const
{
    return m_EditMode != ModeIdle || m_PressActive || m_LinkSource != nullptr;
}

// The name needs its leading slash, and the result is null when the layout has no such widget.
UI::Widget* LevelEditor::FindGameWidget(const char* name) const
{
    return FindWidget(GameUIPath + name);
}

void LevelEditor::SetUpEditorWidgets()
{
    // The layer must exist before the layer buttons are made.
    Entities::EntitiesManager::Inst().GetRenderingLayerId("Gizmo", true);

    // A page that only plays binds no toolbar, tabs or layer buttons.
    if (!m_GameMode)
        SetUpEditingWidgets();

    if (m_Context && m_Context->Background)
        m_Context->Background->SetEditorFlags(true, true);

    // Whether the panels show is kept in the context and not in the page, so a new page brings
    // back panels that were open when the last one ended.
    for (const char* path : DebugPanels)
        if (UI::Widget* panel = FindWidget(path))
            if (m_Context && m_Context->DebugPanelsShown)
                panel->Show(false);

    m_AliveCounter = FindGameWidget("/Alive");
    m_ToSaveCounter = FindGameWidget("/ToSave");
    m_StatsLabel = FindGameWidget("/Stats");
    m_PressACheck = FindGameWidget("/PressA");
}

// The world windows are looked up before the tabs are bound, because the tab table copies these
// pointers.
void LevelEditor::SetUpEditingWidgets()
{
    const System::TString inventory = LevelEditorPath + InventoryPath;
    m_CenterPieceWindow = FindWidget(LevelEditorPath + InventoryWindowCenterPiecePath);
    m_IceWindow = FindWidget(LevelEditorPath + InventoryWindowIcePath);
    m_VolcanoWindow = FindWidget(LevelEditorPath + InventoryWindowVolcanoPath);
    m_SpaceWindow = FindWidget(LevelEditorPath + InventoryWindowSpacePath);
    m_MountainWindow = FindWidget(LevelEditorPath + InventoryWindowMountainPath);
    // Only recorded as current; nothing is shown or hidden until ShowWorldWindow runs.
    m_CurrentInventoryWindow = m_MountainWindow;
    m_PropPanel = FindWidget(LevelEditorPath + PropPath);

    AddLayerButtons();

    for (const ToolbarButton& button : RequiredToolbarButtons)
    {
        UI::Widget* widget = FindWidget(inventory + button.Name);
        if (!widget)
        {
            Tprintf("ERROR> The layout has no button '%s%s'\n", inventory.c_str(), button.Name);
            // The other buttons are still bound, so a layout without Play or Stop gives an editor
            // that lacks just that command.
            continue;
        }
        widget->RegisterEvent(UI::PointerUnClickEvent, UI::WidgetDelegate(this, button.Handler), nullptr);
    }
    for (const ToolbarButton& button : OptionalToolbarButtons)
        if (UI::Widget* widget = FindWidget(inventory + button.Name))
            widget->RegisterEvent(UI::PointerUnClickEvent, UI::WidgetDelegate(this, button.Handler), nullptr);

    // Each world tab shows its window, handed to the handler as the user value.
    const struct
    {
        const char* Name;
        UI::Widget* Window;
    } tabs[] = {
        {"/InventoryButtonMountain", m_MountainWindow},
        {"/InventoryButtonVolcano", m_VolcanoWindow},
        {"/InventoryButtonIce", m_IceWindow},
        {"/InventoryButtonSpace", m_SpaceWindow},
        {"/InventoryButtonCenterPiece", m_CenterPieceWindow},
    };
    // The window goes along by pointer, null if it was not found. A click on such a tab hides all
    // the world windows and leaves none current.
    for (const auto& tab : tabs)
        if (UI::Widget* widget = FindWidget(inventory + tab.Name))
            widget->RegisterEvent(UI::PointerUnClickEvent, UI::WidgetDelegate(this, &LevelEditor::OnWorldTab),
                                  tab.Window);

    // The light editor is top-level in the layout, so its path does not start at the page's root.
    if (UI::Widget* save = FindWidget("/LightEditor/LightSaveButton"))
        save->RegisterEvent(UI::PointerUnClickEvent,
                            UI::WidgetDelegate(this, &LevelEditor::OnLightSaveButton), nullptr);
    if (UI::Widget* edit = FindWidget("/LightEditor/LightEditButton"))
        edit->RegisterEvent(UI::PointerUnClickEvent,
                            UI::WidgetDelegate(this, &LevelEditor::OnLightEditButton), nullptr);
}

// Makes one button per rendering layer, side by side from the template's own position. The layers
// are listed once, so a layer added later gets no button until this runs again.
void LevelEditor::AddLayerButtons()
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    const System::TVector<Entities::RenderingLayerData>& layers =
        Entities::EntitiesManager::Inst().GetRenderingLayers();
    // Grows by each button's width and the gap: with buttons 0.1 wide they stand at 0, 0.105 and
    // 0.21 from the template's place.
    float offset = 0.0f;
    for (const Entities::RenderingLayerData& layer : layers)
    {
        UI::Button* button = UI::Widget::CreateFromTemplate<UI::Button>("LELayerButton");
        // No offset has been added yet, so a button that could not be made leaves no hole in the
        // row.
        if (!button)
            continue;
        const System::TString& name = layer.Name;
        button->SetName(LayerButtonPrefix + name);
        button->SetText(name.substr(0, LayerButtonTextLength));
        button->SetParentPath(LevelEditorPath);
        // The page forgets its layer buttons when it ends: the tree destroys them with the page's layout.
        button->SetCreatedByCode(true);
        button->OnTextChanged();
        const Math::Vec2 position = button->GetPosition();
        button->SetPosition(Math::Vec2(position.x + offset, position.y));
        offset += button->GetSize().x + LayerButtonGap;
        // A button the tree did not take has no other owner, so it is destroyed here and stays out
        // of m_LayerButtons.
        if (!widgets || !widgets->AddWidget(button))
        {
            button->Destruct(true);
            continue;
        }
        // The layer's id travels inside the user pointer, and OnLayerButtonClick casts it back the
        // same way. It is a number and must never be dereferenced.
        button->RegisterEvent(UI::PointerClickEvent,
                              UI::WidgetDelegate(this, &LevelEditor::OnLayerButtonClick),
                              reinterpret_cast<void*>(static_cast<std::intptr_t>(layer.Id)));
        m_LayerButtons.push_back(button);
    }
}

bool LevelEditor::OnMainButton(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    // The scripts answer the event; the page itself changes nothing here.
    if (!IsBusy())
        ScriptedEvent("OnPause");
    return false;
}

// Selects the level properties alone, as they are a piece like the others and can be edited
// through the selection. Without a current level the click just clears the selection.
bool LevelEditor::OnGlobalButton(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    if (m_GameMode || IsBusy())
        return false;
    ClearSelection();
    RefreshPropertyWindow();
    if (m_Context && m_Context->CurrentLevel)
        Select(m_Context->CurrentLevel);
    return false;
}

bool LevelEditor::OnWorldTab(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* user)
{
    // The user value is the window that SetUpEditingWidgets bound to this tab.
    ShowWorldWindow(static_cast<UI::Widget*>(user));
    return false;
}

// Hides the other world windows before showing the given one, so at most one is open. Null is
// allowed and closes them all.
void LevelEditor::ShowWorldWindow(UI::Widget* window)
{
    for (UI::Widget* other :
         {m_MountainWindow, m_IceWindow, m_VolcanoWindow, m_SpaceWindow, m_CenterPieceWindow})
    {
        // The chosen window is skipped, so clicking the tab of the open window keeps its scroll
        // position.
        if (!other || other == window)
            continue;
        other->Hide();
        // A hidden window starts again from its reset slider when its tab is next chosen. The type
        // test must come before the cast, as a window may be another kind of widget.
        if (InterfaceInherits(other, UI::ScrollText::StaticClassId))
            static_cast<UI::ScrollText*>(other)->ResetSliderPosition();
    }
    if (window)
        window->Show(false);
    m_CurrentInventoryWindow = window;
}

bool LevelEditor::OnLightSaveButton(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    if (m_Context && m_Context->Lights)
        m_Context->Lights->SaveCurrentLights();
    return true;
}

// Puts the light picked in the combo box into the page's selection, where it can be edited like a
// selected piece.
bool LevelEditor::OnLightEditButton(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    if (!m_Context || !m_Context->Lights)
        return true;
    UI::Widget* combo = FindWidget("/LightEditor/LightCombo");
    int id = InterfaceInherits(combo, UI::ComboBox::StaticClassId)
                 ? static_cast<UI::ComboBox*>(combo)->GetSelectedButtonID()
                 : -1;
    // With no combo box or nothing picked in it, the first light is taken.
    if (id == -1)
        id = 0;
    const LightsManager::Lights& lights = m_Context->Lights->GetLights();
    // Also covers an empty list, where even the fallback id 0 is out of range.
    if (id < 0 || static_cast<std::size_t>(id) >= lights.size())
        return true;
    Light* light = lights[id];
    light->SetContext(m_Context);
    light->ApplyWorldSkin();
    // The drag must end before the selection changes, since dragging moves whatever is selected.
    CancelDrag();
    ClearSelection();
    Select(light);
    return true;
}

// Flips the flag in the context, then brings each panel into line with it. A panel already in the
// wanted state is left alone.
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
            // The selection may be a light chosen in the light editor that is now closing. It is
            // cleared only when a panel was really hidden.
            ClearSelection();
        }
    }
}

// Undoes the set-up when the page ends: the key handler goes first, then the panels and the level,
// and the widget pointers last.
void LevelEditor::ReleaseInterface()
{
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        if (UI::Widget* root = widgets->GetRoot())
            root->UnregisterEvent(m_KeyEventHandle);
    // Cleared even when there was no root to unregister from, so no old handle is kept for the
    // next page.
    m_KeyEventHandle = nullptr;

    // The context's flag stays as it is, so the panels are hidden for now and not switched off.
    for (const char* path : DebugPanels)
        if (UI::Widget* panel = FindWidget(path))
            panel->Hide();

    ClearLevel(false, true);

    if (m_Context && m_Context->Sounds)
        m_Context->Sounds->StopChannel(EndSoundEntry);

    // The page does not own these widgets, so they are forgotten and not destroyed. No pointer may
    // outlive the layout; the next set-up finds them anew.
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
