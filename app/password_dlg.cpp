/*
 * Asks for the password in a masked field and checks it in two stages. OnChar filters keys as they
 * are typed, and OnOK tests the whole text, since text can also arrive without typing. A refused
 * text keeps the dialog open with the focus back in the field. m_strPassword is written before the
 * test, so it counts only once the dialog has ended with wxID_OK.
 */
#include "app/password_dlg.h"

#include <wx/button.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/accessibility.h"
#include "app/dialog_layout.h"
#include "app/wx_ui_port.h"
#include "platform/ui_port.h"

namespace {

constexpr int kPasswordId = 2568;

wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

}  // namespace

CPasswordDlg::CPasswordDlg(wxWindow* parent, UiPort& ui)
    : wxDialog(parent, wxID_ANY, Text("パスワード入力"), wxDefaultPosition, wxDefaultSize,
               kModalDialogStyle),
      m_ui(ui) {
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    SetClientSize(DluSize(this, 150, 110));

    const wxRect prompt = DluRect(this, 13, 10, 122, 15);
    new wxStaticText(this, wxID_ANY, Text("パスワードを入力してください。"), prompt.GetPosition(),
                     prompt.GetSize(), wxST_NO_AUTORESIZE);
    const wxRect group = DluRect(this, 13, 30, 124, 50);
    auto* groupBox =
        new wxStaticBox(this, wxID_ANY, Text("パスワード"), group.GetPosition(), group.GetSize());
    const wxRect edit = DluRect(this, 32, 51, 85, 14);
    m_pPassword = new wxTextCtrl(this, kPasswordId, wxEmptyString, edit.GetPosition(),
                                 edit.GetSize(), wxTE_PASSWORD);
    // This caps the length only; fewer characters are still possible and are left to OnOK.
    m_pPassword->SetMaxLength(kPasswordDigits);
    NameAfterLabel(m_pPassword, groupBox);
    // Character events do not propagate to the parent window, so the handler sits on the field
    // itself.
    m_pPassword->Bind(wxEVT_CHAR, &CPasswordDlg::OnChar, this);

    AddOkCancelButtons(this, 13, 86, 89);

    m_pPassword->SetFocus();
    Bind(wxEVT_BUTTON, &CPasswordDlg::OnOK, this, wxID_OK);
}

void CPasswordDlg::OnChar(wxKeyEvent& event) {
    const wxChar character = event.GetUnicodeKey();
    // Keys without a character (arrows, Delete) and shortcuts pass; of the characters, the
    // editing controls (Backspace, Tab) and the digits do.
    const bool isCharacter =
        character != WXK_NONE && character >= WXK_SPACE && character != WXK_DELETE;
    // Skip hands the key to the field; without it the key is dropped. So 7 and Ctrl+V pass, while
    // a and Shift+A are dropped, as HasModifiers ignores Shift.
    if (!isCharacter || event.HasModifiers() || (character >= '0' && character <= '9')) {
        event.Skip();
    }
}

void CPasswordDlg::OnOK(wxCommandEvent& /*event*/) {
    m_strPassword = m_pPassword->GetValue().utf8_string();
    // Pasted text can hold more than digits; it is refused like a short password.
    if (!IsValidPassword(m_strPassword)) {
        m_ui.MessageBox(WindowHandleOf(this), kPasswordMessage, "エラー", MessageStyle::Error);
        m_pPassword->SetFocus();
        return;
    }
    EndDialogWith(*this, wxID_OK);
}
