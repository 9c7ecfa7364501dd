// CErrorDlg: the tool's own error dialog ("エラー", the message, one OK button). It shows a
// message that has no other window to own it, modally and above every other window.
#pragma once

#include <wx/dialog.h>

class wxStaticText;

class CErrorDlg : public wxDialog {
  public:
    CErrorDlg(wxWindow* parent, const wxString& message);
    int ShowModal() override;
    wxString Message() const;

  private:
    wxString m_strMessage;
    wxStaticText* m_pMessage = nullptr;
};
