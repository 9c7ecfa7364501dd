// CContactImportDlg: "取り込み", what an address-book import would do, shown before anything is
// stored: the file, the range, one line a source record and the totals. 登録 stores, キャンセル
// leaves the banks as they are; with nothing to import (a file that cannot be read, too few
// free numbers) only キャンセル is offered.
#pragma once

#include <wx/dialog.h>

#include "contacts/contact_import.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

class CContactImportDlg : public wxDialog {
  public:
    CContactImportDlg(wxWindow* parent, const std::filesystem::path& file,
                      const ContactImport& import);

    wxButton* StoreButton() const { return m_pStore; }
    // The report as shown, UTF-8, one line a record, then the totals or the reason.
    std::string ReportText() const;

  private:
    wxButton* m_pStore = nullptr;
    wxTextCtrl* m_pReport = nullptr;
};
