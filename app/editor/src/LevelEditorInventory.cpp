// The inventory: a button for each placeable piece template in the window of its world, and a record per
// button, keyed by the button's name, counting the pieces it may still make. A click makes a piece at the
// pointer and starts dragging it, or starts painting for a spline decoration.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "CF/TemplateInfo.h"
#include "Entities/EntitiesManager.h"
#include "New3D/MaterialManager.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/Enumerations.h"
#include "Vorn/InterfaceNames.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/SplineDecoration.h"

namespace Vorn
{

namespace
{

// What every button may make again after a new or opened level, and what a fill gives each.
constexpr int FullCount = 99;
// A button stays enabled while it may make this many pieces.
constexpr int InventoryEnabledCount = 1;
// The inventory fill: the first button's x in its window, the step to the next, and the row's y.
constexpr float InventoryFirstX = 0.004f;
constexpr float InventoryStepX = 0.12f;
constexpr float InventoryRowY = 0.04f;
// Classes whose buttons may wear the piece's coloured images; a timed trigger never does.
constexpr System::ClassId SwallowerClassId = 0x02012345;
constexpr System::ClassId TriggerClassId = 0x07612345;
constexpr System::ClassId TimedTriggerClassId = 0x09612345;
// The piece's coloured images, in the order of the button's normal, hover, pushed and disabled state.
const char* const ColoredImageProperties[] = {"Image_Color", "HoverImage_Color", "PushedImage_Color",
                                              "DisabledImage_Color"};
const char* const StyledMaterialProperties[] = {"NormalMaterial2", "HoverMaterial2", "PressMaterial2",
                                                "DisableMaterial2"};

bool InventoryInherits(const CF::IPropContainer* object, System::ClassId id)
{
    return object && CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), id);
}

bool InventoryBoolProperty(Piece& piece, const char* name)
{
    bool value = false;
    return piece.GetProperty(name, &value) && value;
}

// A teleporting swallower and a trigger that is not clicked show the piece's coloured images.
bool HasStyledButton(Piece& piece)
{
    if (InventoryInherits(&piece, SwallowerClassId))
        return InventoryBoolProperty(piece, "Teleports");
    if (InventoryInherits(&piece, TriggerClassId) && !InventoryInherits(&piece, TimedTriggerClassId))
        return !InventoryBoolProperty(piece, "Clickable");
    return false;
}

// An empty name is no image.
UI::Image LoadButtonImage(const System::TString& material)
{
    UI::Image::Material handle;
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    if (materials && !material.empty())
    {
        handle.SetManager(materials);
        handle.SetId(materials->LoadAndInstanciateBlocking(material, 0, 0));
    }
    return UI::Image(handle);
}

} // namespace

void LevelEditor::FillInventories()
{
    // By world: Normal, Mountain, Ice, Volcano, Space.
    UI::Widget* const windows[] = {m_CenterPieceWindow, m_MountainWindow, m_IceWindow, m_VolcanoWindow,
                                   m_SpaceWindow};
    float next[] = {InventoryFirstX, InventoryFirstX, InventoryFirstX, InventoryFirstX, InventoryFirstX};
    CF::TemplateFactory& templates = CF::TemplateFactory::Inst();
    for (const auto& entry : templates.GetTemplates())
    {
        templates.FinalizeTemplate(entry.second);
        CF::IPropContainer* instance = entry.second->GetInst();
        if (!InventoryInherits(instance, Piece::StaticClassId))
            continue;
        auto* piece = static_cast<Piece*>(instance);
        const int world = piece->GetWitchWorld();
        if (world < PW_Normal || world > PW_Space)
            continue;
        if (AddInventoryItem(entry.first, windows[world], piece, FullCount, next[world]))
            next[world] += InventoryStepX;
    }
}

bool LevelEditor::AddInventoryItem(const System::TString& name, UI::Widget* window, Piece* piece, int count,
                                   float x)
{
    if (!piece->GetPlaceable())
        return false;
    ++m_InventoryCounter;
    const System::TString buttonName =
        name + m_WindowNameTrail + "__" + System::TString::FromInt(m_InventoryCounter);

    const bool styled = HasStyledButton(*piece);
    UI::Button* button =
        UI::Widget::CreateFromTemplate<UI::Button>(styled ? InventoryItem2Template : InventoryItemTemplate);
    if (!button)
        return false;
    button->SetName(buttonName);
    button->SetPosition(Math::Vec2(x, InventoryRowY));
    button->SetParentPath(window ? window->GetPath() : System::TString());
    SetButtonImages(button, piece);
    if (styled)
    {
        for (int i = 0; i < 4; ++i)
        {
            // An empty name leaves the piece's own image.
            System::TString material;
            if (piece->GetProperty(ColoredImageProperties[i], &material) && !material.empty())
                button->SetProperty(StyledMaterialProperties[i], material);
        }
        button->SetColor(Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (!widgets || !widgets->AddWidget(button))
    {
        button->Destruct(true);
        return false;
    }
    button->RegisterEvent(UI::PointerUnClickEvent,
                          UI::WidgetDelegate(this, &LevelEditor::OnInventoryButtonClick), nullptr);

    auto* entry = new InventoryEntry{buttonName, name, count, button};
    m_Inventory[buttonName] = entry;
    return true;
}

void LevelEditor::SetButtonImages(UI::Widget* button, Piece* piece)
{
    if (!InventoryInherits(button, UI::Button::StaticClassId))
        return;
    auto* target = static_cast<UI::Button*>(button);
    target->SetNormalImage(LoadButtonImage(piece->GetImage()));
    target->SetHoverImage(LoadButtonImage(piece->GetHoverImage()));
    target->SetPushedImage(LoadButtonImage(piece->GetPushedImage()));
    target->SetDisabledImage(LoadButtonImage(piece->GetDisabledImage()));
}

bool LevelEditor::OnInventoryButtonClick(UI::Widget* widget, Msg::Message* /*message*/, void* /*user*/)
{
    const bool idle = m_EditMode == ModeIdle && !m_PressActive && !m_LinkSource;
    if (m_Game || !(idle || m_EditMode == ModeDecorationPainting))
        return true;
    EndDecorationPainting();
    Piece* piece = CreateInventoryPiece(widget->GetName());
    if (!piece)
        return true;
    ClearSelection();
    Select(piece);
    if (InventoryInherits(piece, SplineDecoration::StaticClassId))
    {
        m_EraseSwitch = false;
        m_PaintTimer = -1.0f;
        m_EditMode = ModeDecorationPainting;
        m_PaintedDecoration = piece;
    }
    else
    {
        // Cancelling this drag gives the button its count back.
        m_PlacedPieceButton = widget->GetName();
        StartSelectionDrag(true);
    }
    return true;
}

Piece* LevelEditor::CreateInventoryPiece(const System::TString& buttonName)
{
    InventoryEntry* entry = FindInventoryEntry(buttonName);
    if (!entry || entry->Count <= 0)
        return nullptr;
    --entry->Count;
    if (entry->Button)
        entry->Button->SetEnabled(entry->Count >= InventoryEnabledCount);

    Math::Mat4 transform = Math::Mat4::Identity;
    transform.SetPosition(m_PointerPosition);
    Piece* piece = CreatePiece(entry->TemplateName, transform, 0);
    if (!piece)
        return nullptr;
    if (m_GameMode)
        piece->SetPlaced(true);
    AddPiece(piece, entry->TemplateName);
    Entities::EntitiesManager::Inst().SetVisible(piece->GetRenderingLayer(), true);
    return piece;
}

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
