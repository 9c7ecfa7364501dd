/*
 * Lists differences between two states of the phone book data, one row for each changed field. The
 * constructor walks blocks, entries and fields in the order given, so an entry with three changed
 * fields takes three rows that repeat its range and number, and an entry without fields takes
 * none. The text helpers format the cells and AddRow appends them. CompareSummary and
 * VerifySummary word the number of differences for before and after a write; the dialog itself
 * takes its summary ready-made.
 */
#include "app/diff_result_dlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <cstdio>

#include "app/accessibility.h"
#include "app/dialog_layout.h"
#include "platform/text_encoding.h"

namespace {

wxString Text(const std::string& utf8) { return wxString::FromUTF8(utf8); }

constexpr int kExtensionBlock = kWriteSelCount - 1;

// Block 3 gives "1500～1999"; the last index stands for the extension book instead of a range of
// 500 numbers.
wxString BlockText(int block) {
    if (block == kExtensionBlock) return Text("内線電話帳");
    char text[32];
    std::snprintf(text, sizeof text, "%04d～%04d", block * 500, block * 500 + 499);
    return Text(text);
}

// Number 7 becomes "007" in the extension block and "0007" in the others.
wxString EntryText(int block, int number) {
    char text[16];
    std::snprintf(text, sizeof text, block == kExtensionBlock ? "%03d" : "%04d", number);
    return text;
}

const char* ChangeText(EntryChange change) {
    switch (change) {
        case EntryChange::Added:
            return "追加";
        case EntryChange::Removed:
            return "削除";
        case EntryChange::Changed:
            break;
    }
    // Reached by Changed through the break, and also by a value outside the enum.
    return "変更";
}

// cells must not be empty: the first one creates the row and the rest fill it by column index.
void AddRow(wxListCtrl* list, const std::vector<wxString>& cells) {
    const long row = list->InsertItem(list->GetItemCount(), cells[0]);
    for (std::size_t c = 1; c < cells.size(); ++c) {
        list->SetItem(row, static_cast<long>(c), cells[c]);
    }
}

}  // namespace

CDiffResultDlg::CDiffResultDlg(wxWindow* parent, const wxString& caption, const wxString& summary,
                               const wxString& newHeading,
                               const std::vector<BlockDifferences>& blocks)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               kModalDialogStyle | wxRESIZE_BORDER) {
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    SetClientSize(DluSize(this, 330, 220));
    m_pSummary = AddLabel(this, wxID_ANY, summary, 7, 7, 316, 20);
    const wxRect listRect = DluRect(this, 7, 30, 316, 162);
    m_pList = new wxListCtrl(this, wxID_ANY, listRect.GetPosition(), listRect.GetSize(),
                             wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    NameForScreenReader(m_pList, "違いの一覧");
    // The order here must match the cells built for AddRow below, which are placed by position
    // alone.
    const std::vector<std::pair<wxString, int>> columns = {
        {Text("範囲"), 62}, {Text("番号"), 30},       {Text("内容"), 28},
        {Text("項目"), 44}, {Text("主装置の値"), 74}, {newHeading, 74}};
    for (std::size_t c = 0; c < columns.size(); ++c) {
        m_pList->InsertColumn(static_cast<long>(c), columns[c].first, wxLIST_FORMAT_LEFT,
                              DluSize(this, columns[c].second, 0).GetWidth());
    }
    for (const BlockDifferences& block : blocks) {
        for (const EntryDifference& entry : block.entries) {
            for (const FieldChange& field : entry.fields) {
                // The old and new values are CP932 bytes, so they are converted before Text, which
                // expects UTF-8.
                AddRow(m_pList, {BlockText(block.block), EntryText(block.block, entry.number),
                                 Text(ChangeText(entry.change)), Text(field.field),
                                 Text(Cp932ToUtf8Lossy(field.oldValue)),
                                 Text(Cp932ToUtf8Lossy(field.newValue))});
            }
        }
    }
    const wxRect close = DluRect(this, 140, 199, 50, 14);
    auto* button =
        new wxButton(this, wxID_OK, Text("閉じる"), close.GetPosition(), close.GetSize());
    button->SetDefault();
    // There is no cancel button, so Escape and the close box are mapped to the close button.
    SetEscapeId(wxID_OK);
    CentreOnParent();
}

wxString CDiffResultDlg::Summary() const { return m_pSummary->GetLabel(); }

wxString CompareSummary(const std::vector<BlockDifferences>& blocks) {
    const int count = CountDifferences(blocks);
    if (count == 0)
        return Text("選んだ範囲は主装置の電話帳データと同じです。書込んでも何も変わりません。");
    return Text("書込むと、選んだ範囲の " + std::to_string(count) +
                " 件が次のとおり変わります（主装置の値 → 書込む値）。");
}

wxString VerifySummary(const std::vector<BlockDifferences>& blocks) {
    const int count = CountDifferences(blocks);
    if (count == 0) return Text("主装置から読み出した内容は、書込んだとおりでした。");
    return Text("主装置から読み出した内容のうち " + std::to_string(count) +
                " 件が、書込んだ内容と違います。");
}
