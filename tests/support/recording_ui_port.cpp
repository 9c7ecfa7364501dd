/*
 * Keeps what the code under test asks of its user interface in plain containers and hands the test
 * copies of them. One mutex guards all this state, and each method holds it from start to end, so
 * calls may come from several threads and a returned list stays unchanged while recording goes on.
 * The mutex is not recursive, so no method here may call another. Windows added by the test decide
 * what a caption search finds and which posts are accepted.
 */
#include "support/recording_ui_port.h"

#include <algorithm>

MessageResult CRecordingUiPort::MessageBox(WindowHandle owner, std::string_view text,
                                           std::string_view caption, MessageStyle style) {
    std::lock_guard lock(m_mutex);
    m_messages.push_back({owner, std::string(text), std::string(caption), style});
    // Queued answers are used up in order, whatever the style of the box: after one queued Cancel,
    // two yes/no boxes return Cancel and then Yes.
    if (!m_answers.empty()) {
        MessageResult answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return style == MessageStyle::QuestionYesNo ? MessageResult::Yes : MessageResult::Ok;
}

WindowHandle CRecordingUiPort::FindWindow(std::string_view caption) {
    std::lock_guard lock(m_mutex);
    for (const auto& [handle, text] : m_windows) {
        if (text == caption) return handle;
    }
    // Handles count up from 1, so 0 can stand for no match.
    return 0;
}

bool CRecordingUiPort::PostMessage(WindowHandle window, unsigned message, long argument) {
    std::lock_guard lock(m_mutex);
    bool exists = std::any_of(m_windows.begin(), m_windows.end(),
                              [window](const auto& w) { return w.first == window; });
    // A refused post leaves no record, so Posts holds just those whose window existed at the time.
    if (!exists) return false;
    m_posts.push_back({window, message, argument});
    return true;
}

void CRecordingUiPort::PumpMessages(int) {
    std::lock_guard lock(m_mutex);
    ++m_pumps;
}

void CRecordingUiPort::ShowWaitCursor(bool on) {
    std::lock_guard lock(m_mutex);
    m_cursor.push_back(on);
}

void CRecordingUiPort::QueueAnswer(MessageResult answer) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

WindowHandle CRecordingUiPort::AddWindow(std::string caption) {
    std::lock_guard lock(m_mutex);
    // Numbers are not reused after RemoveWindow, so a later window cannot inherit an earlier one's
    // posts.
    WindowHandle handle = m_nextWindow++;
    m_windows.emplace_back(handle, std::move(caption));
    return handle;
}

void CRecordingUiPort::RemoveWindow(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_windows, [window](const auto& w) { return w.first == window; });
}

std::vector<CRecordingUiPort::ShownMessage> CRecordingUiPort::Messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<CRecordingUiPort::Post> CRecordingUiPort::Posts() const {
    std::lock_guard lock(m_mutex);
    return m_posts;
}

std::vector<CRecordingUiPort::Post> CRecordingUiPort::PostsTo(WindowHandle window) const {
    std::lock_guard lock(m_mutex);
    std::vector<Post> result;
    for (const Post& p : m_posts) {
        if (p.window == window) result.push_back(p);
    }
    return result;
}

std::vector<bool> CRecordingUiPort::CursorChanges() const {
    std::lock_guard lock(m_mutex);
    return m_cursor;
}

int CRecordingUiPort::PumpCalls() const {
    std::lock_guard lock(m_mutex);
    return m_pumps;
}
