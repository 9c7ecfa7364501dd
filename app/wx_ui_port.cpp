#include "app/wx_ui_port.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <future>
#include <memory>
#include <string>

#include "app/posted_message_target.h"

namespace {

wxString FromUtf8(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

long DialogStyleOf(MessageStyle style) {
    switch (style) {
        case MessageStyle::Error:
            return wxOK | wxICON_EXCLAMATION;
        case MessageStyle::Warning:
            return wxOK | wxICON_WARNING;
        case MessageStyle::QuestionOkCancel:
            return wxOK | wxCANCEL | wxICON_QUESTION;
        case MessageStyle::QuestionYesNo:
            return wxYES_NO | wxICON_QUESTION;
        case MessageStyle::Information:
            return wxOK | wxICON_INFORMATION;
    }
    return wxOK;
}

// A box closed without a button (Escape, the window manager) gives the answer that cannot change
// anything: No for a yes/no question, Cancel for OK/Cancel, OK for a plain message.
MessageResult ResultOf(int id, MessageStyle style) {
    switch (id) {
        case wxID_YES:
            return MessageResult::Yes;
        case wxID_NO:
            return MessageResult::No;
        case wxID_OK:
            return MessageResult::Ok;
        default:
            break;
    }
    switch (style) {
        case MessageStyle::QuestionYesNo:
            return MessageResult::No;
        case MessageStyle::QuestionOkCancel:
            return MessageResult::Cancel;
        default:
            return MessageResult::Ok;
    }
}

}  // namespace

WindowHandle WindowHandleOf(const wxWindow* window) {
    return reinterpret_cast<WindowHandle>(window);
}

namespace {

// A window that has been destroyed stays in the list of top-level windows until the next idle
// time; it counts as gone.
bool IsGone(wxWindow* window) {
    return window->IsBeingDeleted() || (wxTheApp && wxTheApp->IsScheduledForDestruction(window));
}

}  // namespace

wxWindow* TopLevelWindowFromHandle(WindowHandle handle) {
    if (handle == 0) return nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        if (WindowHandleOf(window) == handle && !IsGone(window)) return window;
    }
    return nullptr;
}

WxUiPort::WxUiPort() {
    SetPostedMessageWakeUp([] {
        if (wxAppConsole* app = wxTheApp) app->CallAfter([] { DeliverPostedMessages(); });
    });
}

WxUiPort::~WxUiPort() {
    if (m_bWaitCursor) wxEndBusyCursor();
}

namespace {

MessageResult ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             MessageStyle style) {
    wxMessageDialog box(TopLevelWindowFromHandle(owner), FromUtf8(text), FromUtf8(caption),
                        DialogStyleOf(style));
    return ResultOf(box.ShowModal(), style);
}

}  // namespace

MessageResult WxUiPort::MessageBox(WindowHandle owner, std::string_view text,
                                   std::string_view caption, MessageStyle style) {
    if (wxThread::IsMain()) return ShowMessageBox(owner, text, caption, style);
    // Another thread: the GUI thread shows the box when its event loop comes round, and this
    // thread waits for the button. Without an application, or when the application ends before
    // the box was shown, the answer is the one that changes nothing.
    const MessageResult unanswered = ResultOf(wxID_CANCEL, style);
    wxAppConsole* app = wxTheApp;
    if (app == nullptr) return unanswered;
    auto answer = std::make_shared<std::promise<MessageResult>>();
    std::future<MessageResult> result = answer->get_future();
    app->CallAfter([answer, owner, text = std::string(text), caption = std::string(caption),
                    style] { answer->set_value(ShowMessageBox(owner, text, caption, style)); });
    try {
        return result.get();
    } catch (const std::future_error&) {
        return unanswered;
    }
}

WindowHandle WxUiPort::FindWindow(std::string_view caption) {
    if (WindowHandle target = FindPostedMessageTarget(caption); target != 0) return target;
    if (!wxThread::IsMain()) return 0;
    const wxString title = FromUtf8(caption);
    for (wxWindow* window : wxTopLevelWindows) {
        if (!IsGone(window) && window->GetLabel() == title) {
            return WindowHandleOf(window);
        }
    }
    return 0;
}

bool WxUiPort::PostMessage(WindowHandle window, unsigned message, long argument) {
    return PostToTarget(window, message, argument);
}

void WxUiPort::PumpMessages(int maxCount) { PumpUiEvents(maxCount); }

void PumpUiEvents(int maxCount) {
    // The tool's long operations run inside event handlers; when no loop is active (before the
    // main window's modal loop starts) a temporary one takes the toolkit's events.
    wxEventLoopGuarantor loopGuard;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    for (int i = 0; i < maxCount; ++i) {
        if (DeliverOnePostedMessage()) continue;
        if (loop == nullptr || !loop->Pending()) break;
        loop->Dispatch();
    }
}

void WxUiPort::ShowWaitCursor(bool on) {
    if (on == m_bWaitCursor) return;
    m_bWaitCursor = on;
    if (on) {
        wxBeginBusyCursor();
    } else {
        wxEndBusyCursor();
    }
}
