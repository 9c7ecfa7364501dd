// CConnectDlg: asks for the main unit's host name or IP address. On OK it checks the text and
// hands host and port to the link before the dialog ends. The field is empty on every opening.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <string_view>

#include "operations/main_unit_input.h"

class CMainUnitLink;
class UiPort;
class wxTextCtrl;

class CConnectDlg : public wxDialog {
  public:
    // When OK succeeds the link receives the host (CP932 bytes) and the port.
    CConnectDlg(wxWindow* parent, UiPort& ui, CMainUnitLink& link);

    // The host text as typed, UTF-8.
    std::string m_strHost;

    wxTextCtrl* HostEdit() const { return m_pHost; }
    wxTextCtrl* PortEdit() const { return m_pPort; }

  private:
    void OnOK(wxCommandEvent& event);
    void Refuse(std::string_view message);

    UiPort& m_ui;
    CMainUnitLink& m_link;
    wxTextCtrl* m_pHost = nullptr;
    wxTextCtrl* m_pPort = nullptr;
};

// The port of the main unit, in the hidden port field.
constexpr int kMainUnitPort = 9000;
