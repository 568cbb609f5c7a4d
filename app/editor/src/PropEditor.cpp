/*
 * Builds a column of widgets for the editable properties of a piece and keeps the two in step.
 * Build walks the property list, lets the meta data decide what is shown, and makes a widget
 * suited to the property's type for a clone of each handle. The clone is both the key of m_Entries
 * and the widget's user data, which is how an event handler gets from a widget back to its
 * property. Refresh carries values from the properties to the widgets, and the event handlers
 * carry them the other way. Clear removes the widgets and then releases the clones.
 */
#include "Vorn/PropEditor.h"

#include "CF/ClassDescriptor.h"
#include "CF/ClassFactory.h"
#include "CF/ConcretePropertyDesc.h"
#include "CF/Meta.h"
#include "CF/MetaData.h"
#include "Localization/LocaleManager.h"
#include "Math/Color.h"
#include "OSWin/Dialogs.h"
#include "System/EnumsManager.h"
#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/EditBox.h"
#include "UI/Slider.h"
#include "UI/WidgetManager.h"
#include "Vorn/ColorMaterials.h"
#include "Vorn/InterfaceNames.h"
#include "Vorn/Piece.h"
#include "Vorn/RigidBody.h"
#include "Vorn/StaticBody.h"

#include <algorithm>
#include <cstdint>

namespace Vorn
{

namespace
{

// A game colour shows as a bar of its colour in a combo box.
const System::TString PropColorBarText("############");
// A string property with this text is shown as PropDefaultText by Refresh; the property itself
// keeps its value.
const System::TString PropNullText("NULL");
const System::TString PropDefaultText("Default");
const Math::Vec2 NoteTextScale(0.5f, 0.5f);

// Takes copies, because LowerCase changes the string it is called on.
bool PropTextsEqualIgnoringCase(System::TString a, System::TString b)
{
    return a.LowerCase() == b.LowerCase();
}

// The meta data of a class property; null for other handles.
const CF::Meta* PropMetaOf(CF::IPropertyDesc& handle)
{
    const auto* concrete = dynamic_cast<const CF::ConcretePropertyDesc*>(&handle);
    return concrete ? concrete->GetMeta() : nullptr;
}

// Null when the handle has no meta data or none of class T. The downcast relies on the search
// having been made with T's own class id.
template <typename T> const T* FindPropMeta(CF::IPropertyDesc& handle)
{
    const CF::Meta* meta = PropMetaOf(handle);
    return meta ? static_cast<const T*>(meta->FindFirstMeta(T::StaticClassId, true)) : nullptr;
}

bool IsPropNumberType(CF::PropType type)
{
    return type == CF::PRT_Float || type == CF::PRT_Int || type == CF::PRT_UInt;
}

// An edit mode names the properties a class shows ("globalseditmode"); "editable" marks them otherwise.
// The mode word is the meta's label, its caption key or flag the meta's value.
const System::TString& PropModeWord(const CF::MetaEditable& meta)
{
    return meta.GetEditableLabel();
}

const System::TString& PropMetaText(const CF::MetaEditable& meta)
{
    return meta.GetEditableValue();
}

Math::Color PropGameColor(int index)
{
    // The index is not checked here; the callers look it up with GetGameColorIndex and come here
    // only for values above 0.
    const Math::Vec4& color = GameColorTable[index];
    return Math::Color(color.x, color.y, color.z, color.w);
}

// The slider's place, 0 to 1, of the property's value within its range; 0 for an empty range.
float PropSliderPosition(CF::IPropertyDesc& handle)
{
    // Stays 0 when the property has no range. In a range of -10 to 10 the value 5 gives 15 / 20,
    // or 0.75.
    float position = 0.0f;
    if (handle.GetType() == CF::PRT_Float)
    {
        const auto* range = FindPropMeta<CF::MetaMinMaxFloat>(handle);
        float value = 0.0f;
        handle.GetValue(&value);
        if (range && range->GetMax() != range->GetMin())
            position = (value - range->GetMin()) / (range->GetMax() - range->GetMin());
    }
    else
    {
        // Unsigned values are read as signed 32-bit, as their range is.
        const auto* range = FindPropMeta<CF::MetaMinMaxInt>(handle);
        std::int32_t value = 0;
        handle.GetValue(&value);
        if (range && range->GetMax() != range->GetMin())
            position = static_cast<float>(value - range->GetMin()) /
                       static_cast<float>(range->GetMax() - range->GetMin());
    }
    // Values outside the range are held at its ends. The test is written so that a NaN, which
    // fails the comparison, also ends up as 0.
    return position >= 0.0f ? std::min(position, 1.0f) : 0.0f;
}

// Writes the value at the slider's place: the nearest whole step for integers.
void WritePropSliderValue(CF::IPropertyDesc& handle, float position)
{
    if (handle.GetType() == CF::PRT_Float)
    {
        const auto* range = FindPropMeta<CF::MetaMinMaxFloat>(handle);
        // Without a range the place has no meaning as a value, so the property is left as it is.
        if (!range)
            return;
        const float value = (range->GetMax() - range->GetMin()) * position + range->GetMin();
        handle.SetValue(&value);
        return;
    }
    const auto* range = FindPropMeta<CF::MetaMinMaxInt>(handle);
    if (!range)
        return;
    // The half is added to the distance from the minimum, which is not negative, so that cutting
    // off the fraction rounds to the nearest step even in a negative range. For -5 to 5 at 0.33
    // the distance is 3.3, then 3.8, then 3, and the value is -2.
    const std::int32_t value =
        range->GetMin() +
        static_cast<std::int32_t>(static_cast<float>(range->GetMax() - range->GetMin()) * position + 0.5f);
    handle.SetValue(&value);
}

// Hidden by a triple (property name, condition property, condition value) of the piece's "PropsHide":
// a condition of "true", or the condition property's text equal to the value (a missing property reads
// as empty). Trailing strings that make no whole triple count for nothing.
bool IsPropHiddenByPiece(const System::TString& name, Piece& piece)
{
    const System::TVector<System::TString>& strings = piece.GetPropsHide().GetElements();
    // Several triples may name the same property, and one that holds is enough to hide it. With
    // the triple ("Speed", "Kind", "Fixed") the property Speed is hidden while Kind reads "fixed",
    // as case does not count.
    for (size_t i = 0; i + 2 < strings.size(); i += 3)
    {
        if (!PropTextsEqualIgnoringCase(strings[i], name))
            continue;
        if (PropTextsEqualIgnoringCase(strings[i + 1], "true"))
            return true;
        System::TString text;
        piece.GetProperty(strings[i + 1], &text);
        if (PropTextsEqualIgnoringCase(text, strings[i + 2]))
            return true;
    }
    return false;
}

// The enumeration the property's enumeration meta names, or null.
const System::EnumDesc* PropEnumOf(CF::IPropertyDesc& handle)
{
    // Callers have to expect null both for a property without the meta and for an id the manager
    // does not know.
    const auto* enumId = FindPropMeta<CF::MetaEnumId>(handle);
    return enumId ? System::EnumsManager::Inst().GetEnum(static_cast<std::uint32_t>(enumId->GetEnumId()))
                  : nullptr;
}

// The translation keys of the notes on what the piece's collision set-up makes of it in play, where a
// designer may expect otherwise; the same checks as the level load's LEVEL DESIGN lines.
System::TVector<System::TString> DesignNoteKeys(const Piece& piece)
{
    System::TVector<System::TString> keys;
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    // The checks below cast to RigidBody, so pieces of other classes leave here without notes.
    if (!classes.InheritsFrom(piece.GetClassId(), RigidBody::StaticClassId))
        return keys;
    if (static_cast<const RigidBody&>(piece).MaskMeetsNothing())
        keys.push_back("#props:NoteMaskMeetsNothing");
    if (classes.InheritsFrom(piece.GetClassId(), StaticBody::StaticClassId) &&
        static_cast<const StaticBody&>(piece).OutlineRunsCounterClockwise())
        keys.push_back("#props:NoteOutlineFacesIn");
    return keys;
}

CF::IPropertyDesc* PropHandleOf(const UI::Widget* widget)
{
    // The user data must have been stored as a CF::IPropertyDesc pointer, as AddEditorWidget does,
    // since a cast back from void* does not adjust for another base class.
    return widget ? static_cast<CF::IPropertyDesc*>(widget->GetUserData()) : nullptr;
}

} // namespace

PropEditor::~PropEditor()
{
    Clear();
}

// Makes one row per matching meta entry, from the top of the rectangle down. With no piece, parent
// or property list it returns early and the editor stays without rows. It adds to what is there,
// so Clear is the way to drop the rows of an earlier piece.
void PropEditor::Build(IPieceOwner* owner, Piece* piece, UI::Widget* parent, const Math::Vec2& min,
                       const Math::Vec2& max, bool gameMode, Localization::LocaleManager* locale)
{
    m_Owner = owner;
    m_Locale = locale;
    if (!piece || !parent)
        return;
    const CF::PropertyList properties = piece->GetOrderedProperties();
    if (!properties)
        return;

    // A class may carry a meta labelled "editmode" whose value is the word to look for on its
    // properties. A class with the value "globalseditmode" shows the properties labelled so; a
    // class without one shows those labelled "editable".
    System::TString editMode;
    const CF::ClassDescriptor* classDesc = piece->GetClassDescriptor();
    const CF::Meta* classMeta = classDesc ? classDesc->GetMeta() : nullptr;
    const auto* classEditable = classMeta ? static_cast<const CF::MetaEditable*>(classMeta->FindFirstMeta(
                                                CF::MetaEditable::StaticClassId, true))
                                          : nullptr;
    if (classEditable && PropModeWord(*classEditable) == "editmode")
        editMode = PropMetaText(*classEditable);
    const System::TString shownMode = editMode.empty() ? System::TString("editable") : editMode;

    const float x = min.x;
    float y = min.y;
    const float width = max.x - min.x;
    // The 0.1 taken off equals ten of the 0.01 gaps left between rows. An area 1.1 high gives rows
    // of 0.1.
    const float rowHeight = ((max.y - min.y) - 0.1f) / 10.0f;
    // The note comes first and pushes the property rows down by its own height; without a note
    // they start at the top.
    if (const UI::Widget* note = AddDesignNote(*piece, *parent, x, y, width, rowHeight))
        y += note->GetSize().y + 0.01f;
    for (CF::IPropertyDesc* handle : properties->Properties)
    {
        const CF::Meta* meta = PropMetaOf(*handle);
        // Meta data is what marks a property as editable, so handles without it are passed over,
        // as are those that belong to a container.
        if (handle->GetContainer() || !meta)
            continue;
        System::TVector<CF::MetaData*> found;
        meta->FindAllMetas(CF::MetaEditable::StaticClassId, found, true);
        // These flags are gathered over all the metas before a widget is made, because the entry
        // that shows the property may come before the one that qualifies it. One "displayvalue" of
        // "true" turns the value on, and one "simpleproperty" of "false" keeps the property out of
        // game mode.
        bool showValue = false, simple = true;
        for (const CF::MetaData* data : found)
        {
            const auto& editable = static_cast<const CF::MetaEditable&>(*data);
            showValue =
                showValue || (PropModeWord(editable) == "displayvalue" && PropMetaText(editable) == "true");
            simple =
                simple && !(PropModeWord(editable) == "simpleproperty" && PropMetaText(editable) == "false");
        }
        if ((gameMode && !simple) || IsPropHiddenByPiece(handle->GetName(), *piece))
            continue;
        // A property with two metas of the shown mode gets two rows, each with its own caption key
        // and its own clone.
        for (const CF::MetaData* data : found)
        {
            const auto& editable = static_cast<const CF::MetaEditable&>(*data);
            if (PropModeWord(editable) != shownMode)
                continue;
            // The widget is bound to a clone that m_Entries holds until Clear releases it, and not
            // to the list's handle.
            auto* clone = dynamic_cast<CF::IPropertyDesc*>(handle->Clone());
            if (!clone)
                continue;
            float usedHeight = 0.0f;
            UI::Widget* caption = nullptr;
            const System::TString& captionKey = PropMetaText(editable);
            UI::Widget* editor =
                MakeEditor(*clone, captionKey, *parent, x, y, width, rowHeight, usedHeight, caption);
            // Stored even when no widget was made, so that Clear still releases the clone. Such a
            // row takes up only the gap. The entry must also be there before RefreshCaption, which
            // looks the handle up in m_Entries.
            m_Entries[clone] = Entry{captionKey, editor, caption, showValue};
            RefreshCaption(clone);
            y += usedHeight + 0.01f;
        }
    }
    // The widgets were made without their values, apart from the choices of a combo box; this
    // fills them in for the whole column.
    Refresh();
}

// Picks the widget by type and meta data. usedHeight and caption are set only by the function that
// makes the widget, so the caller sets them to 0 and null beforehand. Refresh casts the widgets by
// the same types, so a change of widget here needs the matching change there.
UI::Widget* PropEditor::MakeEditor(CF::IPropertyDesc& handle, const System::TString& captionKey,
                                   UI::Widget& parent, float x, float y, float width, float rowHeight,
                                   float& usedHeight, UI::Widget*& caption)
{
    // Numbers need their range and enumerations their enumeration: without one they get no widget.
    const CF::PropType type = handle.GetType();
    const bool hasEnum = FindPropMeta<CF::MetaEnumId>(handle) != nullptr;
    if (type == CF::PRT_Float && FindPropMeta<CF::MetaMinMaxFloat>(handle))
        return MakeSlider(handle, captionKey, parent, x, y, width, rowHeight, usedHeight, caption);
    if ((type == CF::PRT_Int || type == CF::PRT_UInt) && FindPropMeta<CF::MetaMinMaxInt>(handle))
        return MakeSlider(handle, captionKey, parent, x, y, width, rowHeight, usedHeight, caption);
    if (type == CF::PRT_Bool)
        return MakeCheckBox(handle, captionKey, parent, x, y, width, rowHeight, usedHeight, caption);
    // A string with an enumeration meta is chosen from a list, and one without is typed freely.
    if (type == CF::PRT_String && !hasEnum)
        return MakeEditBox(handle, captionKey, parent, x, y, width, rowHeight, usedHeight, caption);
    if ((type == CF::PRT_String || type == CF::PRT_Enum) && hasEnum)
        return MakeComboBox(handle, captionKey, parent, x, y, width, rowHeight, usedHeight, caption);
    if (type == CF::PRT_Color)
        return MakeColorButton(handle, captionKey, parent, x, y, width, rowHeight, usedHeight, caption);
    return nullptr;
}

// The common last step for the property widgets: places the widget, ties it to its handle and
// gives it to the manager. On false the widget has been destroyed and the caller must not touch it
// again. On true it is in m_Widgets and Clear removes it.
bool PropEditor::AddEditorWidget(UI::Widget& widget, const System::TString& captionKey, UI::Widget& parent,
                                 CF::IPropertyDesc& handle, const Math::Vec2& position,
                                 const Math::Vec2& size)
{
    widget.SetName(captionKey);
    widget.SetCreatedByCode(true);
    widget.SetParentPath(parent.GetPath());
    widget.SetPosition(position);
    widget.SetSize(size);
    // The event handlers read this back through PropHandleOf, so the handle has to live as long as
    // the widget does.
    widget.SetUserData(&handle);
    widget.Init();
    UI::WidgetManager* manager = UI::WidgetManager::Inst();
    if (!manager || !manager->AddWidget(&widget))
    {
        widget.Destruct(true);
        return false;
    }
    m_Widgets.push_back(&widget);
    return true;
}

// Makes the label in the top quarter of the row, in the editor widget's font. It has no text yet;
// RefreshCaption supplies that once the entry is stored. Null leaves the row usable without a
// caption.
UI::Widget* PropEditor::AddCaption(const System::TString& captionKey, UI::Widget& parent,
                                   const UI::Widget& editor, float x, float y, float width, float rowHeight,
                                   const Math::Vec2& textScale)
{
    auto* caption = static_cast<UI::Widget*>(UI::Widget::Inst());
    if (!caption)
        return nullptr;
    // The suffix keeps the label's name apart from that of its editor widget, which is named by
    // the bare key.
    caption->SetName(captionKey + "Label");
    caption->SetPosition(Math::Vec2(x, y));
    caption->SetSize(Math::Vec2(width, rowHeight / 4));
    caption->SetCreatedByCode(true);
    caption->SetParentPath(parent.GetPath());
    caption->SetFont(editor.GetFont());
    caption->LoadFont();
    caption->SetTextScale(textScale);
    caption->OnTextScaleChanged();
    caption->OnTextChanged();
    caption->Init();
    UI::WidgetManager* manager = UI::WidgetManager::Inst();
    if (!manager || !manager->AddWidget(caption))
    {
        caption->Destruct(true);
        return nullptr;
    }
    m_Widgets.push_back(caption);
    return caption;
}

// Returns null both when the piece calls for no note and when the widget could not be made; in
// either case Build leaves no room for it.
UI::Widget* PropEditor::AddDesignNote(const Piece& piece, UI::Widget& parent, float x, float y, float width,
                                      float rowHeight)
{
    const System::TVector<System::TString> keys = DesignNoteKeys(piece);
    if (keys.empty())
        return nullptr;
    System::TString text;
    // One line for each key, with the break put before every line but the first.
    for (const System::TString& key : keys)
        text += (text.empty() ? "" : "\n") + Lookup(key);
    auto* note = static_cast<UI::Widget*>(UI::Widget::Inst());
    if (!note)
        return nullptr;
    note->SetName(DesignNoteName);
    note->SetPosition(Math::Vec2(x, y));
    // One row high for each key: two notes in rows of 0.1 make a widget 0.2 high.
    note->SetSize(Math::Vec2(width, rowHeight * static_cast<float>(keys.size())));
    note->SetCreatedByCode(true);
    note->SetParentPath(parent.GetPath());
    note->SetColor(Math::Color(0.0f, 0.0f, 0.0f, 0.0f));
    note->SetTextColor(Math::Color(1.0f, 0.6f, 0.3f, 1.0f));
    note->SetFont(parent.GetFont());
    note->LoadFont();
    note->SetTextScale(NoteTextScale);
    note->OnTextScaleChanged();
    note->SetText(text);
    note->OnTextChanged();
    note->Init();
    UI::WidgetManager* manager = UI::WidgetManager::Inst();
    if (!manager || !manager->AddWidget(note))
    {
        note->Destruct(true);
        return nullptr;
    }
    m_Widgets.push_back(note);
    return note;
}

UI::Widget* PropEditor::MakeSlider(CF::IPropertyDesc& handle, const System::TString& captionKey,
                                   UI::Widget& parent, float x, float y, float width, float rowHeight,
                                   float& usedHeight, UI::Widget*& caption)
{
    auto* slider = UI::Widget::CreateFromTemplate<UI::Slider>(PropEditorSliderTemplate);
    // When AddEditorWidget fails it has already destroyed the slider, so there is nothing left to
    // free here.
    if (!slider || !AddEditorWidget(*slider, captionKey, parent, handle, Math::Vec2(x, y + rowHeight / 4),
                                    Math::Vec2(width, rowHeight / 2)))
        return nullptr;
    slider->RegisterEvent(UI::SliderChangeEvent, UI::WidgetDelegate(this, &PropEditor::OnSliderChange),
                          nullptr);
    caption = AddCaption(captionKey, parent, *slider, x, y, width, rowHeight, slider->GetTextScale());
    usedHeight = slider->GetSize().y + (caption ? caption->GetSize().y : 0.0f);
    return slider;
}

// Laid out like the slider, but with a small black caption in place of the widget's own text
// scale.
UI::Widget* PropEditor::MakeEditBox(CF::IPropertyDesc& handle, const System::TString& captionKey,
                                    UI::Widget& parent, float x, float y, float width, float rowHeight,
                                    float& usedHeight, UI::Widget*& caption)
{
    auto* box = UI::Widget::CreateFromTemplate<UI::EditBox>(PropEditorEditBoxTemplate);
    if (!box || !AddEditorWidget(*box, captionKey, parent, handle, Math::Vec2(x, y + rowHeight / 4),
                                 Math::Vec2(width, rowHeight / 2)))
        return nullptr;
    box->RegisterEvent(UI::EditBoxChangeEvent, UI::WidgetDelegate(this, &PropEditor::OnEditBoxChange),
                       nullptr);
    caption = AddCaption(captionKey, parent, *box, x, y, width, rowHeight, Math::Vec2(0.3f, 0.3f));
    if (caption)
        caption->SetTextColor(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
    usedHeight = box->GetSize().y + (caption ? caption->GetSize().y : 0.0f);
    return box;
}

UI::Widget* PropEditor::MakeComboBox(CF::IPropertyDesc& handle, const System::TString& captionKey,
                                     UI::Widget& parent, float x, float y, float width, float rowHeight,
                                     float& usedHeight, UI::Widget*& caption)
{
    auto* combo = UI::Widget::CreateFromTemplate<UI::ComboBox>(PropEditorComboBoxTemplate);
    if (!combo)
        return nullptr;
    // The choices copy the box's look when they are added: the box is placed and filled first.
    combo->SetPosition(Math::Vec2(x, y + rowHeight / 4));
    combo->SetSize(Math::Vec2(width, rowHeight / 2));
    FillChoices(*combo, handle);
    // The place and size set above are handed in again, because AddEditorWidget sets both.
    if (!AddEditorWidget(*combo, captionKey, parent, handle, combo->GetPosition(), combo->GetSize()))
        return nullptr;
    combo->RegisterEvent(UI::ComboChangeEvent, UI::WidgetDelegate(this, &PropEditor::OnComboChange), nullptr);
    caption = AddCaption(captionKey, parent, *combo, x, y, width, rowHeight, Math::Vec2(0.3f, 0.3f));
    if (caption)
        caption->SetTextColor(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
    // The row counts the box twice and its caption not at all.
    usedHeight = 2 * combo->GetSize().y;
    return combo;
}

// The width passed in is not used, since the box derives its own from the row height.
UI::Widget* PropEditor::MakeCheckBox(CF::IPropertyDesc& handle, const System::TString& captionKey,
                                     UI::Widget& parent, float x, float y, float, float rowHeight,
                                     float& usedHeight, UI::Widget*& caption)
{
    auto* box = UI::Widget::CreateFromTemplate<UI::Button>(PropEditorCheckBoxTemplate);
    if (!box)
        return nullptr;
    // Square on the screen: the width is corrected by the window's aspect.
    const UI::Rect window = parent.GetPixelRect();
    const float aspect = window.Size.x > 0.0f ? window.Size.y / window.Size.x : 1.0f;
    // For a window of 1600 by 900 the aspect is 0.5625. A row of 0.1 gives 0.01875 by 0.0333,
    // which is 30 by 30 pixels.
    const Math::Vec2 size(rowHeight * aspect / 3, rowHeight / 3);
    // Its second rectangle, which holds the caption, reaches the window's right edge.
    box->SetSecondRectPosition(Math::Vec2(x, y));
    box->SetSecondRectSize(Math::Vec2(1.0f - x, size.y));
    box->SetToggleSwitch(1);
    if (!AddEditorWidget(*box, captionKey, parent, handle, Math::Vec2(x, y), size))
        return nullptr;
    box->RegisterEvent(UI::PointerClickEvent, UI::WidgetDelegate(this, &PropEditor::OnCheckBoxClick),
                       nullptr);
    // The box is its own caption: RefreshCaption writes the text straight onto it, and no separate
    // label is made.
    caption = box;
    usedHeight = box->GetSize().y;
    return box;
}

// The caption stays null, so RefreshCaption passes this row by and the text set here is final. It
// is looked up under the key with "NAME" added, where the captions use the bare key.
UI::Widget* PropEditor::MakeColorButton(CF::IPropertyDesc& handle, const System::TString& captionKey,
                                        UI::Widget& parent, float x, float y, float width, float rowHeight,
                                        float& usedHeight, UI::Widget*&)
{
    auto* button = UI::Widget::CreateFromTemplate<UI::Widget>(PropEditorButtonColorTemplate);
    if (!button)
        return nullptr;
    button->SetText(Lookup(captionKey + "NAME"));
    button->OnTextChanged();
    if (!AddEditorWidget(*button, captionKey, parent, handle, Math::Vec2(x, y + rowHeight / 4),
                         Math::Vec2(width, rowHeight / 2)))
        return nullptr;
    button->RegisterEvent(UI::PointerClickEvent, UI::WidgetDelegate(this, &PropEditor::OnColorClick),
                          nullptr);
    usedHeight = button->GetSize().y;
    return button;
}

// Adds a choice for each entry of the property's enumeration, with the entry's key as the button
// id. OnComboChange and Refresh rely on that id to get from a choice to its entry and back.
void PropEditor::FillChoices(UI::ComboBox& combo, CF::IPropertyDesc& handle)
{
    const System::EnumDesc* entries = PropEnumOf(handle);
    if (!entries)
        return;
    const bool isString = handle.GetType() == CF::PRT_String;
    System::TString currentText;
    std::int32_t currentValue = 0;
    if (isString)
        handle.GetValue(&currentText);
    else
        handle.GetValue(&currentValue);
    // Every entry takes a place in the list, also those left out.
    int position = 0;
    for (const auto& [key, name] : entries->GetEntries())
    {
        // Colour names show as a bar and skip the text handling below, the match with the current
        // value included. Refresh sets the box's own text and colour for them.
        const int colorIndex = GetGameColorIndex(name);
        if (colorIndex > 0)
        {
            combo.AddNewChoice(key, PropColorBarText, position++);
            if (UI::Button* choice = combo.GetButtonByID(key))
            {
                choice->SetTextColor(PropGameColor(colorIndex));
                choice->SetTextColor2(PropGameColor(colorIndex));
            }
            continue;
        }
        // An entry without a translation is shown by its plain name. That also covers an editor
        // without a locale manager, for which Lookup gives the same unknown text.
        System::TString text = Lookup("#props:" + name + "NAME");
        if (text == Localization::LocaleManager::UnknownText)
            text = name;
        const System::TString last("_Last");
        // The ending is tested on the text that would be shown. A text that is nothing but "_Last"
        // is not left out, as it must be longer than the ending.
        if (text.size() > last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0)
        {
            // The place is still counted: when the second of three entries is left out, the others
            // stand at 0 and 2.
            ++position;
            continue;
        }
        // A string property holds the entry's name and an enumeration property its key, so each is
        // compared with its own kind and not with the translated text.
        if (isString ? name == currentText : key == currentValue)
        {
            combo.SetText(text);
            combo.OnTextChanged();
        }
        combo.AddNewChoice(key, text, position++);
    }
}

System::TString PropEditor::Lookup(const System::TString& key) const
{
    return m_Locale ? m_Locale->Translate(key) : System::TString(Localization::LocaleManager::UnknownText);
}

// Writes the translated caption, followed by the current value if the meta asked for it, as in
// "Speed ( 3 )". Called after each change made through a widget with a caption, so the shown value
// is the one the property really took.
void PropEditor::RefreshCaption(CF::IPropertyDesc* handle)
{
    auto entry = m_Entries.find(handle);
    if (entry == m_Entries.end() || !entry->second.Caption)
        return;
    System::TString text = Lookup(entry->second.CaptionKey);
    if (entry->second.ShowValue)
    {
        System::TString value;
        handle->GetValueString(value);
        text += " ( " + value + " )";
    }
    entry->second.Caption->SetText(text);
    entry->second.Caption->OnTextChanged();
}

// Shows the properties' present values in the widgets, for use after they were changed by other
// means as well as at the end of Build. Colour buttons have no branch here, as they show a fixed
// text.
void PropEditor::Refresh()
{
    for (const auto& [handle, entry] : m_Entries)
    {
        if (!entry.Editor)
            continue;
        const CF::PropType type = handle->GetType();
        if (IsPropNumberType(type))
        {
            // The cast holds because MakeEditor gives number types a slider or nothing, and
            // entries without a widget were skipped above.
            auto* slider = static_cast<UI::Slider*>(entry.Editor);
            slider->SetSliderPosition(PropSliderPosition(*handle));
            slider->SliderChange();
        }
        else if (type == CF::PRT_Bool)
        {
            bool value = false;
            handle->GetValue(&value);
            static_cast<UI::Button*>(entry.Editor)->SetToggleState(value ? 1 : 0);
        }
        else if (type == CF::PRT_String)
        {
            System::TString value;
            handle->GetValue(&value);
            // Edit boxes and combo boxes share this branch. The colour lookup is kept to combo
            // boxes, so a typed text that happens to be a colour name is still shown as text.
            const bool isCombo = FindPropMeta<CF::MetaEnumId>(*handle) != nullptr;
            const int colorIndex = isCombo ? GetGameColorIndex(value) : -1;
            if (value == PropNullText)
                entry.Editor->SetText(PropDefaultText);
            else if (colorIndex > 0)
            {
                entry.Editor->SetText(PropColorBarText);
                entry.Editor->SetTextColor(PropGameColor(colorIndex));
                entry.Editor->SetTextColor2(PropGameColor(colorIndex));
            }
            else
                entry.Editor->SetText(value);
            entry.Editor->OnTextChanged();
        }
        else if (type == CF::PRT_Enum)
        {
            std::int32_t value = 0;
            handle->GetValue(&value);
            // The text comes from the choice, translated already. A value with no choice, such as
            // an entry that FillChoices left out, keeps the text the box had.
            if (const UI::Button* choice = static_cast<UI::ComboBox*>(entry.Editor)->GetButtonByID(value))
            {
                entry.Editor->SetText(choice->GetText());
                entry.Editor->OnTextChanged();
            }
        }
    }
}

// The widgets go before the handles, because their user data points to them. Afterwards the editor
// is empty and can be built for another piece.
void PropEditor::Clear()
{
    // Without the manager the widgets went with its tree, as made by code.
    if (UI::WidgetManager* manager = UI::WidgetManager::Inst())
    {
        for (UI::Widget* widget : m_Widgets)
            manager->RemoveWidget(widget, true);
    }
    m_Widgets.clear();
    for (const auto& [handle, entry] : m_Entries)
        handle->Release();
    m_Entries.clear();
    m_Owner = nullptr;
    m_Locale = nullptr;
}

// The true result means that the widget had a property; false is returned for a widget without
// one. The other change handlers follow the same rule.
bool PropEditor::OnSliderChange(UI::Widget* widget, Msg::Message*, void*)
{
    CF::IPropertyDesc* handle = PropHandleOf(widget);
    if (!handle)
        return false;
    WritePropSliderValue(*handle, static_cast<UI::Slider*>(widget)->GetSliderPosition());
    // Reads the value back from the property, so an integer caption shows the rounded step and not
    // the slider's exact place.
    RefreshCaption(handle);
    return true;
}

bool PropEditor::OnEditBoxChange(UI::Widget* widget, Msg::Message*, void*)
{
    CF::IPropertyDesc* handle = PropHandleOf(widget);
    if (!handle)
        return false;
    handle->SetValueString(widget->GetText());
    RefreshCaption(handle);
    return true;
}

bool PropEditor::OnCheckBoxClick(UI::Widget* widget, Msg::Message*, void*)
{
    CF::IPropertyDesc* handle = PropHandleOf(widget);
    if (!handle)
        return false;
    // Uses the same states as Refresh, which sets 1 for true and 0 for false.
    const bool value = static_cast<UI::Button*>(widget)->GetToggleState() == 1;
    handle->SetValue(&value);
    RefreshCaption(handle);
    return true;
}

bool PropEditor::OnComboChange(UI::Widget* widget, Msg::Message*, void*)
{
    CF::IPropertyDesc* handle = PropHandleOf(widget);
    if (!handle)
        return false;
    const std::int32_t id = static_cast<UI::ComboBox*>(widget)->GetSelectedButtonID();
    const System::EnumDesc* entries = PropEnumOf(*handle);
    // An id of -1 means that nothing is selected. The property then keeps its value, but the event
    // still counts as handled.
    if (id == -1 || !entries)
        return true;
    const auto entry = entries->GetEntries().find(id);
    if (entry == entries->GetEntries().end())
        return true;
    // An enumeration property stores the key. A string property stores the entry's name, not the
    // text in the box, which may be a translation or a colour bar.
    if (handle->GetType() == CF::PRT_Enum)
        handle->SetValue(&id);
    else
        handle->SetValueString(entry->second);
    RefreshCaption(handle);
    return true;
}

bool PropEditor::OnColorClick(UI::Widget* widget, Msg::Message*, void*)
{
    CF::IPropertyDesc* handle = PropHandleOf(widget);
    if (!handle)
        return false;
    Math::Color color;
    handle->GetValue(&color);
    // Cuts off the fraction and does not round: 0.5 becomes 127.5 and then 127, which comes back
    // as about 0.498.
    auto channel = [](float component) { return static_cast<BYTE>(static_cast<int>(component * 255.0f)); };
    CHOOSECOLORA dialog;
    dialog.hwndOwner = nullptr;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    dialog.rgbResult = RGB(channel(color.r), channel(color.g), channel(color.b));
    // Zero is returned for a cancelled dialog as well as for an error, and in both cases the
    // property keeps its colour.
    if (!ChooseColorA(&dialog))
        return true;
    // The colour dialog has no alpha: an edited colour is opaque.
    const Math::Color chosen(GetRValue(dialog.rgbResult) / 255.0f, GetGValue(dialog.rgbResult) / 255.0f,
                             GetBValue(dialog.rgbResult) / 255.0f, 1.0f);
    handle->SetValue(&chosen);
    return true;
}

} // namespace Vorn
