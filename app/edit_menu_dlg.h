// CEditMenuDlg: the phone book menu (dialog 222, opened by 電話帳データの編集): file load and
// file save through the file-kind dialog, 詳細設定 to edit in the browser, 戻る to close, which
// commits the browser's edits.
#pragma once

#include "app/menu_dlg_base.h"
#include "app/tool_context.h"

class CEditMenuDlg : public CMenuDlgBase {
  public:
    CEditMenuDlg(wxWindow* parent, ToolContext& context);

    // The display button gets the focus.
    int ShowModal() override;

    // ファイルデータ読込: the file-kind dialog in load mode.
    void OnLoad() override;
    // ファイルデータ保存: the browser's checked edits committed (duplicate check on), then the
    // file-kind dialog in save mode.
    void OnSave() override;
};
