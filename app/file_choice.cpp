/*
 * Runs the platform's file dialogs in a loop until the user cancels or the choice passes the
 * checks. A load choice is judged by the shared file check. A save choice may first get an
 * extension from the selected filter, and is then tested for being a folder. Nothing is opened for
 * writing here; the caller receives just the path.
 */
#include "app/file_choice.h"

#include <wx/filedlg.h>
#include <wx/tokenzr.h>

#include "app/wx_ui_port.h"
#include "platform/chosen_file_check.h"
#include "platform/ui_port.h"

namespace {

// The platform's file dialog. A path given with SetPath while the dialog is not on screen (as a
// test's answer is given) is not kept by every toolkit port; this one keeps it.
class CChosenFileDlg : public wxFileDialog {
  public:
    using wxFileDialog::wxFileDialog;
    void SetPath(const wxString& path) override {
        wxFileDialog::SetPath(path);
        m_strPath = path;
    }
    wxString GetPath() const override {
        const wxString path = wxFileDialog::GetPath();
        // The toolkit's own answer wins; the remembered path fills in when that answer is empty.
        return path.empty() ? m_strPath : path;
    }

  private:
    wxString m_strPath;
};

std::filesystem::path PathOf(const wxString& text) {
    return std::filesystem::path(text.utf8_string());
}

// The extension of the filter's index-th pattern ("*.dat3" gives "dat3"); empty for "*.*".
wxString ExtensionOfFilter(const wxString& filter, int index) {
    wxArrayString parts = wxStringTokenize(filter, "|", wxTOKEN_RET_EMPTY_ALL);
    // Descriptions and patterns alternate, so filter n has its pattern at 2n+1: in
    // "a|*.dat3|b|*.csv", index 1 gives part 3, "*.csv", and so "csv". A negative or too large
    // index falls back to the first pattern.
    std::size_t pattern = static_cast<std::size_t>(index) * 2 + 1;
    if (index < 0 || pattern >= parts.size()) pattern = 1;
    if (pattern >= parts.size()) return {};
    wxString extension = parts[pattern].AfterLast('.');
    // AfterLast returns the whole string when there is no dot, so a pattern equal to its own
    // "extension" has none.
    return extension.Contains('*') || extension == parts[pattern] ? wxString() : extension;
}

bool AskOverwrite(wxWindow* parent, UiPort& ui, const std::filesystem::path& path) {
    const std::string text = path.filename().string() + " は既に存在します。\n上書きしますか?";
    return ui.MessageBox(WindowHandleOf(parent), text, kSaveDialogTitle,
                         MessageStyle::QuestionYesNo) == MessageResult::Yes;
}

}  // namespace

std::optional<std::filesystem::path> ChooseFileToLoad(wxWindow* parent, UiPort& ui,
                                                      const wxString& filter) {
    for (;;) {
        CChosenFileDlg dialog(parent, wxString::FromUTF8(kLoadDialogTitle), wxString(), wxString(),
                              filter, wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        const std::filesystem::path path = PathOf(dialog.GetPath());
        // Any result but 1 opens the dialog again; the check has the port and the owner window for
        // its messages.
        if (CheckChosenFileForLoad(path, ui, WindowHandleOf(parent)) == 1) return path;
    }
}

std::optional<std::filesystem::path> ChooseFileToSave(wxWindow* parent, UiPort& ui,
                                                      const wxString& filter) {
    for (;;) {
        CChosenFileDlg dialog(parent, wxString::FromUTF8(kSaveDialogTitle), wxString(), wxString(),
                              filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        std::filesystem::path path = PathOf(dialog.GetPath());
        std::error_code error;
        // The error_code overloads report a failed query as false instead of throwing. A typed
        // "book" becomes "book.dat3" under the first speed-dial filter, while "book.csv" keeps its
        // name whatever filter is selected.
        if (!path.has_extension() && !std::filesystem::is_directory(path, error)) {
            // The dialog asked about the name as typed; the name with the extension is new to it.
            const wxString extension = ExtensionOfFilter(filter, dialog.GetFilterIndex());
            if (!extension.empty()) {
                path += '.';
                path += extension.utf8_string();
                if (std::filesystem::exists(path, error) && !AskOverwrite(parent, ui, path)) {
                    // A refused overwrite leads back to a fresh dialog, not to a cancelled save.
                    continue;
                }
            }
        }
        // Tested after the extension is added, because the completed name can itself be an
        // existing folder.
        if (std::filesystem::is_directory(path, error)) {
            ui.MessageBox(WindowHandleOf(parent), kUnreadableFileText, kUnreadableFileCaption,
                          MessageStyle::Error);
            continue;
        }
        return path;
    }
}
