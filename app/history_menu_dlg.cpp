/*
 * Runs the call-history menu: CSV files are chosen without the data lock, then loaded or saved
 * under it with the menu locked. A successful load also feeds the archive. For the report page the
 * dialog keeps a small source record under its own mutex, written on the GUI thread and read
 * through a callback given to the editor server.
 */
#include "app/history_menu_dlg.h"

#include "app/dialog_layout.h"
#include "app/file_action.h"
#include "app/file_choice.h"
#include "app/wx_ui_port.h"
#include "callhistory/call_history_csv.h"
#include "interpreter/data_image.h"
#include "link/main_unit_link.h"
#include "operations/call_history_archiving.h"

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
                   "内線着信履歴ファイルデータ保存", "内線着信履歴表示") {
    AddLockedButton(AddButton(this, IDC_MENU_REPORT, "着信レポート", 14, 155, 90, 20));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnReport(); }, IDC_MENU_REPORT);
    // Filled before the callback is registered, so that a first request already finds the folder
    // and host.
    NoteReportSource();
    // Captures the shared record and not the dialog, so the callback stays valid even if it
    // outlives the window. The source is copied out while the mutex is held.
    Editor().SetCallReportSource([shared = m_reportSource] {
        std::lock_guard<std::mutex> hold(shared->lock);
        return shared->source;
    });
}

void CHistoryMenuDlg::NoteReportSource() {
    std::lock_guard<std::mutex> hold(m_reportSource->lock);
    m_reportSource->source.dataFolder = g_szStartDir;
    // Without a link the host is empty.
    m_reportSource->source.host = m_context.link ? m_context.link->Host() : std::string();
}

void CHistoryMenuDlg::OnReport() {
    if (IsLocked()) return;
    // Noted again on each press, because the link or its host may have changed since the menu was
    // opened.
    NoteReportSource();
    LockButtons();
    Editor().OnReport();
    UnlockButtons(IDC_MENU_REPORT);
}

void CHistoryMenuDlg::OnLoad() {
    const auto path =
        ChooseFileToLoad(this, m_context.ui, wxString::FromUTF8(kCallHistoryFileFilter));
    if (!path) return;
    RunCsvAction(*this, m_context, IDC_MENU_LOAD, [&](UiPort& ui) {
        // A load that did not succeed is not archived.
        if (LoadCallHistoryCsv(*path, ui, WindowHandleOf(this)) != 1) return;
        // Every loaded file also goes into the default archive of the data folder.
        std::string error;
        // A negative result means failure. The loaded table is kept then, and the user is told
        // about the archive alone. The callback pumps messages while the archiving runs.
        if (ArchiveCallHistoryFile(g_szStartDir, "", *path, error, [&ui] { ui.PumpMessages(10); }) <
            0) {
            ui.MessageBox(WindowHandleOf(this), ArchiveResultLine(-1, error), "エラー",
                          MessageStyle::Error);
        }
    });
}

void CHistoryMenuDlg::OnSave() {
    const auto path =
        ChooseFileToSave(this, m_context.ui, wxString::FromUTF8(kCallHistoryFileFilter));
    // A cancelled choice returns before the menu is locked or the data lock is taken.
    if (!path) return;
    RunCsvAction(*this, m_context, IDC_MENU_SAVE, [&](UiPort& ui) {
        SaveCallHistoryCsv(*path, ui, m_context.clock, WindowHandleOf(this));
    });
}
