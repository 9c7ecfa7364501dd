/*
 * Turns message boxes and progress messages into text on one stream, with one mutex held for the
 * whole of each call that writes or changes state. A drawn bar leaves its line open and
 * m_bBarOnLine remembers that, so MessageBox and Note end the line before they write. A step is
 * turned into a percent from the start, end and range values stored by earlier messages, so those
 * must be posted before the steps.
 */
#include "cli/console_ui_port.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/failure_reason.h"
#include "platform/progress_position.h"

namespace {

constexpr int kBarWidth = 40;

}  // namespace

MessageResult CConsoleUiPort::MessageBox(WindowHandle, std::string_view text,
                                         std::string_view caption, MessageStyle style) {
    std::lock_guard lock(m_mutex);
    EndBarLine();
    m_messages << "vornex-cli: " << OneLine(caption) << ": " << OneLine(text);
    // After the tool's own text, what it concerned and the system's reason, when the failure
    // came from the system.
    if (style == MessageStyle::Error || style == MessageStyle::Warning) {
        // Questions and information do not take the noted failure here.
        if (std::optional<FailureReason> failure = TakeFailureReason()) {
            m_messages << ": " << failure->subject << ": " << failure->reason;
        }
    }
    m_messages << '\n';
    m_messages.flush();
    switch (style) {
        case MessageStyle::Error:
        case MessageStyle::Warning:
            ++m_nFailures;
            return MessageResult::Ok;
        case MessageStyle::QuestionOkCancel:
            return MessageResult::Cancel;
        case MessageStyle::QuestionYesNo:
            return MessageResult::No;
        case MessageStyle::Information:
            break;
    }
    return MessageResult::Ok;
}

void CConsoleUiPort::Note(std::string_view text) {
    std::lock_guard lock(m_mutex);
    EndBarLine();
    m_messages << "vornex-cli: " << text << '\n';
    m_messages.flush();
}

WindowHandle CConsoleUiPort::FindWindow(std::string_view caption) {
    std::lock_guard lock(m_mutex);
    // 0 means no window; the caption must match exactly.
    return m_bProgressBar && caption == kCommProgressCaption ? kProgressWindow : 0;
}

bool CConsoleUiPort::PostMessage(WindowHandle window, unsigned message, long argument) {
    std::lock_guard lock(m_mutex);
    if (!m_bProgressBar || window != kProgressWindow) return false;
    // A long can be wider than an int, so the value is limited before the cast: 5000000000 becomes
    // 1000000000 instead of some unrelated number.
    const int value = static_cast<int>(std::clamp<long>(argument, -1000000000L, 1000000000L));
    switch (message) {
        case WM_PRG_UPDATE:
            DrawBar(value);
            break;
        case WM_PRG_STARTPOS:
            m_nStartPos = value;
            break;
        case WM_PRG_ENDPOS:
            m_nEndPos = value;
            break;
        case WM_PRG_RANGE:
            m_nRange = value;
            break;
        case WM_PRG_STEP:
            DrawBar(StepPosition(m_nStartPos, m_nEndPos, m_nRange, value));
            break;
        default:
            break;
    }
    return true;
}

// The caller must hold m_mutex; it is not recursive, so locking it again here would hang or worse.
void CConsoleUiPort::DrawBar(int percent) {
    percent = std::clamp(percent, 0, 100);
    // An unchanged percent is not redrawn while its line is open, but after a message has ended
    // that line the bar is drawn afresh.
    if (percent == m_nPercent && m_bBarOnLine) return;
    m_nPercent = percent;
    // Rounds down: 50 gives 20 marks and 99 gives 39, so the bar is full only at 100.
    const int filled = percent * kBarWidth / 100;
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] ";
    const std::string number = std::to_string(percent);
    // Pads the number to three places, so each bar has the same length and fully covers the one
    // before it after the carriage return.
    bar += std::string(3 - std::min<std::size_t>(3, number.size()), ' ') + number + "%";
    m_messages << bar;
    m_messages.flush();
    m_bBarOnLine = true;
}

void CConsoleUiPort::EndBarLine() {
    if (!m_bBarOnLine) return;
    m_messages << '\n';
    m_bBarOnLine = false;
}

void CConsoleUiPort::PumpMessages(int) {}

void CConsoleUiPort::ShowWaitCursor(bool) {}

std::string CConsoleUiPort::OneLine(std::string_view text) {
    std::string line;
    bool pendingBlank = false;
    for (char c : text) {
        bool blank = c == '\r' || c == '\n' || c == ' ';
        if (blank) {
            // A run of blanks is held back until a visible character follows, so leading and
            // trailing runs vanish: "\nA \r\n B\n" becomes "A B".
            pendingBlank = !line.empty();
            continue;
        }
        if (pendingBlank) line += ' ';
        pendingBlank = false;
        line += c;
    }
    return line;
}
