// CMainDlg: the main window ("VORNEX"), hub of every user action. Three buttons start the
// operations against the main unit, two open the menu dialogs, one ends the program after a
// question. While an operation runs, Lock makes the six buttons and the close command inert;
// Unlock gives them back and puts the focus on the button that started the operation.
#pragma once

#include <wx/dialog.h>

#include <array>

#include "app/tool_context.h"

class UiPort;
class wxButton;
class wxRadioButton;
class wxStaticText;

// Ids of the main window's controls.
enum MainDlgId {
    IDC_READ_PHONEBOOK = 1134,
    IDC_WRITE_PHONEBOOK = 1135,
    IDC_EDIT_PHONEBOOK = 1010,
    IDC_READ_HISTORY = 1136,
    IDC_SHOW_HISTORY = 1011,
    IDC_EXIT = 1133,
    IDC_VERSION = 2503,
    IDC_SUPPORTED_VERSIONS = 2504,
    IDC_DUPLICATES_ALLOWED = 2564,
    IDC_DUPLICATES_REFUSED = 2565,
};

class CMainDlg : public wxDialog {
  public:
    // Creates the link object when the context has none yet.
    CMainDlg(wxWindow* parent, ToolContext& context);

    // Busy state of a running operation.
    void Lock();
    void Unlock(int focusButtonId);
    bool IsBusy() const { return m_bBusy; }

    wxButton* Button(int id) const;
    wxString VersionText() const;
    wxString SupportedVersionsText() const;

    // The operations behind the buttons. The three operations against the main unit and the two
    // menu dialogs come with their own modules; until then these handlers do nothing.
    void OnReadPhoneBook();
    void OnWritePhoneBook();
    void OnReadCallHistory();
    void OnEditMenu();
    void OnHistoryMenu();

  private:
    // Asks whether to end the program; true unless the answer is No.
    bool ConfirmExit();
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnDuplicateRadio(wxCommandEvent& event);

    ToolContext& m_context;
    UiPort& m_ui;
    bool m_bBusy = false;
    std::array<wxButton*, 6> m_buttons{};
    wxStaticText* m_pVersion = nullptr;
    wxStaticText* m_pSupported = nullptr;
    wxRadioButton* m_pDuplicatesAllowed = nullptr;
    wxRadioButton* m_pDuplicatesRefused = nullptr;
};

// The six buttons in the order Lock and Unlock treat them.
inline constexpr std::array<int, 6> kMainDlgButtonIds = {IDC_READ_PHONEBOOK, IDC_WRITE_PHONEBOOK,
                                                         IDC_EDIT_PHONEBOOK, IDC_READ_HISTORY,
                                                         IDC_SHOW_HISTORY,   IDC_EXIT};
