// CFileKindDlg: "ファイル選択", which phone book table a file load or save of the editor menu
// handles: 電話帳ファイル (speed dial, .dat3 or .csv) or 内線電話帳ファイル (extension directory,
// .dat4 or .csv). Each kind button runs the file dialog and the load or save; the dialog stays
// open until キャンセル, so both tables can be handled in one visit. For a load it also offers
// 取り込み: an address book (vCard, CSV) into free speed-dial numbers, after its report.
#pragma once

#include <wx/dialog.h>

#include <array>

#include "app/tool_context.h"

class wxButton;

// Ids of the kind buttons; キャンセル is wxID_CANCEL.
enum FileKindDlgId {
    IDC_FILE_KIND_SPEED_DIAL = 2554,
    IDC_FILE_KIND_EXTENSION = 2555,
    IDC_FILE_KIND_IMPORT = 2556,
};

// The table of the last kind button pressed: 1 speed dial, 2 extension directory, 0 none yet
// (set again by the main window each time it opens a menu).
extern int LocalFileKind;

// The file filters of the two tables ("description|pattern|...").
extern const char* const kSpeedDialFileFilter;
extern const char* const kExtensionFileFilter;
extern const char* const kAddressBookFileFilter;

class CFileKindDlg : public wxDialog {
  public:
    enum class Mode { Load, Save };

    CFileKindDlg(wxWindow* parent, ToolContext& context, Mode mode);

    wxButton* Button(int id) const;

    // What a kind button does: the file dialog, then the load (followed by ResetWorkingBanks) or
    // the save, under the data lock with the buttons and the close box inert; then the focus
    // back on the button and the load's or save's message, if any.
    void OnKind(int buttonId);

    // 取り込み: the open dialog for an address book until a file with contacts is chosen (or
    // キャンセル), the import dialog (CContactImportDlg), and on 登録 the import into
    // CommittedBank, followed by ResetWorkingBanks and a message of what was stored where. What
    // is stored is planned again under the data lock; when the banks changed since the dialog
    // showed the plan, nothing is stored and the person is told.
    void OnImport();

  private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void SetBusy(bool busy);

    ToolContext& m_context;
    Mode m_mode;
    std::array<wxButton*, 4> m_buttons{};  // the import button only for a load
    bool m_bBusy = false;
};
