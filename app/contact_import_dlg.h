// CContactImportDlg: "取り込み", an address book already read, before anything is stored: the
// file and what was found in it, the range (prefilled with the first block of 500 numbers with
// room), which number to take, the usage and whether existing entries are updated; below, the
// summary line and one row an entry as the plan gives it. Every change of a field plans again;
// a range that cannot be read or has too few free numbers is explained beside the field. 登録
// (enabled only when something would be stored) ends with wxID_OK, キャンセル with wxID_CANCEL.
#pragma once

#include <wx/dialog.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/import_report_rows.h"
#include "contacts/contact_import.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;
class CImportReportList;

// The columns of the report list.
enum ImportReportColumn {
    kImportColumnRecord,
    kImportColumnName,
    kImportColumnPhone,
    kImportColumnResult,
    kImportColumnSpeedDial,
    kImportColumnReason,
};

class CContactImportDlg : public wxDialog {
  public:
    // Runs the function with the data lock held: planning reads CommittedBank.
    using UnderDataLock = std::function<void(const std::function<void()>&)>;

    // `import` is a file read without a problem (ReadContactImportFile).
    CContactImportDlg(wxWindow* parent, const std::filesystem::path& file, ContactImport import,
                      UnderDataLock underLock);

    wxTextCtrl* RangeField() const { return m_pRange; }
    wxChoice* PhonesChoice() const { return m_pPhones; }
    wxChoice* UsageChoice() const { return m_pUsage; }
    wxCheckBox* UpdateBox() const { return m_pUpdate; }
    wxButton* StoreButton() const { return m_pStore; }
    wxListCtrl* List() const;

    // The texts as shown (UTF-8): what was found, the free numbers of the range, what is wrong
    // with the range (empty when nothing), the summary line.
    std::string FoundText() const;
    std::string FreeText() const;
    std::string RangeProblem() const;
    std::string Summary() const;
    // The rows in the order shown.
    const std::vector<ImportReportRow>& Rows() const { return m_rows; }
    // Sorts the rows by the column (the result in the order of ImportRowResult), as a click on
    // its heading does; the file's order breaks ties.
    void SortBy(int column);

    // The plan shown and the options it was made with.
    const ContactImport& Import() const { return m_import; }
    const ContactImportOptions& Options() const { return m_options; }

  private:
    void Replan();
    void OnColumnClick(wxListEvent& event);

    ContactImport m_import;
    UnderDataLock m_underLock;
    ContactImportOptions m_options;
    bool m_bRangeRead = false;
    std::string m_strRangeProblem;  // as said beside the field, before it is wrapped
    std::vector<ImportReportRow> m_rows;
    int m_sortColumn = kImportColumnRecord;

    wxStaticText* m_pFound = nullptr;
    wxTextCtrl* m_pRange = nullptr;
    wxStaticText* m_pFree = nullptr;
    wxStaticText* m_pRangeProblem = nullptr;
    wxChoice* m_pPhones = nullptr;
    wxChoice* m_pUsage = nullptr;
    wxCheckBox* m_pUpdate = nullptr;
    wxStaticText* m_pSummary = nullptr;
    CImportReportList* m_pList = nullptr;
    wxButton* m_pStore = nullptr;
};
