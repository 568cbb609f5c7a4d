// Dialogs that answer from queues a test fills, and keep every call they receive.
//
// Each file dialog takes the next file answer, each colour dialog the next colour answer; a dialog whose
// queue is empty cancels with a WARNING.
#pragma once

#include "OSWin/Dialogs.h"

#include <deque>

namespace OSWin
{

class ScriptedDialogs : public IDialogs
{
public:
    struct FileAnswer
    {
        bool Accepted = false;
        System::TString File;
        // The filter selected at the close; 0 keeps the one the dialog opened with.
        DWORD FilterIndex = 0;
    };
    struct ColorAnswer
    {
        bool Accepted = false;
        COLORREF Color = 0;
    };
    enum class Kind
    {
        Open,
        Save,
        Color
    };
    // A dialog as it was asked for: the file record for Open and Save, the colour record for Color.
    struct Call
    {
        Kind Type = Kind::Open;
        OPENFILENAMEA File;
        CHOOSECOLORA Color;
    };

    void QueueFile(const System::TString& file, DWORD filterIndex = 0)
    {
        m_Files.push_back({true, file, filterIndex});
    }
    void QueueFileCancel() { m_Files.push_back({}); }
    void QueueColor(COLORREF color) { m_Colors.push_back({true, color}); }
    void QueueColorCancel() { m_Colors.push_back({}); }

    const System::TVector<Call>& Calls() const { return m_Calls; }

    bool ShowFileDialog(OPENFILENAMEA& dialog, bool save) override;
    bool ShowColorDialog(CHOOSECOLORA& dialog) override;

private:
    std::deque<FileAnswer> m_Files;
    std::deque<ColorAnswer> m_Colors;
    System::TVector<Call> m_Calls;
};

} // namespace OSWin
