// The editing interface on the editor rig: a layout with the page's windows and buttons ("/LevelEditor"
// with its inventory container, five world windows, the toolbar and the world tabs, the property panel
// "/Prop" with its window "/PropWindow"; "/GameUI" with its counters; the light editor with its buttons and
// combo box) and the widget templates the page makes widgets from (the inventory items, "LELayerButton",
// the gizmo's buttons, the property editor's widgets). Loading it takes the page out of its state and enters
// it again with the layout loaded anew, as the page's script does, so the page sets the interface up as when
// it begins.
#pragma once

#include "support/EditorRig.h"

#include <string>
#include <vector>

namespace EditorTest
{

struct InterfaceOptions
{
    // The toolbar's Play and Stop buttons are in the layout.
    bool PlayAndStop = true;
    // Templates left out of the data.
    std::vector<std::string> MissingTemplates;
};

// Sizes the templates give: the inventory items and the layer buttons (template place (0.3, 0.01)).
constexpr float InventoryItemWidth = 0.1f;
constexpr float LayerButtonWidth = 0.05f;
constexpr float LayerButtonX = 0.3f;
constexpr float LayerButtonY = 0.01f;

// The templates and the layout, then the page entered again.
void LoadEditorInterface(EditorRig& rig, const InterfaceOptions& options = InterfaceOptions());
// The page taken out of its state and entered again with a fresh layout; the templates stay.
void ReenterWithLayout(EditorRig& rig, const InterfaceOptions& options = InterfaceOptions());

} // namespace EditorTest
