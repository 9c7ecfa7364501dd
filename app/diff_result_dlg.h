// CDiffResultDlg: the differences between the main unit's phone book and the tool's, shown
// before a write (what it would change) or after one (what the main unit holds else than was
// sent). One row per changed field, grouped by block, with a summary line and a close button.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "operations/phone_book_diff.h"

class wxListCtrl;
class wxStaticText;

// Captions of the window for the two uses.
inline constexpr const char* kCompareCaption = "書込内容の比較";
inline constexpr const char* kVerifyCaption = "書込結果の確認";

class CDiffResultDlg : public wxDialog {
  public:
    // newHeading names the second value column ("書込む値" before a write, "書込んだ値" after).
    CDiffResultDlg(wxWindow* parent, const wxString& caption, const wxString& summary,
                   const wxString& newHeading, const std::vector<BlockDifferences>& blocks);

    wxListCtrl* List() const { return m_pList; }
    wxString Summary() const;

  private:
    wxListCtrl* m_pList = nullptr;
    wxStaticText* m_pSummary = nullptr;
};

// The summary line of a comparison before a write and after one.
wxString CompareSummary(const std::vector<BlockDifferences>& blocks);
wxString VerifySummary(const std::vector<BlockDifferences>& blocks);
