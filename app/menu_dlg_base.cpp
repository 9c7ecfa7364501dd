/*
 * Lays out the four fixed buttons and routes clicks, Escape and the close box to the actions.
 * LockButtons and UnlockButtons bracket the display and closing actions, and the handlers test
 * m_bLocked so that a click or key does not re-enter a running one. The editor opens addresses
 * through OpenBrowser, which starts the program and leaves m_browserTimer to poll it. A failure at
 * the start or during that watch ends in ShowOpenByHand.
 */
#include "app/menu_dlg_base.h"

#include <wx/button.h>

#include "app/accessibility.h"
#include "app/dialog_layout.h"
#include "app/wx_ui_port.h"
#include "platform/browser_launch.h"

// m_editorUi is declared before m_editor, so it is already built when the editor receives it.
CMenuDlgBase::CMenuDlgBase(wxWindow* parent, ToolContext& context, EditorMenuKind kind,
                           const char* loadText, const char* saveText, const char* displayText)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("メニュー選択"), wxDefaultPosition,
               wxDefaultSize, kModalDialogStyle),
      m_context(context),
      m_editorUi(context.ui),
      m_editor(kind, m_editorUi, context.clock, context.csData) {
    m_editor.SetOwnerWindow(WindowHandleOf(this));
    m_editor.SetBrowserLauncher([this](const std::string& url) { return OpenBrowser(url); });
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    SetClientSize(DluSize(this, 189, 189));
    m_buttons[0] = AddButton(this, IDC_MENU_LOAD, loadText, 37, 15, 115, 25);
    m_buttons[1] = AddButton(this, IDC_MENU_SAVE, saveText, 37, 60, 115, 25);
    m_buttons[2] = AddButton(this, IDC_MENU_DISPLAY, displayText, 37, 105, 115, 25);
    m_buttons[3] = AddButton(this, wxID_CANCEL, "戻る", 115, 155, 60, 20);
    // 戻る is handled here like the other buttons, not by the toolkit's own cancel handling.
    SetEscapeId(wxID_NONE);

    Bind(wxEVT_BUTTON, &CMenuDlgBase::OnButton, this);
    Bind(wxEVT_CHAR_HOOK, &CMenuDlgBase::OnCharHook, this);
    // The timer has no owner window, so its events go to the timer itself and must be bound there.
    m_browserTimer.Bind(wxEVT_TIMER, &CMenuDlgBase::OnBrowserTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMenuDlgBase::OnClose, this);
    CentreOnScreen();
}

wxButton* CMenuDlgBase::Button(int id) const { return dynamic_cast<wxButton*>(FindWindow(id)); }

// The flag is needed besides the disabled buttons, since Escape and a close request arrive without
// a button.
void CMenuDlgBase::LockButtons() {
    m_bLocked = true;
    for (wxButton* button : m_buttons) button->Disable();
    for (wxButton* button : m_extraButtons) button->Disable();
    EnableCloseButton(false);
}

// The lock is a flag, not a count: one call ends it however often LockButtons ran. Buttons are
// enabled first because a disabled one cannot take the focus.
void CMenuDlgBase::UnlockButtons(int focusButtonId) {
    for (wxButton* button : m_buttons) button->Enable();
    for (wxButton* button : m_extraButtons) button->Enable();
    EnableCloseButton(true);
    m_bLocked = false;
    if (wxButton* button = Button(focusButtonId)) button->SetFocus();
}

void CMenuDlgBase::OnDisplay() {
    LockButtons();
    m_editor.OnDisplay();
    UnlockButtons(IDC_MENU_DISPLAY);
}

bool CMenuDlgBase::OpenBrowser(const std::string& url) {
    std::unique_ptr<CHelperWatch> watch;
    if (OpenUrlInBrowser(url, &watch)) {
        // The program started; whether it found a browser shows when it ends soon after.
        m_pBrowserWatch = std::move(watch);
        // Kept because the timer reports a failure after this call has returned.
        m_strBrowserUrl = url;
        m_browserTimer.Start(kBrowserPollMs);
        return true;
    }
    ShowOpenByHand(url);
    return false;
}

void CMenuDlgBase::OnBrowserTimer(wxTimerEvent& /*event*/) {
    if (!m_pBrowserWatch) {
        m_browserTimer.Stop();
        return;
    }
    const CHelperWatch::Outcome outcome = m_pBrowserWatch->Poll();
    if (outcome == CHelperWatch::Outcome::Watching) return;
    // Stopping and clearing come before the message, so no later tick polls the finished watch
    // while it is open.
    m_browserTimer.Stop();
    m_pBrowserWatch.reset();
    if (outcome == CHelperWatch::Outcome::Failed) ShowOpenByHand(m_strBrowserUrl);
}

void CMenuDlgBase::ShowOpenByHand(const std::string& url) {
    // The server runs all the same: the user can still reach it by hand.
    m_context.ui.MessageBox(WindowHandleOf(this),
                            "\nブラウザを起動できませんでした。\nブラウザで次のアドレスを開いて"
                            "ください。\n" +
                                url + "\n",
                            "エラー", MessageStyle::Error);
}

// Close may handle GUI events while it waits, so the lock comes first; a second Escape is then
// ignored instead of closing twice.
void CMenuDlgBase::OnCancel() {
    LockButtons();
    m_editor.Close();
    UnlockButtons(wxID_CANCEL);
    EndDialogWith(*this, wxID_CANCEL);
}

void CMenuDlgBase::OnButton(wxCommandEvent& event) {
    if (m_bLocked) return;
    switch (event.GetId()) {
        case IDC_MENU_LOAD:
            OnLoad();
            break;
        case IDC_MENU_SAVE:
            OnSave();
            break;
        case IDC_MENU_DISPLAY:
            OnDisplay();
            break;
        case wxID_CANCEL:
            OnCancel();
            break;
        default:
            event.Skip();
    }
}

void CMenuDlgBase::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    // Escape is not skipped even under the lock, so the toolkit does not act on it either.
    if (!m_bLocked) OnCancel();
}

void CMenuDlgBase::OnClose(wxCloseEvent& event) {
    if (m_bLocked && event.CanVeto()) {
        event.Veto();
        return;
    }
    OnCancel();
}
