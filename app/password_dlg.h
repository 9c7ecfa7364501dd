// CPasswordDlg: asks for the four-digit maintenance password. Only digits can be typed, four at
// most; OK is refused until there are exactly four. The field is empty on every opening.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "operations/main_unit_input.h"

class UiPort;
class wxTextCtrl;

class CPasswordDlg : public wxDialog {
  public:
    CPasswordDlg(wxWindow* parent, UiPort& ui);

    // The password after OK: four ASCII digits.
    std::string m_strPassword;

    wxTextCtrl* PasswordEdit() const { return m_pPassword; }

  private:
    void OnChar(wxKeyEvent& event);
    void OnOK(wxCommandEvent& event);

    UiPort& m_ui;
    wxTextCtrl* m_pPassword = nullptr;
};
