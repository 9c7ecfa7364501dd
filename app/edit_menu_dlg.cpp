/*
 * Fills the shared menu dialog with the phone book captions and sends both file buttons to the
 * same file-kind dialog, which differs by its mode and, for a save, by the commit that comes
 * first.
 */
#include "app/edit_menu_dlg.h"

#include <wx/button.h>

#include "app/dialog_layout.h"
#include "app/file_kind_dlg.h"

CEditMenuDlg::CEditMenuDlg(wxWindow* parent, ToolContext& context)
    : CMenuDlgBase(parent, context, EditorMenuKind::PhoneBook, "ファイルデータ読込",
                   "ファイルデータ保存", "詳細設定") {}

int CEditMenuDlg::ShowModal() {
    // Enabled before the focus call, since a disabled control cannot take the focus.
    Button(IDC_MENU_DISPLAY)->Enable();
    Button(IDC_MENU_DISPLAY)->SetFocus();
    return CMenuDlgBase::ShowModal();
}

void CEditMenuDlg::OnLoad() {
    CFileKindDlg dialog(this, m_context, CFileKindDlg::Mode::Load);
    dialog.ShowModal();
}

void CEditMenuDlg::OnSave() {
    // The browser's checked edits are saved too.
    LockButtons();
    Editor().CommitBeforeSave();
    UnlockButtons(IDC_MENU_SAVE);
    CFileKindDlg dialog(this, m_context, CFileKindDlg::Mode::Save);
    dialog.ShowModal();
}
