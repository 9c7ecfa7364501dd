/*
 * Lays out a fixed grid of tick boxes in dialog units and keeps the caller's array in step with
 * them. The constructor zeroes that array and binds the handlers by control id; from then on each
 * click writes straight into the array at the box's id minus kFirstWriteRangeBoxId, so nothing is
 * transferred on closing. OK and the compare button both pass through AnythingChosen, which scans
 * the array rather than the boxes. No handler here clears the array on cancel, so the caller has
 * to go by the dialog's result before using the selection.
 */
#include "app/write_range_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <iterator>

#include "app/accessibility.h"
#include "app/dialog_layout.h"
#include "app/wx_ui_port.h"
#include "platform/ui_port.h"

namespace {

wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

constexpr const char* kIntroText =
    "電話帳データの書込を開始します。\n書込する短縮番号を指定してください。"
    "内線電話帳の書込を行う場合に「内線電話帳」をチェックしてください。";
constexpr const char* kConfirmText =
    "【OK】ボタンをクリックすると主装置の電話帳データ・内線電話帳データが変更されます。"
    "ボタンをクリックする前にもう一度チェックした内容を確認してください。";
constexpr const char* kCautionText =
    "【ご注意】［電話帳データの書込］で内線電話帳の書込も行う場合は、［電話帳データの読込］を"
    "行ってから、書込を行ってください。\n［電話帳データの読込］を行わずに書込を行うと、主装置側の"
    "内線電話帳が初期化されたり内線名称が変更されたりしますので注意してください。未実施の場合は、"
    "【キャンセル】ボタンをクリックし、電話帳データをいったん保存して［電話帳データの読込］から"
    "やり直してください。";
constexpr const char* kNothingChosen =
    "書込対象がありません。\n【OK】ボタンをクリックして指定してください。";

}  // namespace

CWriteRangeDlg::CWriteRangeDlg(wxWindow* parent, UiPort& ui, int (&selection)[kWriteSelCount],
                               WriteRangeCompare compare)
    : wxDialog(parent, wxID_ANY, Text("電話帳データの書込確認"), wxDefaultPosition, wxDefaultSize,
               kModalDialogStyle),
      m_compare(std::move(compare)),
      m_ui(ui),
      m_selection(selection) {
    // The boxes start unticked and report only later clicks, so an entry left from an earlier use
    // would count as chosen with no tick to show for it.
    std::fill(std::begin(m_selection), std::end(m_selection), 0);
    // Dialog units are measured from the window's font, so the font has to be set before the first
    // size or position is worked out.
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    // The compare row needs 18 more units: its button ends at 331 + 14 = 345, below the plain
    // height of 334. The test reads m_compare because the parameter has already been moved from.
    SetClientSize(DluSize(this, 178, m_compare ? 352 : 334));

    AddLabel(this, wxID_ANY, Text(kIntroText), 7, 10, 164, 26);
    AddLabel(this, wxID_ANY, Text(kConfirmText), 7, 41, 164, 26);
    AddLabel(this, wxID_ANY, Text(kCautionText), 7, 75, 164, 70);

    const wxRect blocks = DluRect(this, 20, 147, 136, 132);
    new wxStaticBox(this, wxID_ANY, Text("短縮番号"), blocks.GetPosition(), blocks.GetSize());
    // Even k goes to the left column and odd k to the right, two blocks a row. For k = 3 the label
    // is 1500～1999, at x 96 and y 157 + 1 * 12 = 169.
    for (int k = 0; k < 20; ++k) {
        const wxString label = wxString::Format("%04d", k * 500) + Text("～") +
                               wxString::Format("%04d", k * 500 + 499);
        const wxRect r = DluRect(this, k % 2 == 0 ? 35 : 96, 157 + (k / 2) * 12, 50, 11);
        // The dialog owns the boxes as its child windows; m_boxes only points at them and must not
        // delete them.
        m_boxes[k] =
            new wxCheckBox(this, kFirstWriteRangeBoxId + k, label, r.GetPosition(), r.GetSize());
    }
    const wxRect extension = DluRect(this, 20, 282, 136, 24);
    new wxStaticBox(this, wxID_ANY, Text("内線電話帳"), extension.GetPosition(),
                    extension.GetSize());
    const wxRect extensionBox = DluRect(this, 35, 292, 83, 11);
    m_boxes[20] = new wxCheckBox(this, kFirstWriteRangeBoxId + 20, Text("内線電話帳を書込する"),
                                 extensionBox.GetPosition(), extensionBox.GetSize());

    AddOkCancelButtons(this, 30, 97, 313);
    if (m_compare) {
        const wxRect compareRect = DluRect(this, 30, 331, 117, 14);
        new wxButton(this, kWriteRangeCompareId, Text("比較（主装置との違いを表示）"),
                     compareRect.GetPosition(), compareRect.GetSize());
        // Bound only when a handler was given, so OnCompare can call m_compare without testing it;
        // calling an empty std::function throws.
        Bind(wxEVT_BUTTON, &CWriteRangeDlg::OnCompare, this, kWriteRangeCompareId);
    }

    // One handler serves the whole id range, both ends included, so the box ids must stay
    // consecutive and in entry order.
    Bind(wxEVT_CHECKBOX, &CWriteRangeDlg::OnBoxClicked, this, kFirstWriteRangeBoxId,
         kFirstWriteRangeBoxId + kWriteSelCount - 1);
    // This handler runs ahead of wxDialog's own OK handling and does not skip the event, which is
    // what keeps the dialog open when nothing is ticked.
    Bind(wxEVT_BUTTON, &CWriteRangeDlg::OnOK, this, wxID_OK);
}

// Throws std::out_of_range for an entry outside the array, a negative one included.
wxCheckBox* CWriteRangeDlg::Box(int entry) const { return m_boxes.at(entry); }

void CWriteRangeDlg::OnBoxClicked(wxCommandEvent& event) {
    // The entry follows the box's own mark, so the two can never disagree.
    m_selection[event.GetId() - kFirstWriteRangeBoxId] = event.IsChecked() ? 1 : 0;
}

bool CWriteRangeDlg::AnythingChosen() {
    for (int chosen : m_selection) {
        if (chosen == 1) return true;
    }
    m_ui.MessageBox(WindowHandleOf(this), kNothingChosen, "エラー", MessageStyle::Error);
    return false;
}

void CWriteRangeDlg::OnOK(wxCommandEvent& /*event*/) {
    if (AnythingChosen()) EndDialogWith(*this, wxID_OK);
}

// The dialog stays open during the comparison, and the handler gets the live array as const, so it
// can read the ticks but not change them.
void CWriteRangeDlg::OnCompare(wxCommandEvent& /*event*/) {
    if (AnythingChosen()) m_compare(this, m_selection);
}
