/*
 * A button that opens a list of choices, each a button of its own, and shows the chosen one's
 * text. The choices stay outside the widget tree, so the box itself initialises, places, hit-tests
 * and destroys them. A press opens or closes the list together with the widget manager, and Select
 * stores the choice, closes the list and raises ComboChangeEvent.
 */
#include "UI/ComboBox.h"

#include "Msg/Message.h"
#include "UI/WidgetManager.h"

#include <algorithm>

namespace UI
{

CF_IMPLEMENT_CLASS(ComboBox, "ComboBox", 1)

void ComboBox::Describe(CF::ClassBuilder<ComboBox>&) {}

ComboBox::~ComboBox()
{
    // The manager is told to close the list before the choices it shows are destroyed.
    if (WidgetManager* manager = WidgetManager::Inst())
        manager->CloseList(this);
    for (const Choice& choice : m_Choices)
        choice.Widget->Destruct(true);
}

// An id is unique: adding it again replaces the earlier choice. The look is copied from the box at
// this moment, so later changes to the box's font, colours or materials do not reach choices
// already added.
void ComboBox::AddNewChoice(int id, const System::TString& text, int position)
{
    auto found = std::find_if(m_Choices.begin(), m_Choices.end(),
                              [id](const Choice& choice) { return choice.Id == id; });
    if (found != m_Choices.end())
    {
        found->Widget->Destruct(true);
        m_Choices.erase(found);
    }
    auto* button = static_cast<Button*>(Button::Inst());
    if (!button)
        return;
    button->SetName(System::TString::FromInt(id));
    button->SetText(text);
    button->SetTranslateText(false);
    button->SetFont(GetFont());
    button->SetTextScale(GetTextScale());
    button->SetTextColor(GetTextColor());
    button->SetTextColor2(GetTextColor2());
    button->SetColor(GetColor());
    button->SetNormalMaterial(GetNormalMaterial());
    button->SetHoverMaterial(GetHoverMaterial());
    button->SetPressMaterial(GetPressMaterial());
    // Its place is worked out from the box's: a choice lies in the box, below it, out of the tree.
    PlaceOutsideTree(*button);
    m_Choices.push_back({id, position, button});
    // A stable sort keeps choices of equal position in the order they were added.
    std::stable_sort(m_Choices.begin(), m_Choices.end(),
                     [](const Choice& a, const Choice& b) { return a.Position < b.Position; });
    PlaceChoices();
    button->Init();
}

void ComboBox::PlaceChoices()
{
    // Rows count in box heights: the first choice is one height down, just under the box, the next
    // two.
    float row = 1.0f;
    for (const Choice& choice : m_Choices)
    {
        choice.Widget->SetPosition(Math::Vec2(0.0f, row));
        row += 1.0f;
    }
}

Button* ComboBox::GetButtonByID(int id) const
{
    for (const Choice& choice : m_Choices)
    {
        if (choice.Id == id)
            return choice.Widget;
    }
    return nullptr;
}

System::TVector<Button*> ComboBox::GetChoices() const
{
    System::TVector<Button*> buttons;
    for (const Choice& choice : m_Choices)
        buttons.push_back(choice.Widget);
    return buttons;
}

void ComboBox::Init()
{
    Button::Init();
    for (const Choice& choice : m_Choices)
        choice.Widget->Init();
}

// Replaces the toggle of Button, so a press leaves the toggle state alone. A box without choices
// does not open.
void ComboBox::OnPointerPressed(const Math::Vec2&)
{
    WidgetManager* manager = WidgetManager::Inst();
    if (m_Open)
        CloseList();
    else if (manager && !m_Choices.empty())
    {
        m_Open = true;
        for (const Choice& choice : m_Choices)
            choice.Widget->ScreenRectDirty();
        manager->OpenList(this);
    }
}

Button* ComboBox::FindChoiceAt(const Math::Vec2& point) const
{
    if (!m_Open)
        return nullptr;
    for (const Choice& choice : m_Choices)
    {
        if (choice.Widget->GetEnabled() && choice.Widget->HitTest(point))
            return choice.Widget;
    }
    return nullptr;
}

// A button that is not one of the choices is ignored. The text is set and the list closed before
// the event is raised, so handlers find the box in its new state; the message carries the choice's
// id.
void ComboBox::Select(Button* chosen)
{
    auto found = std::find_if(m_Choices.begin(), m_Choices.end(),
                              [chosen](const Choice& choice) { return choice.Widget == chosen; });
    if (found == m_Choices.end())
        return;
    m_Selected = found->Id;
    SetText(chosen->GetText());
    OnTextChanged();
    CloseList();
    Msg::Message message;
    message.SetIntData(m_Selected);
    RaiseEvent(ComboChangeEvent, message);
}

void ComboBox::CloseList()
{
    m_Open = false;
    if (WidgetManager* manager = WidgetManager::Inst())
        manager->CloseList(this);
}

} // namespace UI
