/*
 * Writes widget templates and a layout as text into the rig's data folder, loads them and has the
 * page begin again on them. The helpers at the top build the layout's markup from nested lists of
 * children. LoadEditorInterface deals with the templates and ends in ReenterWithLayout, which a
 * test can also call alone to swap the layout.
 */
#include "support/EditorInterface.h"

#include "CF/TemplateFactory.h"
#include "UI/WidgetManager.h"
#include "Vorn/InterfaceNames.h"

#include <algorithm>

namespace EditorTest
{

namespace
{

// One child of a "Children" array: its class and its properties.
struct InterfaceChild
{
    std::string ClassName;
    // Goes into the markup as it is, without escaping, and may hold a nested "Children" text from
    // InterfaceChildren.
    std::string Body;
};

std::string InterfaceChildren(const std::vector<InterfaceChild>& children)
{
    std::string text = "<Children>";
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        // The tag comes from the child's place in the list, _0 for the first, so siblings never
        // share one.
        const std::string tag = "_" + std::to_string(i);
        text +=
            "<" + tag + " classname=\"" + children[i].ClassName + "\">" + children[i].Body + "</" + tag + ">";
    }
    return text + "</Children>";
}

InterfaceChild InterfaceButton(const std::string& name)
{
    return {"Button", "<Name> " + name + " </Name><Size> (0.05,0.2) </Size>"};
}

std::string EditorLayout(bool playAndStop)
{
    // The order sets the tags: the worlds take _0 to _9, two each, Play and Stop _10 and _11, and
    // the tools start at _12, or at _10 when Play and Stop are left out.
    std::vector<InterfaceChild> inventory;
    for (const char* world : {"Mountain", "Ice", "Volcano", "Space", "CenterPiece"})
    {
        inventory.push_back(
            {"ScrollText", std::string("<Name> InventoryWindow") + world +
                               " </Name><Position> (0.2,0.4) </Position><Size> (0.5,0.6) </Size>"});
        inventory.push_back(InterfaceButton(std::string("InventoryButton") + world));
    }
    if (playAndStop)
    {
        inventory.push_back(InterfaceButton("InventoryWindowPlay"));
        inventory.push_back(InterfaceButton("InventoryWindowStop"));
    }
    for (const char* tool :
         {"New", "Open", "Import", "Save", "Saveas", "Main", "Select", "Move", "Erase", "Global"})
        inventory.push_back(InterfaceButton(std::string("InventoryWindow") + tool));

    // The property window starts at 0.182, the inventory's height, and its own 0.818 takes it to
    // 1; across, 0.7 and 0.3 add up the same way.
    const std::string page = InterfaceChildren({
        {"Widget", "<Name> Inventory </Name><Size> (1,0.182) </Size>" + InterfaceChildren(inventory)},
        {"Window", "<Name> Prop </Name><Position> (0.7,0.182) </Position><Size> (0.3,0.818) </Size>" +
                       InterfaceChildren({{"Window", "<Name> PropWindow </Name>"}})},
    });
    const std::string game = InterfaceChildren({InterfaceButton("Alive"), InterfaceButton("ToSave"),
                                                InterfaceButton("Stats"), InterfaceButton("PressA")});
    const std::string lights = InterfaceChildren({InterfaceButton("LightSaveButton"),
                                                  InterfaceButton("LightEditButton"),
                                                  {"ComboBox", "<Name> LightCombo </Name>"}});
    return "<Layout>"
           "<Class classname=\"Widget\"><Name> LevelEditor </Name><Display> false </Display>" +
           page +
           "</Class>"
           "<Class classname=\"Widget\"><Name> GameUI </Name><Display> false </Display>"
           "<Position> (0,0.9) </Position><Size> (0.3,0.1) </Size>" +
           game +
           "</Class>"
           "<Class classname=\"Window\"><Name> LightEditor </Name><Visible> false </Visible>" +
           lights +
           "</Class>"
           "</Layout>";
}

} // namespace

void LoadEditorInterface(EditorRig& rig, const InterfaceOptions& options)
{
    std::vector<std::pair<std::string, std::string>> templates = {
        {"InventoryItem", "<Template parent=\"Button\"><Size> (0.1,0.9) </Size></Template>"},
        {"InventoryItem2", "<Template parent=\"Button\"><Size> (0.1,0.9) </Size><Text> styled </Text>"
                           "<Color> (0.5,0.5,0.5,0.5) </Color></Template>"},
        {"LELayerButton", "<Template parent=\"Button\"><Position> (0.3,0.01) </Position>"
                          "<Size> (0.05,0.03) </Size><ToggleSwitch> 1 </ToggleSwitch></Template>"},
    };
    // The property editor's widgets.
    const std::pair<System::TString, const char*> editors[] = {
        {Vorn::PropEditorSliderTemplate, "Slider"},      {Vorn::PropEditorCheckBoxTemplate, "Button"},
        {Vorn::PropEditorEditBoxTemplate, "EditBox"},    {Vorn::PropEditorComboBoxTemplate, "ComboBox"},
        {Vorn::PropEditorButtonColorTemplate, "Button"},
    };
    // The names come from the program's own constants, so a renamed template carries over to the
    // file written here.
    for (const auto& editor : editors)
        templates.emplace_back(editor.first.c_str(),
                               std::string("<Template parent=\"") + editor.second + "\"/>");
    for (const Vorn::GizmoButtonName& gizmo : Vorn::GizmoButtonNames)
        templates.emplace_back(gizmo.Template.c_str(), "<Template parent=\"Button\"/>");
    for (const auto& entry : templates)
    {
        // Names are compared whole, without folder or extension, so leaving out "InventoryItem"
        // still writes "InventoryItem2".
        const auto& missing = options.MissingTemplates;
        if (std::find(missing.begin(), missing.end(), entry.first) == missing.end())
            rig.Data().Write("templates/ui/" + entry.first + ".tpl", entry.second);
    }
    // The files have to be written before this, and the page has to begin after it, since it makes
    // widgets from these templates.
    CF::TemplateFactory::Inst().LoadTemplates("templates/ui/", false, false);
    ReenterWithLayout(rig, options);
}

void ReenterWithLayout(EditorRig& rig, const InterfaceOptions& options)
{
    // Called on the page directly, not through the state machine, and before the widgets are
    // removed, so that the page's ending still finds the old layout.
    rig.Page().EndState(System::TString());
    // As the page's script would, the layout is loaded again for the new entry.
    UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
    // The old roots go first, so the new layout does not load beside widgets of the same names.
    for (const char* root : {"/LevelEditor", "/GameUI", "/LightEditor"})
        widgets.RemoveWidget(widgets.FindWidget(root, false), true);
    // Written again on each call because PlayAndStop may differ; MissingTemplates plays no part
    // here.
    rig.Data().Write("ui/LevelEditor.layout", EditorLayout(options.PlayAndStop));
    widgets.LoadXml("ui/LevelEditor.layout", nullptr);
    rig.Page().BeginState(System::TString());
}

} // namespace EditorTest
