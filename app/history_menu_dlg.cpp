#include "app/history_menu_dlg.h"

#include "app/dialog_layout.h"
#include "app/file_action.h"
#include "app/file_choice.h"
#include "app/wx_ui_port.h"
#include "callhistory/call_history_csv.h"

const char* const kCallHistoryFileFilter = " csvﾌｧｲﾙ(*.csv)|*.csv";

namespace {

// The table is touched under the data lock (the viewer reads it from the server's threads) with
// the menu's buttons locked; the focus goes back to the button that started the action.
void RunCsvAction(CMenuDlgBase& menu, ToolContext& context, int buttonId,
                  const std::function<void(UiPort& ui)>& action) {
    RunFileAction(
        context,
        [&](bool busy) {
            if (busy) {
                menu.LockButtons();
            } else {
                menu.UnlockButtons(buttonId);
            }
        },
        action);
}

}  // namespace

CHistoryMenuDlg::CHistoryMenuDlg(wxWindow* parent, ToolContext& context)
    : CMenuDlgBase(parent, context, EditorMenuKind::CallHistory, "内線着信履歴ファイルデータ読込",
                   "内線着信履歴ファイルデータ保存", "内線着信履歴表示") {}

void CHistoryMenuDlg::OnLoad() {
    const auto path =
        ChooseFileToLoad(this, m_context.ui, wxString::FromUTF8(kCallHistoryFileFilter));
    if (!path) return;
    RunCsvAction(*this, m_context, IDC_MENU_LOAD,
                 [&](UiPort& ui) { LoadCallHistoryCsv(*path, ui, WindowHandleOf(this)); });
}

void CHistoryMenuDlg::OnSave() {
    const auto path =
        ChooseFileToSave(this, m_context.ui, wxString::FromUTF8(kCallHistoryFileFilter));
    if (!path) return;
    RunCsvAction(*this, m_context, IDC_MENU_SAVE, [&](UiPort& ui) {
        SaveCallHistoryCsv(*path, ui, m_context.clock, WindowHandleOf(this));
    });
}
