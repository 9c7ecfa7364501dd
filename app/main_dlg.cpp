/*
 * Builds the main window and routes its input to the operations and menus. Button clicks, Escape
 * and the close command each consult the busy flag first, which Lock sets and Unlock clears around
 * an operation. The constructor lays out the controls, makes sure the shared context has a link
 * object if one can be allocated, and then binds the handlers. The hidden radio pair is set from
 * the global DuplicateCheck and writes back to it.
 */
#include "app/main_dlg.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <new>

#include "app/accessibility.h"
#include "app/dialog_layout.h"
#include "app/edit_menu_dlg.h"
#include "app/file_kind_dlg.h"
#include "app/history_menu_dlg.h"
#include "app/window_icon.h"
#include "app/wx_ui_port.h"
#include "link/main_unit_link.h"
#include "phonebook/edit_check.h"
#include "platform/ui_port.h"

namespace {

// Decodes the literals explicitly as UTF-8, because the implicit conversion of a narrow string to
// wxString can depend on the current locale.
wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

// Pending events handled right after the lock, so the disabled buttons are painted before the
// operation starts.
constexpr int kLockPumpCount = 10;

// The constructor leaves the edit and write buttons enabled from the start, so keeping to the
// order described here is up to the user.
constexpr const char* kCautionText =
    "【ご注意】　［電話帳データの編集］や［電話帳データの書込］を行う場合は、操作する前に必ず"
    "［電話帳データの読込］を行ってから、編集や書込を行ってください。\n［電話帳データの読込］を"
    "行わずに編集、書込を行うと主装置側の内線番号が初期化されたり、内線名称が変更されたりしますので"
    "注意してください。";

}  // namespace

// The context and its UI port are held by reference and must outlive the window.
CMainDlg::CMainDlg(wxWindow* parent, ToolContext& context)
    : wxDialog(parent, wxID_ANY, "VORNEX", wxDefaultPosition, wxDefaultSize,
               kModalDialogStyle | wxMINIMIZE_BOX),
      m_context(context),
      m_ui(context.ui) {
    // Dialog units are derived from a window's font, so the font has to be set before the first
    // size or position is converted.
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    SetClientSize(DluSize(this, 203, 271));
    SetIcons(WindowIcons());

    auto addGroup = [this](const char* text, int x, int y, int w, int h) {
        const wxRect r = DluRect(this, x, y, w, h);
        return new wxStaticBox(this, wxID_ANY, Text(text), r.GetPosition(), r.GetSize());
    };
    addGroup("電話帳データ", 7, 7, 189, 166);
    // The slots follow the order of kMainDlgButtonIds. Lock, Unlock and Button go through the
    // whole array without a null check, so each of the six slots must be filled here.
    m_buttons[0] = AddButton(this, IDC_READ_PHONEBOOK, "電話帳データの読込", 12, 20, 80, 40);
    m_buttons[1] = AddButton(this, IDC_WRITE_PHONEBOOK, "電話帳データの書込", 103, 20, 80, 40);
    m_buttons[2] = AddButton(this, IDC_EDIT_PHONEBOOK, "電話帳データの編集", 12, 73, 80, 40);
    AddLabel(this, wxID_ANY, Text(kCautionText), 11, 121, 181, 51);
    addGroup("内線着信履歴", 7, 181, 189, 56);
    m_buttons[3] = AddButton(this, IDC_READ_HISTORY, "内線着信履歴の読込", 12, 193, 80, 40);
    m_buttons[4] =
        AddButton(this, IDC_SHOW_HISTORY, "内線着信履歴の\n表示・ファイル操作", 103, 193, 80, 40);
    m_pVersion =
        AddLabel(this, IDC_VERSION, Text("バージョン： \tVer ") + VORNEX_VERSION, 13, 242, 97, 11);
    m_pSupported = AddLabel(this, IDC_SUPPORTED_VERSIONS, Text("対応主装置版数：「1-X」～「5-X」"),
                            13, 255, 100, 9);
    m_buttons[5] = AddButton(this, IDC_EXIT, "終了", 134, 245, 49, 19);

    // The duplicate-registration setting has no visible control: the check stays on all the time.
    wxStaticBox* hiddenGroup = addGroup("電話帳電話番号重複登録設定", 104, 65, 8, 9);
    hiddenGroup->Hide();
    const wxRect allowed = DluRect(this, 111, 65, 8, 8);
    // wxRB_GROUP starts a new group, and the next radio button joins it by not having the style;
    // that makes the two exclude each other.
    m_pDuplicatesAllowed = new wxRadioButton(this, IDC_DUPLICATES_ALLOWED,
                                             Text("「あり」：重複登録可（重複チェック無効）"),
                                             allowed.GetPosition(), allowed.GetSize(), wxRB_GROUP);
    const wxRect refused = DluRect(this, 121, 64, 8, 8);
    m_pDuplicatesRefused = new wxRadioButton(this, IDC_DUPLICATES_REFUSED,
                                             Text("「なし」：重複登録不可（重複チェック有効）"),
                                             refused.GetPosition(), refused.GetSize());
    m_pDuplicatesAllowed->Hide();
    m_pDuplicatesRefused->Hide();
    (DuplicateCheck != 0 ? m_pDuplicatesRefused : m_pDuplicatesAllowed)->SetValue(true);

    // Without a link object no operation can run; each operation checks for it.
    if (!m_context.link) {
        // The nothrow form leaves the link empty when memory runs out, so the window still opens
        // and HaveLink can report the problem later. The cipher is passed on only when the context
        // has one.
        m_context.link.reset(
            m_context.cipher != nullptr
                ? new (std::nothrow) CMainUnitLink(m_context.ui, m_context.clock, *m_context.cipher)
                : new (std::nothrow) CMainUnitLink(m_context.ui, m_context.clock));
    }

    Bind(wxEVT_BUTTON, &CMainDlg::OnButton, this);
    // This form of Bind covers a range of ids, so the two radio ids must stay adjacent and in this
    // order.
    Bind(wxEVT_RADIOBUTTON, &CMainDlg::OnDuplicateRadio, this, IDC_DUPLICATES_ALLOWED,
         IDC_DUPLICATES_REFUSED);
    // The hook sees a key before the dialog's own handling, which would otherwise close the window
    // on Escape without the question.
    Bind(wxEVT_CHAR_HOOK, &CMainDlg::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainDlg::OnClose, this);
    CentreOnScreen();
}

// Gives null for an id that is not one of the six; Unlock relies on this and then leaves the focus
// alone.
wxButton* CMainDlg::Button(int id) const {
    for (wxButton* button : m_buttons) {
        if (button->GetId() == id) return button;
    }
    return nullptr;
}

wxString CMainDlg::VersionText() const { return m_pVersion->GetLabel(); }

wxString CMainDlg::SupportedVersionsText() const { return m_pSupported->GetLabel(); }

// The flag is set before events are pumped, so a click already waiting in the queue reaches
// OnButton while the window is busy and is dropped. It is a plain flag and not a counter: one
// Unlock ends the lock however often Lock was called.
void CMainDlg::Lock() {
    m_bBusy = true;
    for (wxButton* button : m_buttons) button->Disable();
    EnableCloseButton(false);
    PumpUiEvents(kLockPumpCount);
}

// The buttons are enabled before the focus is set, since a disabled control cannot take it.
void CMainDlg::Unlock(int focusButtonId) {
    for (wxButton* button : m_buttons) button->Enable();
    EnableCloseButton(true);
    m_bBusy = false;
    if (wxButton* button = Button(focusButtonId)) button->SetFocus();
}

void CMainDlg::OnEditMenu() {
    // Reset before each opening, so the menu does not start with a value left by an earlier one.
    LocalFileKind = 0;
    {
        // The inner scope destroys the menu dialog before the main window is shown again.
        CEditMenuDlg menu(this, m_context);
        menu.ShowModal();
    }
    ShowNormal();
}

void CMainDlg::OnHistoryMenu() {
    LocalFileKind = 0;
    {
        CHistoryMenuDlg menu(this, m_context);
        menu.ShowModal();
    }
    ShowNormal();
}

bool CMainDlg::ConfirmExit() {
    return m_ui.MessageBox(WindowHandleOf(this), "　VORNEXを終了しますか？", "終了確認",
                           MessageStyle::QuestionYesNo) != MessageResult::No;
}

void CMainDlg::OnButton(wxCommandEvent& event) {
    if (m_bBusy) return;
    switch (event.GetId()) {
        case IDC_EXIT:
            // This button ends the dialog with wxID_OK, whereas Escape and the close command end
            // it with wxID_CANCEL.
            if (ConfirmExit()) EndDialogWith(*this, wxID_OK);
            break;
        case IDC_READ_PHONEBOOK:
            OnReadPhoneBook();
            break;
        case IDC_WRITE_PHONEBOOK:
            OnWritePhoneBook();
            break;
        case IDC_READ_HISTORY:
            OnReadCallHistory();
            break;
        case IDC_EDIT_PHONEBOOK:
            OnEditMenu();
            break;
        case IDC_SHOW_HISTORY:
            OnHistoryMenu();
            break;
        default:
            event.Skip();
    }
}

void CMainDlg::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    // Escape asks the exit question; the key goes no further either way, and while an operation
    // runs it does nothing at all.
    if (!m_bBusy && ConfirmExit()) EndDialogWith(*this, wxID_CANCEL);
}

// While busy the question is not even asked, because the condition stops at its first half. A
// close event that cannot be vetoed falls through and ends the dialog regardless of the busy state
// or the answer.
void CMainDlg::OnClose(wxCloseEvent& event) {
    if (m_bBusy || !ConfirmExit()) {
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    EndDialogWith(*this, wxID_CANCEL);
}

void CMainDlg::OnDuplicateRadio(wxCommandEvent& event) {
    DuplicateCheck = event.GetId() == IDC_DUPLICATES_ALLOWED ? 0 : 1;
}
