// CHistoryMenuDlg: the call-history menu (dialog 391, opened by 内線着信履歴の表示・ファイル操作):
// CSV load and save of the call-history table, 内線着信履歴表示 to view it in the browser,
// 着信レポート for the report page of the call-history archive, 戻る to close.
#pragma once

#include <memory>
#include <mutex>

#include "app/menu_dlg_base.h"
#include "app/tool_context.h"
#include "web/call_report_document.h"

// The file filter of the call-history CSV files.
extern const char* const kCallHistoryFileFilter;

class CHistoryMenuDlg : public CMenuDlgBase {
  public:
    CHistoryMenuDlg(wxWindow* parent, ToolContext& context);

    // 内線着信履歴ファイルデータ読込 / 保存: the file dialog, then the load or save under the data
    // lock with the buttons locked; the focus back on the button, then the message, if any.
    void OnLoad() override;
    void OnSave() override;
    // 着信レポート: as the display button, the browser opened on the report page, which shows the
    // archive of the main unit last connected to (else the default archive) first.
    void OnReport();

  private:
    // The data folder and the host of the last connection, for the report page.
    void NoteReportSource();

    // What the report page shows, set on the GUI thread and read by the server's workers.
    struct ReportSource {
        std::mutex lock;
        CallReportSource source;
    };
    std::shared_ptr<ReportSource> m_reportSource = std::make_shared<ReportSource>();
};
