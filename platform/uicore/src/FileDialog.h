// The in-game file dialog: the record's places ("Place1", "Place2", ...) down its left side, the entries
// of a file-accessor folder ("..", its sub-folders, its files that match the selected filter) in a
// scrolling list, a name box (which has the keyboard), the filters in a combo box, OK and Cancel.
// Clicking a place or a folder opens it, clicking a file puts its name in the box. OK (or Return)
// answers the folder and the name; it does nothing while the box is empty, for an open dialog that asks
// for an existing file while that file is missing, and for a save into the mount of a read-only place,
// which the dialog's message line says. Escape cancels.
#pragma once

#include "DialogWindow.h"

#include "OSWin/Dialogs.h"

namespace UI
{

class ComboBox;
class EditBox;
class ScrollText;

class FileDialog
{
public:
    FileDialog(OPENFILENAMEA& record, bool save);

    const DialogWindow& GetWindow() const { return m_Window; }
    // Writes the answer into the record when the dialog was accepted; returns whether it was.
    bool Finish();

private:
    void ShowFolder(const System::TString& folder);
    bool Matches(const System::TString& name) const;
    System::TString ChosenPath() const;

    bool IsReadOnly(const System::TString& path) const;
    void Tell(const System::TString& message);
    // After a click on a place or an entry, typing goes on into the name box.
    void GiveNameTheKeyboard();

    bool OnPlace(Widget* widget, Msg::Message*, void*);
    bool OnEntry(Widget* widget, Msg::Message*, void*);
    bool OnFilter(Widget*, Msg::Message*, void*);
    bool OnOk(Widget*, Msg::Message*, void*);

    OPENFILENAMEA& m_Record;
    bool m_Save;
    DialogWindow m_Window;
    System::TString m_Folder;
    ScrollText* m_List = nullptr;
    EditBox* m_Name = nullptr;
    Widget* m_Message = nullptr;
    ComboBox* m_Filters = nullptr;
    System::TVector<Widget*> m_Entries;
    DWORD m_Filter = 1;
};

} // namespace UI
