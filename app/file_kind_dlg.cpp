/*
 * Offers the phone book tables for loading or saving and, in load mode, the import of an address
 * book. Each path picks a file first, without the data lock, and then changes or reads the banks
 * through RunFileAction, which makes this dialog inert by SetBusy and shows messages after the
 * lock is released. The import adds a planning stage between the two, whose result is checked
 * again before anything is stored. The dialog itself stays open until it is cancelled or closed.
 */
#include "app/file_kind_dlg.h"

#include <wx/button.h>
#include <wx/utils.h>

#include <optional>

#include "app/accessibility.h"
#include "app/contact_import_dlg.h"
#include "app/data_lock_wait.h"
#include "app/dialog_layout.h"
#include "app/file_action.h"
#include "app/file_choice.h"
#include "app/import_report_rows.h"
#include "app/wx_ui_port.h"
#include "contacts/contact_import.h"
#include "phonebook/edit_check.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "platform/system_info.h"

int LocalFileKind = 0;

const char* const kSpeedDialFileFilter = " dat3ﾌｧｲﾙ(*.dat3)|*.dat3|csvﾌｧｲﾙ(*.csv)|*.csv";
const char* const kExtensionFileFilter = " dat4ﾌｧｲﾙ(*.dat4)|*.dat4|csvﾌｧｲﾙ(*.csv)|*.csv";
const char* const kAddressBookFileFilter =
    " vCardﾌｧｲﾙ(*.vcf)|*.vcf|csvﾌｧｲﾙ(*.csv)|*.csv|すべてのﾌｧｲﾙ(*.*)|*.*";

CFileKindDlg::CFileKindDlg(wxWindow* parent, ToolContext& context, Mode mode)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("ファイル選択"), wxDefaultPosition,
               wxDefaultSize, kModalDialogStyle),
      m_context(context),
      m_mode(mode) {
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    // A load has the import button below the two kinds, and the dialog grows by its row.
    const int importRow = mode == Mode::Load ? 30 : 0;
    SetClientSize(DluSize(this, 160, 104 + importRow));
    m_buttons[0] = AddButton(this, IDC_FILE_KIND_SPEED_DIAL, "電話帳ファイル", 25, 12, 110, 22);
    m_buttons[1] = AddButton(this, IDC_FILE_KIND_EXTENSION, "内線電話帳ファイル", 25, 42, 110, 22);
    // In save mode slot 3 stays null, so code that walks m_buttons has to test for it.
    if (mode == Mode::Load) {
        m_buttons[3] = AddButton(this, IDC_FILE_KIND_IMPORT, "取り込み", 25, 72, 110, 22);
    }
    m_buttons[2] = AddButton(this, wxID_CANCEL, "キャンセル", 55, 78 + importRow, 50, 16);
    Bind(wxEVT_BUTTON, &CFileKindDlg::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CFileKindDlg::OnClose, this);
    CentreOnParent();
}

wxButton* CFileKindDlg::Button(int id) const { return dynamic_cast<wxButton*>(FindWindow(id)); }

void CFileKindDlg::SetBusy(bool busy) {
    // The flag backs up the disabled buttons: events are still handled while the data lock is
    // awaited, and OnButton and OnClose consult it.
    m_bBusy = busy;
    for (wxButton* button : m_buttons) {
        if (button != nullptr) button->Enable(!busy);
    }
    EnableCloseButton(!busy);
}

void CFileKindDlg::OnKind(int buttonId) {
    LocalFileKind =
        buttonId == IDC_FILE_KIND_SPEED_DIAL ? kLocalFileSpeedDial : kLocalFileExtension;
    // The local copy keeps the file filter and the action on the same table, even if the global is
    // set again before the action runs.
    const int kind = LocalFileKind;
    const wxString filter = wxString::FromUTF8(kind == kLocalFileSpeedDial ? kSpeedDialFileFilter
                                                                           : kExtensionFileFilter);
    const auto path = m_mode == Mode::Load ? ChooseFileToLoad(this, m_context.ui, filter)
                                           : ChooseFileToSave(this, m_context.ui, filter);
    if (path) {
        // The banks are shared with the browser editor's requests.
        RunFileAction(
            m_context, [this](bool busy) { SetBusy(busy); },
            [&](UiPort& ui) {
                if (m_mode == Mode::Load) {
                    LoadLocalFile(*path, kind, ui, WindowHandleOf(this));
                    // Done in the same lock hold as the load, so no other holder of the lock sees
                    // the loaded banks with working banks from before.
                    ResetWorkingBanks();
                } else {
                    // The browser's latest checked edits go into the file too.
                    if (DuplicateCheck != 0) CommitWorkingBank();
                    SaveLocalFile(*path, kind, ui, m_context.clock, FreeDiskBytes,
                                  WindowHandleOf(this));
                }
            });
    }
    // Disabling the buttons during the action can drop the keyboard focus, so it is set again
    // here, also after a cancelled file dialog.
    if (wxButton* button = Button(buttonId)) button->SetFocus();
}

void CFileKindDlg::OnImport() {
    const auto setBusy = [this](bool busy) { SetBusy(busy); };
    // The file is read before anything is asked; a file that holds nothing to import is said at
    // once and the chooser opens again.
    std::optional<std::filesystem::path> path;
    ContactImport import;
    // The loop ends in two ways: path is empty after a cancel, or it is set and import holds
    // contacts without a problem.
    for (;;) {
        path = ChooseFileToLoad(this, m_context.ui, wxString::FromUTF8(kAddressBookFileFilter));
        if (!path) break;
        {
            // The inner scope ends the busy cursor before a message box can appear.
            wxBusyCursor wait;
            import = ReadContactImportFile(*path, std::nullopt);
        }
        const std::string problem = ImportProblemMessage(import.Problem, *path);
        if (problem.empty()) break;
        m_context.ui.MessageBox(WindowHandleOf(this), "\n" + problem + "\n", "エラー",
                                MessageStyle::Error);
    }
    if (path) {
        // The plan reads CommittedBank, which the browser editor's requests change under the
        // data lock.
        CContactImportDlg dialog(this, *path, import, [this](const std::function<void()>& plan) {
            const std::unique_lock<std::mutex> lock = LockDataHandlingEvents(m_context.csData);
            plan();
        });
        if (dialog.ShowModal() == wxID_OK) {
            // A reference into the dialog, valid because the dialog object lives until the end of
            // this block, beyond the action below.
            const ContactImport& shown = dialog.Import();
            const ContactImportOptions options = dialog.Options();
            RunFileAction(m_context, setBusy, [&](UiPort& ui) {
                // The browser editor may have changed the banks while the dialog was open.
                ContactImport again = shown;
                PlanReadContactImport(again, options);
                // The two reports stand for the two plans: if the texts differ, the outcome would
                // not be the one the user confirmed, and the banks are left untouched.
                if (again.Problem != ImportProblem::None ||
                    ContactImportReport(again) != ContactImportReport(shown)) {
                    ui.MessageBox(WindowHandleOf(this),
                                  "\n電話帳が変更されたため、取り込みませんでした。\n"
                                  "もう一度取り込んで下さい。\n",
                                  "エラー", MessageStyle::Error);
                    // Leaves just the action; RunFileAction still gives the controls back and
                    // shows the message.
                    return;
                }
                // Applied in the same lock hold as the new plan, so the free numbers it chose
                // cannot be taken in between.
                ApplyContactImport(again.Plan);
                ResetWorkingBanks();
                std::string stored = "\n";
                stored += ImportStoredMessage(again.Plan);
                stored += '\n';
                ui.MessageBox(WindowHandleOf(this), stored, "取り込み", MessageStyle::Information);
            });
        }
    }
    if (wxButton* button = Button(IDC_FILE_KIND_IMPORT)) button->SetFocus();
}

void CFileKindDlg::OnButton(wxCommandEvent& event) {
    if (m_bBusy) return;
    switch (event.GetId()) {
        case IDC_FILE_KIND_SPEED_DIAL:
        case IDC_FILE_KIND_EXTENSION:
            OnKind(event.GetId());
            break;
        case IDC_FILE_KIND_IMPORT:
            OnImport();
            break;
        case wxID_CANCEL:
            EndDialogWith(*this, wxID_CANCEL);
            break;
        default:
            event.Skip();
    }
}

void CFileKindDlg::OnClose(wxCloseEvent& event) {
    // While busy a close is refused if it can be; one that cannot be vetoed ends the dialog
    // regardless.
    if (m_bBusy && event.CanVeto()) {
        event.Veto();
        return;
    }
    EndDialogWith(*this, wxID_CANCEL);
}
