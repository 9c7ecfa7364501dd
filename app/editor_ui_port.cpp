/*
 * Routes message boxes by the calling thread: the GUI thread goes straight to the wrapped port,
 * while a worker queues a dialog on the application object and sleeps until it has been answered.
 * The queued call runs when the GUI thread handles its pending events, which PumpMessages forces.
 */
#include "app/editor_ui_port.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "app/error_dlg.h"
#include "app/wx_ui_port.h"

namespace {

// The answer of one handed-over message, shared by the waiting worker and the GUI thread.
struct HandedMessage {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
};

}  // namespace

MessageResult CEditorUiPort::MessageBox(WindowHandle owner, std::string_view text,
                                        std::string_view caption, MessageStyle style) {
    if (wxThread::IsMain()) return Inner().MessageBox(owner, text, caption, style);
    wxAppConsole* app = wxTheApp;
    if (app == nullptr) return MessageResult::Ok;
    // Owned by the worker and the queued call together, because the worker may wake and return
    // while the GUI side is still releasing the mutex.
    auto handed = std::make_shared<HandedMessage>();
    ++m_nPending;
    app->CallAfter([this, handed, owner, message = std::string(text)] {
        CErrorDlg dialog(TopLevelWindowFromHandle(owner),
                         wxString::FromUTF8(message.data(), message.size()));
        dialog.ShowModal();
        --m_nPending;
        std::lock_guard<std::mutex> lock(handed->mutex);
        handed->done = true;
        handed->answered.notify_all();
    });
    std::unique_lock<std::mutex> lock(handed->mutex);
    // The predicate covers an answer given before the wait starts as well as spurious wake-ups.
    handed->answered.wait(lock, [&] { return handed->done; });
    return MessageResult::Ok;
}

void CEditorUiPort::PumpMessages(int maxCount) {
    Inner().PumpMessages(maxCount);
    if (wxAppConsole* app = wxTheApp) app->ProcessPendingEvents();
}
