// The inventory records: one per inventory button, keyed by the button's name.
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/LevelEditor.h"

namespace Vorn
{

namespace
{

// What every button may make again after a new or opened level.
constexpr int FullCount = 99;

} // namespace

LevelEditor::InventoryEntry* LevelEditor::FindInventoryEntry(const System::TString& buttonName) const
{
    for (const auto& entry : m_Inventory)
        if (entry.second->ButtonName == buttonName)
            return entry.second;
    return nullptr;
}

void LevelEditor::ResetInventoryCounts()
{
    for (auto& entry : m_Inventory)
    {
        entry.second->Count = FullCount;
        if (entry.second->Button)
            entry.second->Button->SetEnabled(true);
    }
}

void LevelEditor::ClearInventory()
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    for (auto& entry : m_Inventory)
    {
        if (widgets && entry.second->Button)
            widgets->RemoveWidget(entry.second->Button, true);
        delete entry.second;
    }
    m_Inventory.clear();
}

} // namespace Vorn
