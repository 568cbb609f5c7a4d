// A combo box: a button that, clicked, opens its list of choices below itself (each a button as tall as
// the box, in the order of their positions) over everything else. Clicking a choice selects it: the
// box takes its text, the list closes and "OnComboValChange" is raised with the choice's id. A click
// anywhere else closes the list. The choices are made by code and are neither saved nor copied.
#pragma once

#include "UI/Button.h"

namespace UI
{

class ComboBox : public Button
{
    CF_DECLARE_CLASS(ComboBox, Button, 0x5C7A1E04)
public:
    // Destroys its choices.
    ~ComboBox() override;

    // Adds a choice of that id and text (shown as it is, untranslated) at that position of the list; it
    // draws with the box's font, text scale, colours and images. A second choice of one id replaces the
    // first.
    void AddNewChoice(int id, const System::TString& text, int position);
    // The id of the choice selected last; -1 when none is.
    int GetSelectedButtonID() const { return m_Selected; }
    // The button of the choice of that id, or null.
    Button* GetButtonByID(int id) const;
    // The choices' buttons in list order.
    System::TVector<Button*> GetChoices() const;
    bool IsListOpen() const { return m_Open; }

    void Init() override;

protected:
    friend class WidgetManager;

    void OnPointerPressed(const Math::Vec2& pixel) override;
    // The choice under the point (screen fractions) while the list is open, or null.
    Button* FindChoiceAt(const Math::Vec2& point) const;
    // Selects the choice and closes the list.
    void Select(Button* choice);
    void CloseList();

private:
    struct Choice
    {
        int Id;
        int Position;
        Button* Widget;
    };

    // Places every choice under the box, in list order.
    void PlaceChoices();

    System::TVector<Choice> m_Choices;
    int m_Selected = -1;
    bool m_Open = false;
};

} // namespace UI
