/*
 * Lets the user pick a folder, a file name and a filter, and writes the result into the caller's
 * record. The constructor builds the widgets and lists the first folder; places, entries and the
 * filter lead back to ShowFolder, which rebuilds the list. The chosen path is not stored but put
 * together from m_Folder and the name box when needed. OnOk checks that path before it accepts,
 * and Finish then copies it out.
 */
#include "FileDialog.h"

#include "Msg/Message.h"
#include "System/FileAccessor.h"
#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/EditBox.h"
#include "UI/ScrollText.h"
#include "UI/WidgetManager.h"

#include <algorithm>
#include <set>

namespace UI
{

namespace
{

constexpr float EntryHeight = 0.1f;
constexpr float PlaceHeight = 0.08f;
const char* const ReadOnlyMessage = "This folder cannot be written: save in one of your own folders";

// The mount a path lies in: its text before the first "/", "~" when it names none.
System::TString MountOf(const System::TString& path)
{
    // Without a slash the whole text is taken, so "@" gives "@"; "#/maps/a" gives "#" and "maps/a"
    // gives "~".
    const size_t slash = path.find('/');
    const System::TString first = path.substr(0, slash);
    return first == "~" || first == "@" || first == "#" ? first : System::TString("~");
}

// True when the name ends as one of the ";"-separated patterns ("*.blv;*.xlv") asks; "*" and "*.*"
// match everything.
bool MatchesPatterns(const System::TString& name, const System::TString& patterns)
{
    // For "*.blv;*.xlv" the first piece ends at 5 and the next starts at 6; the second ends at 11,
    // the text's size, and the loop stops at 12. An empty pattern text still runs once and matches
    // everything.
    size_t at = 0;
    while (at <= patterns.size())
    {
        const size_t stop = std::min(patterns.find(';', at), patterns.size());
        const System::TString pattern = patterns.substr(at, stop - at);
        at = stop + 1;
        if (pattern == "*" || pattern == "*.*" || pattern.empty())
            return true;
        // After a leading "*" the rest is compared as plain text without regard to case, so
        // "A.BLV" matches "*.blv"; other wildcards have no meaning here.
        const System::TString ending = pattern.substr(pattern[0] == '*' ? 1 : 0);
        if (name.size() >= ending.size())
        {
            System::TString tail = name.substr(name.size() - ending.size());
            System::TString wanted = ending;
            if (tail.LowerCase() == wanted.LowerCase())
                return true;
        }
    }
    return false;
}

} // namespace

FileDialog::FileDialog(OPENFILENAMEA& record, bool save)
    : m_Record(record), m_Save(save), m_Window("FileDialog",
                                               !record.Title.empty() ? record.Title
                                               : save                ? "Save"
                                                                     : "Open",
                                               {{0.2f, 0.15f}, {0.6f, 0.7f}})
{
    if (!m_Window.IsOpen())
        return;
    Widget& window = m_Window.GetWindow();
    // Without places the list takes the whole width; with them it starts at 0.26, right of the
    // column that ends at 0.24.
    const float listLeft = record.Places.empty() ? 0.02f : 0.26f;
    for (size_t i = 0; i < record.Places.size(); ++i)
    {
        Button* place = m_Window.Add<Button>(
            window, "Place" + System::TString::FromInt(static_cast<int>(i + 1)),
            {{0.02f, 0.1f + (PlaceHeight + 0.01f) * static_cast<float>(i)}, {0.22f, PlaceHeight}},
            record.Places[i].Title);
        if (!place)
            continue;
        // The button keeps a pointer into the record's list of places, so that list must stay
        // unchanged while the dialog is open.
        place->SetUserData(&record.Places[i]);
        place->SetColor(Math::Color(0.3f, 0.35f, 0.45f, 1.0f));
        place->SetTextColor2(Math::Color(1.0f, 0.85f, 0.3f, 1.0f));
        place->RegisterEvent(PointerUnClickEvent, WidgetDelegate(this, &FileDialog::OnPlace), nullptr);
    }
    m_List = m_Window.Add<ScrollText>(window, "Files", {{listLeft, 0.1f}, {0.98f - listLeft, 0.5f}}, "");
    if (m_List)
        m_List->SetColor(Math::Color(0.15f, 0.15f, 0.18f, 1.0f));
    System::TString start = record.File;
    // One kind of slash is enough from here on. "@/maps/a.blv" is split at its last slash into the
    // folder "@/maps" and the name "a.blv".
    std::replace(start.begin(), start.end(), '\\', '/');
    const size_t slash = start.rfind('/');
    m_Name = m_Window.Add<EditBox>(window, "Name", {{0.02f, 0.7f}, {0.96f, 0.08f}},
                                   slash == System::TString::npos ? start : start.substr(slash + 1));
    if (m_Name)
        m_Name->SetColor(Math::Color(0.1f, 0.1f, 0.1f, 1.0f));
    GiveNameTheKeyboard();
    m_Message = m_Window.Add<Widget>(window, "Message", {{0.02f, 0.615f}, {0.96f, 0.07f}}, "");
    if (m_Message)
        m_Message->SetTextColor(Math::Color(1.0f, 0.55f, 0.4f, 1.0f));
    m_Filters = m_Window.Add<ComboBox>(window, "Filters", {{0.02f, 0.81f}, {0.46f, 0.07f}}, "");
    if (m_Filters)
    {
        m_Filters->SetColor(Math::Color(0.45f, 0.45f, 0.5f, 1.0f));
        // Choice ids count from 1, as nFilterIndex does, so the id in the combo's message can be
        // used as the filter's number.
        for (size_t i = 0; i < record.Filters.size(); ++i)
            m_Filters->AddNewChoice(static_cast<int>(i + 1), record.Filters[i].Description,
                                    static_cast<int>(i));
        // An index outside the list falls back to the first filter.
        m_Filter = record.nFilterIndex >= 1 && record.nFilterIndex <= record.Filters.size()
                       ? record.nFilterIndex
                       : 1;
        if (!record.Filters.empty())
        {
            // The text is set directly, since Select would also raise ComboChangeEvent.
            m_Filters->SetText(record.Filters[m_Filter - 1].Description);
            m_Filters->OnTextChanged();
        }
        m_Filters->RegisterEvent(ComboChangeEvent, WidgetDelegate(this, &FileDialog::OnFilter), nullptr);
    }
    m_Window.AddAnswerButtons(0.9f, WidgetDelegate(this, &FileDialog::OnOk));
    m_Window.AnswerKeys(WidgetDelegate(this, &FileDialog::OnOk));
    // Comes last, because listing needs the list widget and the filter chosen above. A start
    // without a folder opens "@".
    ShowFolder(slash == System::TString::npos ? System::TString("@") : start.substr(0, slash));
}

bool FileDialog::Matches(const System::TString& name) const
{
    if (m_Record.Filters.empty())
        return true;
    // m_Filter counts from 1. The check above covers a record without filters, where there is no
    // entry to index.
    return MatchesPatterns(name, m_Record.Filters[m_Filter - 1].Pattern);
}

void FileDialog::ShowFolder(const System::TString& folder)
{
    WidgetManager* manager = WidgetManager::Inst();
    if (!manager || !m_List)
        return;
    // The argument may be m_Folder itself, as in OnFilter; assigning it to itself changes nothing.
    m_Folder = folder;
    for (Widget* entry : m_Entries)
        manager->RemoveWidget(entry, true);
    m_Entries.clear();
    m_List->ResetSliderPosition();

    // Sets sort the names and drop repeats, as many paths may lie in the same subfolder.
    std::set<System::TString> folders, files;
    System::TVector<System::TString> paths;
    if (const System::FileAccessor* accessor = System::FileAccessor::Inst())
        accessor->List(folder, true, paths);
    for (const System::TString& path : paths)
    {
        if (path.size() <= folder.size() + 1)
            continue;
        // In "@/maps", the path "@/maps/old/a.blv" leaves "old/a.blv" and gives the folder "old",
        // while "@/maps/b.blv" gives the file "b.blv" if the filter lets it through. Folders are
        // not filtered.
        const System::TString relative = path.substr(folder.size() + 1);
        const size_t slash = relative.find('/');
        if (slash != System::TString::npos)
            folders.insert(relative.substr(0, slash));
        else if (Matches(relative))
            files.insert(relative);
    }
    // Folders are named without their "/" (names make paths) and marked by their user word.
    struct Entry
    {
        System::TString Name;
        bool Folder;
    };
    System::TVector<Entry> entries;
    // A mount's own folder ("@") has no parent.
    if (folder.find('/') != System::TString::npos)
        entries.push_back({"..", true});
    for (const System::TString& name : folders)
        entries.push_back({name, true});
    for (const System::TString& name : files)
        entries.push_back({name, false});
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Entry& shown = entries[i];
        // Each row is a tenth of the list's height, so the eleventh entry starts at 1.0, below the
        // visible part. The "/" is put in the text alone, and OnEntry reads the name.
        Button* entry = m_Window.Add<Button>(
            *m_List, shown.Name, {{0.01f, EntryHeight * static_cast<float>(i)}, {0.9f, EntryHeight}},
            shown.Folder && shown.Name != ".." ? System::TString(shown.Name + "/") : shown.Name);
        if (!entry)
            continue;
        // Any non-null word marks a folder; OnEntry tests it but does not follow the pointer.
        entry->SetUserData(shown.Folder ? this : nullptr);
        entry->SetColor(Math::Color(0.2f, 0.2f, 0.25f, 1.0f));
        entry->SetTextColor2(Math::Color(1.0f, 0.85f, 0.3f, 1.0f));
        entry->RegisterEvent(PointerUnClickEvent, WidgetDelegate(this, &FileDialog::OnEntry), nullptr);
        m_Entries.push_back(entry);
    }
}

// One read-only place makes its whole mount read-only: with "#/levels" marked, "#/other/a.blv" is
// refused as well.
bool FileDialog::IsReadOnly(const System::TString& path) const
{
    const System::TString mount = MountOf(path);
    for (const OSWin::FilePlace& place : m_Record.Places)
        if (place.ReadOnly && MountOf(place.Folder) == mount)
            return true;
    return false;
}

void FileDialog::GiveNameTheKeyboard()
{
    if (WidgetManager* manager = WidgetManager::Inst())
        manager->SetFocus(m_Name);
}

void FileDialog::Tell(const System::TString& message)
{
    if (!m_Message)
        return;
    m_Message->SetText(message);
    m_Message->OnTextChanged();
}

bool FileDialog::OnPlace(Widget* widget, Msg::Message*, void*)
{
    const auto* place = static_cast<const OSWin::FilePlace*>(widget->GetUserData());
    System::TString folder = place->Folder;
    // Paths are joined with "/" later, so "@/" must become "@" to avoid a doubled slash. A text of
    // one character is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // A refusal shown for the previous folder no longer applies.
    Tell("");
    ShowFolder(folder);
    GiveNameTheKeyboard();
    return true;
}

bool FileDialog::OnEntry(Widget* widget, Msg::Message*, void*)
{
    // The name is copied because ShowFolder removes the entry buttons, this widget among them.
    const System::TString name = widget->GetName();
    // ".." cuts the last part, so "@/maps/old" becomes "@/maps". The entry exists only in folders
    // with a slash, so rfind finds one.
    if (name == ".." && widget->GetUserData())
        ShowFolder(m_Folder.substr(0, m_Folder.rfind('/')));
    else if (widget->GetUserData())
        ShowFolder(m_Folder + "/" + name);
    else if (m_Name)
    {
        m_Name->SetText(name);
        m_Name->OnTextChanged();
    }
    GiveNameTheKeyboard();
    return true;
}

bool FileDialog::OnFilter(Widget*, Msg::Message* message, void*)
{
    const int chosen = message->GetIntData();
    // An id out of range keeps the present filter; the folder is listed again either way.
    if (chosen >= 1 && static_cast<size_t>(chosen) <= m_Record.Filters.size())
        m_Filter = static_cast<DWORD>(chosen);
    ShowFolder(m_Folder);
    return true;
}

System::TString FileDialog::ChosenPath() const
{
    return m_Name && !m_Name->GetText().empty() ? m_Folder + "/" + m_Name->GetText() : System::TString();
}

// Returning without an answer keeps the dialog open, which is what happens for an empty name, a
// missing file that must exist, and a save to a read-only mount. Without a file accessor, a file
// that must exist counts as missing.
bool FileDialog::OnOk(Widget*, Msg::Message*, void*)
{
    const System::TString path = ChosenPath();
    if (path.empty())
        return true;
    const System::FileAccessor* accessor = System::FileAccessor::Inst();
    if (!m_Save && (m_Record.Flags & OFN_FILEMUSTEXIST) && !(accessor && accessor->Exists(path)))
        return true;
    if (m_Save && IsReadOnly(path))
    {
        Tell(ReadOnlyMessage);
        return true;
    }
    m_Window.Answer(true);
    return true;
}

// Must run while the dialog's widgets still exist, since the path is read from the name box. A
// dialog that was not accepted leaves the record as it was.
bool FileDialog::Finish()
{
    if (!m_Window.IsAccepted())
        return false;
    m_Record.File = ChosenPath();
    m_Record.nFilterIndex = m_Filter;
    return true;
}

} // namespace UI
