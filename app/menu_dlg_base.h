// CMenuDlgBase: the frame of the two menu dialogs ("メニュー選択", 189 x 189 dialog units): a load
// button, a save button, the display button and 戻る, with the button lock of the file actions.
// 戻る, Escape and the close box all reach OnCancel, which the menu itself gives.
#pragma once

#include <wx/dialog.h>

#include <array>

class wxButton;

// Ids of the menu dialogs' buttons; 戻る is wxID_CANCEL.
enum MenuDlgId {
    IDC_MENU_LOAD = 1294,
    IDC_MENU_SAVE = 1295,
    IDC_MENU_DISPLAY = 1077,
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
    virtual void OnDisplay() = 0;
    // 戻る, Escape and the close box.
    virtual void OnCancel() = 0;

  protected:
    CMenuDlgBase(wxWindow* parent, const char* loadText, const char* saveText,
                 const char* displayText);

  private:
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    std::array<wxButton*, 4> m_buttons{};
    bool m_bLocked = false;
};
