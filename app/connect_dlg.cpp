/*
 * Builds the dialog for the main unit's address and checks the input when OK is pressed. The
 * constructor places a visible host field and a hidden, disabled port field, then binds OnOK to
 * the OK button. OnOK checks the host before the port, and a failure goes through Refuse and
 * leaves the dialog open. Only when both pass does the link get the values and the dialog end.
 */
#include "app/connect_dlg.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <charconv>

#include "app/accessibility.h"
#include "app/dialog_layout.h"
#include "app/wx_ui_port.h"
#include "link/main_unit_link.h"
#include "platform/ui_port.h"

namespace {

constexpr int kHostId = 2550;
constexpr int kPortId = 2548;
constexpr int kMaxPortChars = 5;

wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

// The field's value as a signed number; 0 when it is not one.
int PortValue(const wxString& text) {
    const std::string digits = text.utf8_string();
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be consumed: "9000" gives 9000, while "90a" stops at the a and gives 0,
    // as do an empty text and a number too large for int.
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

}  // namespace

CConnectDlg::CConnectDlg(wxWindow* parent, UiPort& ui, CMainUnitLink& link)
    : wxDialog(parent, wxID_ANY, Text("ホスト名/IPアドレス入力"), wxDefaultPosition, wxDefaultSize,
               kModalDialogStyle),
      m_ui(ui),
      m_link(link) {
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    SetClientSize(DluSize(this, 187, 107));

    AddLabel(this, wxID_ANY, Text("主装置のホスト名/IPアドレスを入力してください。"), 22, 17, 142,
             15, wxALIGN_CENTRE_HORIZONTAL);
    wxStaticText* hostLabel = AddLabel(this, wxID_ANY, Text("主装置ホスト名/IPアドレス"), 18, 51,
                                       49, 16, wxALIGN_CENTRE_HORIZONTAL);
    const wxRect host = DluRect(this, 72, 51, 99, 14);
    m_pHost = new wxTextCtrl(this, kHostId, wxEmptyString, host.GetPosition(), host.GetSize());
    m_pHost->SetMaxLength(kMaxHostChars);
    NameAfterLabel(m_pHost, hostLabel);

    // The port cannot be changed by the user: its field is hidden and holds 9000.
    wxStaticText* portLabel =
        AddLabel(this, wxID_ANY, Text("使用ポート"), 16, 70, 49, 16, wxALIGN_CENTRE_HORIZONTAL);
    portLabel->Hide();
    portLabel->Disable();
    const wxRect port = DluRect(this, 72, 71, 37, 14);
    m_pPort = new wxTextCtrl(this, kPortId, wxEmptyString, port.GetPosition(), port.GetSize());
    m_pPort->SetMaxLength(kMaxPortChars);
    m_pPort->ChangeValue(wxString::Format("%d", kMainUnitPort));
    NameAfterLabel(m_pPort, portLabel);
    m_pPort->Hide();
    m_pPort->Disable();

    AddOkCancelButtons(this, 32, 104, 85);

    m_pHost->SetFocus();
    Bind(wxEVT_BUTTON, &CConnectDlg::OnOK, this, wxID_OK);
}

void CConnectDlg::OnOK(wxCommandEvent& /*event*/) {
    // Stored before the check, so m_strHost also holds a text that was refused.
    m_strHost = m_pHost->GetValue().utf8_string();
    std::string cp932;
    const HostCheck check = CheckHostText(m_strHost, cp932);
    if (check != HostCheck::Ok) {
        Refuse(HostCheckMessage(check));
        // The event is not skipped, so wxDialog's own handling of wxID_OK does not run and the
        // user can correct the text.
        return;
    }
    const int port = PortValue(m_pPort->GetValue());
    // Catches both the 0 of an unreadable text and a negative number, which PortValue lets
    // through.
    if (port <= 0) {
        Refuse("\nポート番号を入力してください。\n");
        return;
    }
    m_link.SetHost(cp932, port);
    EndDialogWith(*this, wxID_OK);
}

void CConnectDlg::Refuse(std::string_view message) {
    m_ui.MessageBox(WindowHandleOf(this), message, "エラー", MessageStyle::Error);
}
