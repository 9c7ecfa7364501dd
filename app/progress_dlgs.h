// The two progress windows: "データ通信実行中" while data is exchanged with the main unit, and
// "ファイル作成中" while the files for the main unit are created.
#pragma once

#include "app/progress_dlg_base.h"

class CCommProgressDlg : public CProgressDlgBase {
  public:
    // Which operation runs: 1 phone book read, 2 phone book write, 5 call-history read; the text
    // stays empty for any other value. Set it before Create.
    int m_nMode = 0;

    CCommProgressDlg();
    bool Create(wxWindow* parent);
    wxString OperationText() const;

  private:
    wxTextCtrl* m_pOperation = nullptr;
};

class CFileProgressDlg : public CProgressDlgBase {
  public:
    CFileProgressDlg();
    bool Create(wxWindow* parent);
};

// The text shown by the communication window for a mode.
const char* CommProgressText(int mode);
