// The upper part of the level editor's property window: one editing widget for each editable property of
// the single selected piece (a slider for numbers, a check box for booleans, an edit box for free text, a
// combo box for enumerations and for texts limited to one, a colour button that opens the colour dialog),
// each with a translated caption. Which properties show, their captions, ranges and choices come from the
// editor meta data of the piece's class (CF::MetaEditable, CF::MetaMinMaxFloat, CF::MetaMinMaxInt,
// CF::MetaEnumId), narrowed by the piece's "PropsHide" triples. Above the rows, a note says what the
// piece's collision set-up makes of it in play where a designer may expect otherwise. An edit goes
// straight into the piece through the property's handle; building or refreshing the window never writes
// into the piece.
//
// Ownership: the widgets are handed to the widget manager as they are made and Clear removes and destroys
// them; each entry's key is a clone of a property handle that the editor owns until Clear. The level
// editor owns one, clears it and builds it again whenever the selection changes. Main thread only.
#pragma once

#include "Math/Vec2.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace CF
{
class IPropertyDesc;
} // namespace CF
namespace Localization
{
class LocaleManager;
}
namespace Msg
{
class Message;
}
namespace UI
{
class ComboBox;
class Widget;
} // namespace UI

namespace Vorn
{

class IPieceOwner;
class Piece;

class PropEditor final
{
public:
    // One shown property and editable meta data object.
    struct Entry
    {
        System::TString CaptionKey;   // a translation key such as "#props:DecoDensity"
        UI::Widget* Editor = nullptr; // null when the property's type has no editor
        // A caption widget for sliders, edit boxes and combo boxes, the check box itself for booleans,
        // null for colours and for types without an editor.
        UI::Widget* Caption = nullptr;
        bool ShowValue = false; // the caption shows the current value too
    };
    using EntryMap = System::TMap<CF::IPropertyDesc*, Entry>;

    // The note above the rows on what the piece's collision set-up makes of it in play (a collision mask
    // that meets nothing, an outline whose lines face into it); made only when one applies.
    static constexpr const char* DesignNoteName = "DesignNote";

    PropEditor() = default;
    PropEditor(const PropEditor&) = delete;
    PropEditor& operator=(const PropEditor&) = delete;
    // Runs Clear.
    ~PropEditor();

    // Makes the widgets inside `parent`, rows starting at the top-left corner of the band `min` to `max`
    // (the parent's 0-to-1 fractions, y down; nothing bounds the rows below), then runs Refresh. In game
    // mode the properties marked ("simpleproperty", "false") are left out. Does not clear first.
    virtual void Build(IPieceOwner* owner, Piece* piece, UI::Widget* parent, const Math::Vec2& min,
                       const Math::Vec2& max, bool gameMode, Localization::LocaleManager* locale);
    // Sets every editing widget from its property's current value; captions keep their text.
    virtual void Refresh();
    // Removes and destroys every widget, releases every handle, forgets the owner and the locale.
    virtual void Clear();

    IPieceOwner* GetOwner() const { return m_Owner; }
    // Every widget Build made (editors and captions), in creation order.
    const System::TVector<UI::Widget*>& GetWidgets() const { return m_Widgets; }
    const EntryMap& GetEntries() const { return m_Entries; }

private:
    // The design note at row `y`, or null when none applies or it could not be made.
    UI::Widget* AddDesignNote(const Piece& piece, UI::Widget& parent, float x, float y, float width,
                              float rowHeight);
    // The editor of the property's kind at row `y`, or null (a type without an editor, a widget that
    // could not be made); `usedHeight` receives the row's height and `caption` its caption widget.
    UI::Widget* MakeEditor(CF::IPropertyDesc& handle, const System::TString& captionKey, UI::Widget& parent,
                           float x, float y, float width, float rowHeight, float& usedHeight,
                           UI::Widget*& caption);
    UI::Widget* MakeSlider(CF::IPropertyDesc& handle, const System::TString& captionKey, UI::Widget& parent,
                           float x, float y, float width, float rowHeight, float& usedHeight,
                           UI::Widget*& caption);
    UI::Widget* MakeEditBox(CF::IPropertyDesc& handle, const System::TString& captionKey, UI::Widget& parent,
                            float x, float y, float width, float rowHeight, float& usedHeight,
                            UI::Widget*& caption);
    UI::Widget* MakeComboBox(CF::IPropertyDesc& handle, const System::TString& captionKey, UI::Widget& parent,
                             float x, float y, float width, float rowHeight, float& usedHeight,
                             UI::Widget*& caption);
    UI::Widget* MakeCheckBox(CF::IPropertyDesc& handle, const System::TString& captionKey, UI::Widget& parent,
                             float x, float y, float width, float rowHeight, float& usedHeight,
                             UI::Widget*& caption);
    UI::Widget* MakeColorButton(CF::IPropertyDesc& handle, const System::TString& captionKey,
                                UI::Widget& parent, float x, float y, float width, float rowHeight,
                                float& usedHeight, UI::Widget*& caption);

    // Names, places and hands the widget to the manager; false, the widget destroyed, when it cannot be
    // added.
    bool AddEditorWidget(UI::Widget& widget, const System::TString& captionKey, UI::Widget& parent,
                         CF::IPropertyDesc& handle, const Math::Vec2& position, const Math::Vec2& size);
    // The caption widget above an editor, with the editor's font and the text scale given.
    UI::Widget* AddCaption(const System::TString& captionKey, UI::Widget& parent, const UI::Widget& editor,
                           float x, float y, float width, float rowHeight, const Math::Vec2& textScale);
    // Fills the combo box with the entries of the property's enumeration.
    void FillChoices(UI::ComboBox& combo, CF::IPropertyDesc& handle);
    // The caption, with the value when the entry shows it, after each build and edit of the property.
    void RefreshCaption(CF::IPropertyDesc* handle);
    // The locale's text of the key; "UNK STR" without a locale.
    System::TString Lookup(const System::TString& key) const;

    bool OnSliderChange(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnEditBoxChange(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnComboChange(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnCheckBoxClick(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnColorClick(UI::Widget* widget, Msg::Message* message, void* user);

    IPieceOwner* m_Owner = nullptr;
    Localization::LocaleManager* m_Locale = nullptr;
    System::TVector<UI::Widget*> m_Widgets;
    EntryMap m_Entries;
};

} // namespace Vorn
