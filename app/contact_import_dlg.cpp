/*
 * Shows what an import would do and plans it again whenever an input changes. The constructor
 * takes over the import, builds the controls, proposes a range and calls Replan once before it
 * binds the events. Replan turns the fields into m_options, plans under the data lock, rebuilds
 * m_rows from the plan and ends by calling SortBy, which restores the chosen order and refreshes
 * the list. CImportReportList holds no rows of its own but reads m_rows by index, so a change of
 * the vector must be followed by its Refresh with the new size.
 */
#include "app/contact_import_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "app/accessibility.h"
#include "app/dialog_layout.h"
#include "app/import_range_text.h"

namespace {

wxString Text(const std::string& utf8) { return wxString::FromUTF8(utf8); }

struct PhoneChoiceItem {
    const char* text;
    PhoneChoice choice;
};
// The choice control is filled in this order and Replan uses its selection as an index here, so
// selection 1 means PhoneChoice::Mobile.
constexpr std::array<PhoneChoiceItem, 4> kPhoneChoices = {{
    {"先頭", PhoneChoice::First},
    {"携帯", PhoneChoice::Mobile},
    {"勤務先", PhoneChoice::Work},
    {"すべて", PhoneChoice::All},
}};

// The usages an entry may take: 1, 2 and the usage lists 101-120.
std::vector<std::string> Usages() {
    std::vector<std::string> usages = {"1", "2"};
    for (int usage = 101; usage <= 120; ++usage) usages.push_back(std::to_string(usage));
    return usages;
}

struct ColumnHeading {
    const char* text;
    int width;  // dialog units
};
// In the order of ImportReportColumn: the index in this array becomes the column number that Cell
// and SortBy receive.
constexpr std::array<ColumnHeading, 6> kColumns = {{
    {"番号", 22},
    {"名前", 68},
    {"電話番号", 62},
    {"結果", 50},
    {"短縮番号", 34},
    {"理由", 136},
}};

// The fallback is static because a reference to it is returned. The record column would end there
// too, as Record is a number; OnGetItemText and SortBy treat that column before they call Cell.
const std::string& Cell(const ImportReportRow& row, long column) {
    static const std::string kNone;
    switch (column) {
        case kImportColumnName:
            return row.Name;
        case kImportColumnPhone:
            return row.Phone;
        case kImportColumnResult:
            return row.ResultText;
        case kImportColumnSpeedDial:
            return row.SpeedDial;
        case kImportColumnReason:
            return row.Reason;
        default:
            return kNone;
    }
}

}  // namespace

// The report list: a virtual list over the dialog's rows, so that a book of many thousand
// contacts shows at once; refused rows in the error colour, skipped ones greyed.
class CImportReportList : public wxListCtrl {
  public:
    CImportReportList(wxWindow* parent, const wxRect& rect,
                      const std::vector<ImportReportRow>& rows)
        : wxListCtrl(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(),
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_SUNKEN),
          m_rows(rows) {
        m_refused.SetTextColour(*wxRED);
        m_skipped.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    }

    // Hides wxWindow's Refresh in order to set the row count as well. A count above the size of
    // m_rows would make at() throw in the callbacks, and without the repaint a list whose count
    // stayed the same could keep showing old rows.
    void Refresh(std::size_t count) {
        SetItemCount(static_cast<long>(count));
        wxListCtrl::Refresh();
    }

  private:
    wxString OnGetItemText(long item, long column) const override {
        const ImportReportRow& row = m_rows.at(static_cast<std::size_t>(item));
        if (column == kImportColumnRecord) return wxString::Format("%d", row.Record);
        return Text(Cell(row, column));
    }

    // The control only borrows the returned attribute, so both are members that live as long as
    // the list; mutable lets this const callback hand out a non-const pointer. Null means the
    // default look.
    wxItemAttr* OnGetItemAttr(long item) const override {
        switch (m_rows.at(static_cast<std::size_t>(item)).Result) {
            case ImportRowResult::Refused:
            case ImportRowResult::NoRoom:
                return &m_refused;
            case ImportRowResult::Skipped:
                return &m_skipped;
            default:
                return nullptr;
        }
    }

    const std::vector<ImportReportRow>& m_rows;
    mutable wxItemAttr m_refused;
    mutable wxItemAttr m_skipped;
};

CContactImportDlg::CContactImportDlg(wxWindow* parent, const std::filesystem::path& file,
                                     ContactImport import, UnderDataLock underLock)
    : wxDialog(parent, wxID_ANY, Text("取り込み"), wxDefaultPosition, wxDefaultSize,
               kModalDialogStyle | wxRESIZE_BORDER),
      m_import(std::move(import)),
      m_underLock(std::move(underLock)) {
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    SetClientSize(DluSize(this, 390, 290));

    wxStaticText* fileLabel = AddLabel(this, wxID_ANY, Text("ファイル"), 7, 8, 60, 10);
    wxStaticText* fileName =
        AddLabel(this, wxID_ANY, Text(file.filename().string()), 70, 8, 313, 10);
    fileLabel->SetName("file label");
    fileName->SetName("file");
    m_pFound = AddLabel(this, wxID_ANY, Text(ImportFoundText(m_import.Read.Book)), 70, 20, 313, 10);

    wxStaticText* rangeLabel = AddLabel(this, wxID_ANY, Text("取り込み先の範囲"), 7, 37, 60, 10);
    const wxRect range = DluRect(this, 70, 35, 60, 13);
    m_pRange = new wxTextCtrl(this, wxID_ANY, wxEmptyString, range.GetPosition(), range.GetSize());
    m_pRange->SetMaxLength(32);
    NameAfterLabel(m_pRange, rangeLabel);
    m_pFree = AddLabel(this, wxID_ANY, wxEmptyString, 136, 37, 60, 10);
    m_pRangeProblem = AddLabel(this, wxID_ANY, wxEmptyString, 70, 50, 313, 18);
    m_pRangeProblem->SetForegroundColour(*wxRED);

    wxStaticText* phonesLabel = AddLabel(this, wxID_ANY, Text("登録する番号"), 7, 72, 60, 10);
    const wxRect phones = DluRect(this, 70, 70, 60, 13);
    m_pPhones = new wxChoice(this, wxID_ANY, phones.GetPosition(), phones.GetSize());
    for (const PhoneChoiceItem& item : kPhoneChoices) m_pPhones->Append(Text(item.text));
    m_pPhones->SetSelection(0);
    NameAfterLabel(m_pPhones, phonesLabel);

    wxStaticText* usageLabel = AddLabel(this, wxID_ANY, Text("用途"), 150, 72, 30, 10);
    const wxRect usage = DluRect(this, 182, 70, 40, 13);
    m_pUsage = new wxChoice(this, wxID_ANY, usage.GetPosition(), usage.GetSize());
    for (const std::string& value : Usages()) m_pUsage->Append(Text(value));
    m_pUsage->SetSelection(0);
    NameAfterLabel(m_pUsage, usageLabel);

    const wxRect update = DluRect(this, 240, 71, 143, 11);
    m_pUpdate = new wxCheckBox(this, wxID_ANY, Text("既存の登録を更新する"), update.GetPosition(),
                               update.GetSize());

    m_pSummary = AddLabel(this, wxID_ANY, wxEmptyString, 7, 92, 376, 10);
    m_pSummary->SetFont(GetFont().Bold());
    const wxRect list = DluRect(this, 7, 105, 376, 160);
    m_pList = new CImportReportList(this, list, m_rows);
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        m_pList->InsertColumn(static_cast<long>(c), Text(kColumns[c].text), wxLIST_FORMAT_LEFT,
                              DluSize(this, kColumns[c].width, 0).GetWidth());
    }
    NameForScreenReader(m_pList, "取り込みの結果");

    m_pStore = AddButton(this, wxID_OK, "登録", 273, 271, 50, 14);
    AddButton(this, wxID_CANCEL, "キャンセル", 333, 271, 50, 14);

    // The range first: the first block of 500 numbers with room for what the file needs.
    SpeedDialRange first;
    // Planning a copy with the default options tells how many numbers the file needs and leaves
    // m_import untouched for Replan. The plan and the search for free numbers run inside one
    // locked call, so both see the same bank.
    m_underLock([&] {
        ContactImport probe = m_import;
        PlanReadContactImport(probe, m_options);
        first = FirstImportBlockWithRoom(
            [](SpeedDialRange r) { return FreeImportNumbers(CommittedBank, r); },
            probe.Plan.NeededNumbers);
    });
    // ChangeValue sends no text event, and the handlers are bound further down, so the first plan
    // needs the explicit call to Replan.
    m_pRange->ChangeValue(Text(ImportRangeText(first)));
    Replan();

    const auto replan = [this](wxCommandEvent&) { Replan(); };
    m_pRange->Bind(wxEVT_TEXT, replan);
    m_pPhones->Bind(wxEVT_CHOICE, replan);
    m_pUsage->Bind(wxEVT_CHOICE, replan);
    m_pUpdate->Bind(wxEVT_CHECKBOX, replan);
    m_pList->Bind(wxEVT_LIST_COL_CLICK, &CContactImportDlg::OnColumnClick, this);
    m_pRange->SetFocus();
    CentreOnParent();
}

wxListCtrl* CContactImportDlg::List() const { return m_pList; }

std::string CContactImportDlg::FoundText() const { return m_pFound->GetLabel().utf8_string(); }
std::string CContactImportDlg::FreeText() const { return m_pFree->GetLabel().utf8_string(); }
std::string CContactImportDlg::RangeProblem() const { return m_strRangeProblem; }
std::string CContactImportDlg::Summary() const { return m_pSummary->GetLabel().utf8_string(); }

void CContactImportDlg::Replan() {
    const ImportRangeInput range = ReadImportRange(m_pRange->GetValue().utf8_string());
    // GetSelection gives wxNOT_FOUND (-1) when nothing is chosen; max turns that into the first
    // entry, as -1 cast to size_t would make at() throw.
    m_options.Entry.Phones =
        kPhoneChoices.at(static_cast<std::size_t>(std::max(m_pPhones->GetSelection(), 0))).choice;
    m_options.Entry.Usage = m_pUsage->GetStringSelection().utf8_string();
    m_options.Update = m_pUpdate->GetValue();
    m_bRangeRead = range.Range.has_value();
    std::string problem = range.Problem;
    if (m_bRangeRead) {
        m_options.Into = *range.Range;
        // Only the planning needs the lock; the labels and rows below come from the plan kept in
        // m_import.
        m_underLock([&] { PlanReadContactImport(m_import, m_options); });
        const ImportPlan& plan = m_import.Plan;
        m_pFree->SetLabel(Text("空き " + std::to_string(plan.FreeNumbers) + " 件"));
        // A shortfall replaces the text of range.Problem but does not by itself disable the store
        // button; that is decided below from m_import.
        if (const int shortfall = plan.Shortfall(); shortfall > 0) {
            problem = "この範囲では空きが " + std::to_string(shortfall) + " 件足りません（必要 " +
                      std::to_string(plan.NeededNumbers) + " 件）。範囲を広げて下さい。";
        }
        m_rows = ImportReportRows(plan);
        m_pSummary->SetLabel(Text(ImportSummaryLine(plan)));
    } else {
        m_pFree->SetLabel(wxEmptyString);
        // m_import keeps the plan of the last readable range, so only the display is emptied and
        // m_bRangeRead must bar storing.
        m_rows.clear();
        m_pSummary->SetLabel(Text("範囲を正しく入力すると、取り込みの結果を表示します"));
    }
    m_strRangeProblem = problem;
    m_pRangeProblem->SetLabel(
        WrapToWidth(m_pRangeProblem, Text(problem), m_pRangeProblem->GetSize().GetWidth()));
    // Also needed when the rows were cleared, since SortBy passes the new count to the list.
    SortBy(m_sortColumn);
    const bool storable =
        m_bRangeRead && m_import.Problem == ImportProblem::None && !m_import.Plan.Puts.empty();
    // With nothing to store, Enter must not land on a disabled button, so the cancel button
    // becomes the default.
    m_pStore->Enable(storable);
    (storable ? m_pStore : static_cast<wxButton*>(FindWindow(wxID_CANCEL)))->SetDefault();
}

void CContactImportDlg::SortBy(int column) {
    m_sortColumn = column;
    std::stable_sort(
        m_rows.begin(), m_rows.end(), [column](const ImportReportRow& a, const ImportReportRow& b) {
            if (column == kImportColumnResult) {
                return std::tie(a.Result, a.Record) < std::tie(b.Result, b.Record);
            }
            if (column == kImportColumnRecord) return a.Record < b.Record;
            // Texts compare byte by byte, so "10" comes before "9"; equal texts fall back to the
            // record number.
            return std::tie(Cell(a, column), a.Record) < std::tie(Cell(b, column), b.Record);
        });
    m_pList->Refresh(m_rows.size());
}

// A click beside the last heading can report column -1; Cell then gives the same empty text for
// each row and the record number alone decides.
void CContactImportDlg::OnColumnClick(wxListEvent& event) { SortBy(event.GetColumn()); }
