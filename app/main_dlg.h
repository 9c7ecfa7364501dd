// CMainDlg: the main window ("VORNEX"), hub of every user action. Three buttons start the
// operations against the main unit, two open the menu dialogs, one ends the program after a
// question. While an operation runs, Lock makes the six buttons and the close command inert;
// Unlock gives them back and puts the focus on the button that started the operation.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <string>
#include <string_view>

#include "app/tool_context.h"

class CProgressDlgBase;
struct PhoneBookTables;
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

    // The operations behind the buttons (main_dlg_operations.cpp for the three against the main
    // unit).
    void OnReadPhoneBook();
    void OnWritePhoneBook();
    void OnReadCallHistory();
    void OnEditMenu();
    void OnHistoryMenu();

    // The window shown in its normal state (after an operation, and after its host or password
    // dialog was cancelled), and how often that was done.
    void ShowNormal();
    int ShowNormalCalls() const { return m_nShowNormalCalls; }

  private:
    enum class DialogAnswer { Ok, Cancelled };
    // The connection and password dialogs; with Ok the link has the host and port, and password
    // holds what was typed.
    DialogAnswer AskHostAndPassword(std::string& password);
    // False after a message when there is no link object.
    bool HaveLink();
    // The start of a read: the dialogs, the confirmation, then the communication progress window
    // of the mode at 0 % and the lock. Null when the user cancelled.
    CProgressDlgBase* BeginRead(std::string& password, std::string_view question,
                                std::string_view caption, int mode);
    // The end of an operation: the progress window removed, the error or completion message,
    // the buttons back with the focus on the button that started it.
    void EndOperationWithError(CProgressDlgBase*& progress, std::string_view text, int button);
    void EndOperationWithSuccess(CProgressDlgBase*& progress, std::string_view text,
                                 std::string_view caption, int button);

    // The compare button of the write range dialog: the main unit's phone book read into a
    // scratch folder and compared with CommittedBank for the selection; the result window is
    // owned by the range dialog.
    void CompareWithMainUnit(wxWindow* owner, const std::string& password,
                             const int (&selection)[21]);
    // After a successful write: offers to read the main unit back and compare it with what was
    // sent.
    void OfferVerify(const std::string& password, const PhoneBookTables& sent);
    // The main unit's phone book for a comparison, under the communication progress window;
    // false after the error message.
    bool ReadForComparison(const std::string& password, const char* purpose,
                           PhoneBookTables& tables);

    // Asks whether to end the program; true unless the answer is No.
    bool ConfirmExit();
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnDuplicateRadio(wxCommandEvent& event);

    ToolContext& m_context;
    UiPort& m_ui;
    bool m_bBusy = false;
    int m_nShowNormalCalls = 0;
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
