// The three operations against the main unit behind the main window's buttons: the phone book
// read (1134), the phone book write (1135) and the call-history read (1136). Each asks for the
// host and the password, confirms, shows its progress window while the main window is locked,
// and ends with its message. The transfers and the files are the shared operation code.
#include <wx/dialog.h>

#include "app/connect_dlg.h"
#include "app/diff_result_dlg.h"
#include "app/main_dlg.h"
#include "app/password_dlg.h"
#include "app/progress_dlgs.h"
#include "app/write_range_dlg.h"
#include "app/wx_ui_port.h"
#include "interpreter/data_image.h"
#include "link/file_list.h"
#include "link/main_unit_link.h"
#include "operations/call_history_archiving.h"
#include "operations/main_unit_operations.h"
#include "operations/phone_book_diff.h"
#include "platform/ui_port.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";
constexpr std::string_view kCommunicationError = "\n通信エラーが発生しました。\n";

// Creates and shows the communication progress window for the mode over the main window;
// RemoveProgress takes it away again.
CProgressDlgBase* ShowCommProgress(wxWindow* mainWindow, int mode) {
    // Callers pass mode 1 for reading the phone book, also for a comparison, 2 for writing it and
    // 5 for the call history. The mode is set before Create, so it is in place while the window is
    // being built.
    auto* dlg = new CCommProgressDlg;
    dlg->m_nMode = mode;
    dlg->Create(mainWindow);
    dlg->Show();
    return dlg;
}

// Destroy is used instead of delete because wxWidgets frees a top-level window only after its
// pending events are handled. The caller's pointer is cleared, so a second call does nothing.
void RemoveProgress(CProgressDlgBase*& dlg) {
    if (dlg == nullptr) return;
    dlg->Hide();
    dlg->Destroy();
    dlg = nullptr;
}

}  // namespace

// Dereferences the link, so HaveLink must have succeeded first. The password is assigned only
// after both dialogs were accepted; a cancel in either leaves the caller's string as it was.
CMainDlg::DialogAnswer CMainDlg::AskHostAndPassword(std::string& password) {
    CConnectDlg connect(nullptr, m_ui, *m_context.link);
    if (connect.ShowModal() != wxID_OK) return DialogAnswer::Cancelled;
    CPasswordDlg passwordDlg(nullptr, m_ui);
    if (passwordDlg.ShowModal() != wxID_OK) return DialogAnswer::Cancelled;
    password = passwordDlg.m_strPassword;
    return DialogAnswer::Ok;
}

bool CMainDlg::HaveLink() {
    if (m_context.link) return true;
    // The link object could not be allocated at start-up: no operation can reach the main unit.
    m_ui.MessageBox(WindowHandleOf(this), kCommunicationError, kErrorCaption, MessageStyle::Error);
    return false;
}

// An iconized window is restored before it is shown. The count goes up with each call, even when
// the window was already visible.
void CMainDlg::ShowNormal() {
    ++m_nShowNormalCalls;
    if (IsIconized()) Iconize(false);
    Show(true);
}

// A null result leaves nothing to undo: no progress window exists and the main window is not
// locked. Otherwise the caller owns the progress window and must finish with one of the
// EndOperation methods, which remove it and unlock the buttons.
CProgressDlgBase* CMainDlg::BeginRead(std::string& password, std::string_view question,
                                      std::string_view caption, int mode) {
    if (!HaveLink()) return nullptr;
    if (AskHostAndPassword(password) != DialogAnswer::Ok) {
        ShowNormal();
        return nullptr;
    }
    if (m_ui.MessageBox(WindowHandleOf(this), question, caption, MessageStyle::QuestionOkCancel) !=
        MessageResult::Ok) {
        return nullptr;
    }
    // Shown before the lock, so the events that Lock pumps can paint the progress window as well
    // as the disabled buttons.
    CProgressDlgBase* progress = ShowCommProgress(this, mode);
    Lock();
    progress->HandleMessage(WM_PRG_UPDATE, 0);
    return progress;
}

// The progress window is hidden first so that it does not cover the message. Unlocking comes last,
// which keeps the buttons inert while the message is open. The pointer must not be null.
void CMainDlg::EndOperationWithError(CProgressDlgBase*& progress, std::string_view text,
                                     int button) {
    progress->Hide();
    m_ui.MessageBox(WindowHandleOf(this), text, kErrorCaption, MessageStyle::Error);
    RemoveProgress(progress);
    Unlock(button);
}

// Sets the bar to 100 and removes the window before the message appears. As in the error case the
// buttons come back only after the message is closed; here the main window is also brought back to
// its normal state.
void CMainDlg::EndOperationWithSuccess(CProgressDlgBase*& progress, std::string_view text,
                                       std::string_view caption, int button) {
    progress->HandleMessage(WM_PRG_UPDATE, 100);
    RemoveProgress(progress);
    m_ui.MessageBox(WindowHandleOf(this), text, caption, MessageStyle::Information);
    Unlock(button);
    ShowNormal();
}

void CMainDlg::OnReadPhoneBook() {
    std::string password;
    CProgressDlgBase* progress =
        BeginRead(password, "\n電話帳データの読込を開始します。\n", "電話帳データの読込確認", 1);
    if (progress == nullptr) return;
    // Zero is the only result taken as success; any other value ends in the communication error
    // message.
    if (ReadPhoneBookFromMainUnit(*m_context.link, g_szStartDir, password, m_context.clock) != 0) {
        EndOperationWithError(progress, kCommunicationError, IDC_READ_PHONEBOOK);
        return;
    }
    EndOperationWithSuccess(progress, "\n電話帳データの読込が正常に終了しました。\n",
                            "電話帳データの読込の終了", IDC_READ_PHONEBOOK);
}

// Works in two phases: the upload files are created under the file window, then sent under the
// communication window. The main window is disabled from the first phase until the transfer
// returns, and Lock adds the busy state for the second. Leaving the range dialog without OK ends
// the method before any upload file is created.
void CMainDlg::OnWritePhoneBook() {
    if (!HaveLink()) return;
    std::string password;
    if (AskHostAndPassword(password) != DialogAnswer::Ok) {
        ShowNormal();
        return;
    }
    {
        // The callback holds the password by reference, which is valid because the dialog is
        // destroyed at the end of this block, before the password. OfferVerify later reads
        // g_bWriteSel again as the selection to compare.
        CWriteRangeDlg range(nullptr, m_ui, g_bWriteSel,
                             [this, &password](wxWindow* owner, const int(&selection)[21]) {
                                 CompareWithMainUnit(owner, password, selection);
                             });
        if (range.ShowModal() != wxID_OK) return;
    }
    // The file window is created, the main window disabled, and only then the window shown.
    auto* fileDlg = new CFileProgressDlg;
    fileDlg->Create(this);
    Disable();
    fileDlg->Show();
    CProgressDlgBase* files = fileDlg;
    const int created =
        CreatePhoneBookUploadFiles(*m_context.link, g_szStartDir, password, m_context.clock);
    // Taken right after the files are created and before the transfer, so the later check compares
    // against the tables as they stood then, not against whatever is committed when the check
    // runs.
    const PhoneBookTables sent = CaptureCommittedTables();
    RemoveProgress(files);
    if (created != 0) {
        // Files of an earlier write may still lie in the folder: nothing is sent.
        Enable();
        m_ui.MessageBox(WindowHandleOf(this), kUploadFilesError, kErrorCaption,
                        MessageStyle::Error);
        return;
    }

    CProgressDlgBase* progress = ShowCommProgress(this, 2);
    Lock();
    const int result = SendPhoneBookToMainUnit(*m_context.link);
    // Must come before either ending: the message box is owned by this window, and Unlock sets the
    // focus on one of its buttons.
    Enable();
    if (result != 0) {
        EndOperationWithError(progress, kCommunicationError, IDC_WRITE_PHONEBOOK);
        return;
    }
    EndOperationWithSuccess(progress, "\n電話帳データの書込が正常に終了しました。\n",
                            "電話帳データの書込の終了", IDC_WRITE_PHONEBOOK);
    // The write has already ended and unlocked the window here, so OfferVerify takes a lock of its
    // own.
    OfferVerify(password, sent);
}

// Leaves locking to the caller. The progress window is removed on both paths, but hidden before a
// possible error message. The tables are to be used only when the result is true; purpose is
// handed on unchanged, diff or verify.
bool CMainDlg::ReadForComparison(const std::string& password, const char* purpose,
                                 PhoneBookTables& tables) {
    CProgressDlgBase* progress = ShowCommProgress(this, 1);
    progress->HandleMessage(WM_PRG_UPDATE, 0);
    const int result = ReadMainUnitTables(*m_context.link, g_szStartDir, password, m_context.clock,
                                          purpose, tables);
    progress->Hide();
    if (result != 0) {
        m_ui.MessageBox(WindowHandleOf(this), kCommunicationError, kErrorCaption,
                        MessageStyle::Error);
    }
    RemoveProgress(progress);
    return result == 0;
}

// Runs while the range dialog is still modal, hence no Lock. The selection is the one the dialog
// passes in, since the user has not yet confirmed the range. A failed read returns without a word
// because ReadForComparison has already shown the message.
void CMainDlg::CompareWithMainUnit(wxWindow* owner, const std::string& password,
                                   const int (&selection)[21]) {
    PhoneBookTables unit;
    if (!ReadForComparison(password, "diff", unit)) return;
    const auto blocks = ComparePhoneBooks(unit, CaptureCommittedTables(), selection);
    CDiffResultDlg result(owner, wxString::FromUTF8(kCompareCaption), CompareSummary(blocks),
                          wxString::FromUTF8("書込む値"), blocks);
    result.ShowModal();
}

// Declining returns before the lock is taken. After that, the single Unlock at the end serves both
// a failed read and a closed result window. The main unit's tables go first into the comparison
// and the sent ones second, the same order as in CompareWithMainUnit.
void CMainDlg::OfferVerify(const std::string& password, const PhoneBookTables& sent) {
    if (m_ui.MessageBox(
            WindowHandleOf(this), "\n書込んだ内容を主装置から読み出して確認しますか？\n",
            "電話帳データの書込結果の確認", MessageStyle::QuestionOkCancel) != MessageResult::Ok) {
        return;
    }
    Lock();
    PhoneBookTables readBack;
    if (ReadForComparison(password, "verify", readBack)) {
        const auto blocks = ComparePhoneBooks(readBack, sent, g_bWriteSel);
        CDiffResultDlg result(this, wxString::FromUTF8(kVerifyCaption), VerifySummary(blocks),
                              wxString::FromUTF8("書込んだ値"), blocks);
        result.ShowModal();
    }
    Unlock(IDC_WRITE_PHONEBOOK);
}

void CMainDlg::OnReadCallHistory() {
    std::string password;
    CProgressDlgBase* progress = BeginRead(password, "\n内線着信履歴データの読込を開始します。\n",
                                           "内線着信履歴データの読込確認", 5);
    if (progress == nullptr) return;
    const int result =
        ReadCallHistoryFromMainUnit(*m_context.link, g_szStartDir, password, m_context.clock);
    // Two results are treated as failures, each with its own message: -1 for the communication and
    // kCallHistoryFileMissing for the absent file. Any other value goes on to the archive.
    if (result == -1) {
        EndOperationWithError(progress, kCommunicationError, IDC_READ_HISTORY);
        return;
    }
    if (result == kCallHistoryFileMissing) {
        // The download succeeded but its file is gone: nothing was read, so no success.
        EndOperationWithError(progress, "\nファイルがありません。\n", IDC_READ_HISTORY);
        return;
    }
    std::string archiveError;
    // The window keeps handling its events while another process holds the archive.
    const int added = ArchiveCallHistoryFile(g_szStartDir, m_context.link->Host(),
                                             std::string(g_szStartDir) + "/naityaklog.txt",
                                             archiveError, [this] { m_ui.PumpMessages(10); });
    std::string text = "\n内線着信履歴データの読込が正常に終了しました。\n";
    text += ArchiveResultLine(added, archiveError);
    EndOperationWithSuccess(progress, text, "内線着信履歴データの読込の終了", IDC_READ_HISTORY);
}
