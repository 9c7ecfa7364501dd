/*
 * Builds the two progress windows from the base class's pieces. Both Create methods follow one
 * order: the window, its text, the percent controls, then InitProgress, which writes to those
 * controls and registers the window for posted messages. If the window cannot be created they
 * return false before adding anything.
 */
#include "app/progress_dlgs.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/dialog_layout.h"

namespace {

constexpr int kOperationTextId = 1006;
// Pending events handled after each update: the communication window keeps the main window
// painted during a transfer, the file window only itself.
constexpr int kCommPumpCount = 10;
constexpr int kFilePumpCount = 2;

}  // namespace

const char* CommProgressText(int mode) {
    switch (mode) {
        case 1:
            return "電話帳データの読込実行中です。";
        case 2:
            return "電話帳データの書込実行中です。";
        case 5:
            return "内線着信履歴データの読込実行中です。";
        default:
            return "";
    }
}

CCommProgressDlg::CCommProgressDlg() : CProgressDlgBase(kCommPumpCount) {}

bool CCommProgressDlg::Create(wxWindow* parent) {
    if (!CreateWindow(parent, kCommProgressCaption, 159, 75)) return false;
    const wxRect text = DluRect(this, 7, 10, 143, 15);
    m_pOperation = new wxTextCtrl(this, kOperationTextId, wxEmptyString, text.GetPosition(),
                                  text.GetSize(), wxTE_READONLY | wxBORDER_NONE);
    m_pOperation->SetCanFocus(false);
    // The percent field ends at 115 + 15 = 130, three units before its sign at 133; the file
    // window keeps the same gap, 146 to 149.
    CreateProgressControls(DluRect(this, 115, 32, 15, 12), DluRect(this, 133, 32, 10, 10),
                           DluRect(this, 16, 45, 129, 15));
    // The mode is read only here, so a later change of m_nMode does not alter the text.
    m_pOperation->ChangeValue(wxString::FromUTF8(CommProgressText(m_nMode)));
    InitProgress();
    return true;
}

// Valid only after Create has succeeded; until then m_pOperation is null.
wxString CCommProgressDlg::OperationText() const { return m_pOperation->GetValue(); }

CFileProgressDlg::CFileProgressDlg() : CProgressDlgBase(kFilePumpCount) {}

bool CFileProgressDlg::Create(wxWindow* parent) {
    if (!CreateWindow(parent, kFileProgressCaption, 187, 67)) return false;
    const wxRect text = DluRect(this, 18, 7, 149, 15);
    new wxStaticText(this, wxID_ANY, wxString::FromUTF8("ダウンロード用ファイルを作成中です。"),
                     text.GetPosition(), text.GetSize(),
                     wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    CreateProgressControls(DluRect(this, 131, 26, 15, 9), DluRect(this, 149, 26, 10, 8),
                           DluRect(this, 31, 38, 129, 15));
    InitProgress();
    return true;
}
