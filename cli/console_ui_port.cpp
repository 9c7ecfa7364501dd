#include "cli/console_ui_port.h"

MessageResult CConsoleUiPort::MessageBox(WindowHandle, std::string_view text,
                                         std::string_view caption, MessageStyle style) {
    m_messages << "vornex-cli: " << OneLine(caption) << ": " << OneLine(text) << '\n';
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

WindowHandle CConsoleUiPort::FindWindow(std::string_view) { return 0; }

bool CConsoleUiPort::PostMessage(WindowHandle, unsigned, long) { return false; }

void CConsoleUiPort::PumpMessages(int) {}

void CConsoleUiPort::ShowWaitCursor(bool) {}

std::string CConsoleUiPort::OneLine(std::string_view text) {
    std::string line;
    bool pendingBlank = false;
    for (char c : text) {
        bool blank = c == '\r' || c == '\n' || c == ' ';
        if (blank) {
            pendingBlank = !line.empty();
            continue;
        }
        if (pendingBlank) line += ' ';
        pendingBlank = false;
        line += c;
    }
    return line;
}
