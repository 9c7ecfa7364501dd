#include "app/file_kind_dlg.h"

#include <wx/button.h>
#include <wx/textdlg.h>

#include <optional>

#include "app/accessibility.h"
#include "app/contact_import_dlg.h"
#include "app/dialog_layout.h"
#include "app/file_action.h"
#include "app/file_choice.h"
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
    m_bBusy = busy;
    for (wxButton* button : m_buttons) {
        if (button != nullptr) button->Enable(!busy);
    }
    EnableCloseButton(!busy);
}

void CFileKindDlg::OnKind(int buttonId) {
    LocalFileKind =
        buttonId == IDC_FILE_KIND_SPEED_DIAL ? kLocalFileSpeedDial : kLocalFileExtension;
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
                    ResetWorkingBanks();
                } else {
                    // The browser's latest checked edits go into the file too.
                    if (DuplicateCheck != 0) CommitWorkingBank();
                    SaveLocalFile(*path, kind, ui, m_context.clock, FreeDiskBytes,
                                  WindowHandleOf(this));
                }
            });
    }
    if (wxButton* button = Button(buttonId)) button->SetFocus();
}

void CFileKindDlg::OnImport() {
    const auto path =
        ChooseFileToLoad(this, m_context.ui, wxString::FromUTF8(kAddressBookFileFilter));
    std::optional<SpeedDialRange> range;
    if (path) {
        wxTextEntryDialog ask(this, wxString::FromUTF8(kImportRangeQuestion),
                              wxString::FromUTF8("取り込み"),
                              wxString::FromUTF8(kImportRangeDefault));
        if (ask.ShowModal() == wxID_OK) {
            range = SpeedDialRangeNamed(ask.GetValue().utf8_string());
            if (!range) {
                m_context.ui.MessageBox(WindowHandleOf(this), "\n範囲が正しくありません。\n",
                                        "エラー", MessageStyle::Error);
            }
        }
    }
    if (range) {
        ContactImportOptions options;
        options.Into = *range;
        ContactImport import;
        const auto setBusy = [this](bool busy) { SetBusy(busy); };
        RunFileAction(m_context, setBusy, [&](UiPort&) {
            import = PlanContactImportFile(*path, std::nullopt, options);
        });
        CContactImportDlg report(this, *path, import);
        if (report.ShowModal() == wxID_OK) {
            RunFileAction(m_context, setBusy, [&](UiPort& ui) {
                // The browser editor may have changed the banks while the report was open.
                const ContactImport again = PlanContactImportFile(*path, std::nullopt, options);
                if (!again.Error.empty() ||
                    ContactImportReport(again) != ContactImportReport(import)) {
                    ui.MessageBox(WindowHandleOf(this),
                                  "\n電話帳が変更されたため、取り込みませんでした。\n"
                                  "もう一度取り込んで下さい。\n",
                                  "エラー", MessageStyle::Error);
                    return;
                }
                ApplyContactImport(again.Plan);
                ResetWorkingBanks();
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
    if (m_bBusy && event.CanVeto()) {
        event.Veto();
        return;
    }
    EndDialogWith(*this, wxID_CANCEL);
}
