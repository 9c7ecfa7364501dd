// CHistoryMenuDlg: the call-history menu (dialog 391, opened by 内線着信履歴の表示・ファイル操作):
// CSV load and save of the call-history table, 内線着信履歴表示 to view it in the browser, 戻る
// to close.
#pragma once

#include "app/menu_dlg_base.h"
#include "app/tool_context.h"

// The file filter of the call-history CSV files.
extern const char* const kCallHistoryFileFilter;

class CHistoryMenuDlg : public CMenuDlgBase {
  public:
    CHistoryMenuDlg(wxWindow* parent, ToolContext& context);

    // 内線着信履歴ファイルデータ読込 / 保存: the file dialog, then the load or save under the data
    // lock with the buttons locked; the focus back on the button, then the message, if any.
    void OnLoad() override;
    void OnSave() override;
};
