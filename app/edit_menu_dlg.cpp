#include "app/edit_menu_dlg.h"

#include <wx/button.h>

#include "app/data_lock_wait.h"
#include "app/dialog_layout.h"
#include "app/file_kind_dlg.h"
#include "phonebook/edit_check.h"
#include "phonebook/phone_book_bank.h"

CEditMenuDlg::CEditMenuDlg(wxWindow* parent, ToolContext& context)
    : CMenuDlgBase(parent, "ファイルデータ読込", "ファイルデータ保存", "詳細設定"),
      m_context(context) {}

int CEditMenuDlg::ShowModal() {
    Button(IDC_MENU_DISPLAY)->Enable();
    Button(IDC_MENU_DISPLAY)->SetFocus();
    return CMenuDlgBase::ShowModal();
}

void CEditMenuDlg::OnLoad() {
    CFileKindDlg dialog(this, m_context, CFileKindDlg::Mode::Load);
    dialog.ShowModal();
}

void CEditMenuDlg::OnSave() {
    if (DuplicateCheck != 0) {
        LockButtons();
        {
            std::unique_lock<std::mutex> lock = LockDataHandlingEvents(m_context.csData);
            CommitWorkingBank();
        }
        UnlockButtons(IDC_MENU_SAVE);
    }
    CFileKindDlg dialog(this, m_context, CFileKindDlg::Mode::Save);
    dialog.ShowModal();
}

void CEditMenuDlg::OnDisplay() {}

void CEditMenuDlg::OnCancel() {
    LockButtons();
    {
        std::unique_lock<std::mutex> lock = LockDataHandlingEvents(m_context.csData);
        if (DuplicateCheck != 0) CommitWorkingBank();
    }
    UnlockButtons(wxID_CANCEL);
    EndDialogWith(*this, wxID_CANCEL);
}
