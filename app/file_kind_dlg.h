// CFileKindDlg: "ファイル選択", which phone book table a file load or save of the editor menu
// handles: 電話帳ファイル (speed dial, .dat3 or .csv) or 内線電話帳ファイル (extension directory,
// .dat4 or .csv). Each kind button runs the file dialog and the load or save; the dialog stays
// open until キャンセル, so both tables can be handled in one visit.
#pragma once

#include <wx/dialog.h>

#include <array>

#include "app/tool_context.h"

class wxButton;

// Ids of the kind buttons; キャンセル is wxID_CANCEL.
enum FileKindDlgId {
    IDC_FILE_KIND_SPEED_DIAL = 2554,
    IDC_FILE_KIND_EXTENSION = 2555,
};

// The table of the last kind button pressed: 1 speed dial, 2 extension directory, 0 none yet
// (set again by the main window each time it opens a menu).
extern int LocalFileKind;

// The file filters of the two tables ("description|pattern|...").
extern const char* const kSpeedDialFileFilter;
extern const char* const kExtensionFileFilter;

class CFileKindDlg : public wxDialog {
  public:
    enum class Mode { Load, Save };

    CFileKindDlg(wxWindow* parent, ToolContext& context, Mode mode);

    wxButton* Button(int id) const;

    // What a kind button does: the file dialog, then the load (followed by ResetWorkingBanks) or
    // the save, under the data lock with the buttons and the close box inert; then the focus
    // back on the button and the load's or save's message, if any.
    void OnKind(int buttonId);

  private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void SetBusy(bool busy);

    ToolContext& m_context;
    Mode m_mode;
    std::array<wxButton*, 3> m_buttons{};
    bool m_bBusy = false;
};
