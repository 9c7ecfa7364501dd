// CMenuDlgBase: the frame of the two menu dialogs ("メニュー選択", 189 x 189 dialog units): a load
// button, a save button, the display button and 戻る, with the button lock of the file actions,
// and the menu's editor server. The display button starts the server (once) and opens a browser
// window on it (every click); 戻る, Escape and the close box stop it and end the menu.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_ui_port.h"
#include "app/tool_context.h"
#include "platform/process.h"
#include "web/editor_menu.h"

class wxButton;

// Ids of the menu dialogs' buttons; 戻る is wxID_CANCEL.
enum MenuDlgId {
    IDC_MENU_LOAD = 1294,
    IDC_MENU_SAVE = 1295,
    IDC_MENU_DISPLAY = 1077,
    IDC_MENU_REPORT = 1078,  // the call-history menu's report page
};

class CMenuDlgBase : public wxDialog {
  public:
    // The button with the id (IDC_MENU_*, wxID_CANCEL); nullptr for another id.
    wxButton* Button(int id) const;

    // The button lock of a file action: the four buttons and the close box inert, until Unlock
    // gives them back with the focus on the button.
    void LockButtons();
    void UnlockButtons(int focusButtonId);
    bool IsLocked() const { return m_bLocked; }

    // The menu's actions, also reachable without a click (tests).
    virtual void OnLoad() = 0;
    virtual void OnSave() = 0;
    // The display button (buttons locked meanwhile): the memory check, the server's start with
    // its messages, then a new browser window on the server's address; when no browser can be
    // started, or the program started reports failure soon after, a message gives the address
    // to open by hand.
    void OnDisplay();
    // 戻る, Escape and the close box: the editor closed (phone book: the server stopped and the
    // edits committed under the data lock, the GUI handling its events while it waits), then
    // the dialog ends.
    void OnCancel();

    // The menu's editor and the port its server's messages go through.
    CEditorMenu& Editor() { return m_editor; }
    CEditorUiPort& EditorPort() { return m_editorUi; }

  protected:
    CMenuDlgBase(wxWindow* parent, ToolContext& context, EditorMenuKind kind, const char* loadText,
                 const char* saveText, const char* displayText);

    // A button of the derived menu that the button lock disables with the others.
    void AddLockedButton(wxButton* button) { m_extraButtons.push_back(button); }

    ToolContext& m_context;

  private:
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    // Starts the browser on the address; when none can be started, or the one started reports
    // failure soon after (watched on a timer), a message gives the address to open by hand.
    bool OpenBrowser(const std::string& url);
    void OnBrowserTimer(wxTimerEvent& event);
    void ShowOpenByHand(const std::string& url);

    std::array<wxButton*, 4> m_buttons{};
    std::vector<wxButton*> m_extraButtons;
    bool m_bLocked = false;
    CEditorUiPort m_editorUi;
    CEditorMenu m_editor;
    std::unique_ptr<CHelperWatch> m_pBrowserWatch;
    std::string m_strBrowserUrl;
    wxTimer m_browserTimer;
};

// How often the started browser's watch is asked for news.
constexpr int kBrowserPollMs = 100;
