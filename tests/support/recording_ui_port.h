// CRecordingUiPort: a UiPort for tests. It records every call, answers message boxes from a
// script, and keeps a set of pretend windows that can be found by caption.
//
//   CRecordingUiPort ui;
//   ui.QueueAnswer(MessageResult::Cancel);      // the next message box answers Cancel
//   WindowHandle w = ui.AddWindow("データ通信実行中");
//   ... run the code under test ...
//   EXPECT_EQ(ui.Messages().at(0).caption, "エラー");
//   EXPECT_EQ(ui.PostsTo(w).size(), 3u);
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui_port.h"

class CRecordingUiPort : public UiPort {
  public:
    struct ShownMessage {
        WindowHandle owner;
        std::string text;
        std::string caption;
        MessageStyle style;
    };
    struct Post {
        WindowHandle window;
        unsigned message;
        long argument;
    };

    MessageResult MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             MessageStyle style) override;
    WindowHandle FindWindow(std::string_view caption) override;
    bool PostMessage(WindowHandle window, unsigned message, long argument) override;
    void PumpMessages(int maxCount) override;
    void ShowWaitCursor(bool on) override;

    // The answer of the next message box. Without a queued answer a box answers OK (or Yes).
    void QueueAnswer(MessageResult answer);
    WindowHandle AddWindow(std::string caption);
    void RemoveWindow(WindowHandle window);

    std::vector<ShownMessage> Messages() const;
    std::vector<Post> Posts() const;
    std::vector<Post> PostsTo(WindowHandle window) const;
    // Every state the wait cursor was switched to, in order.
    std::vector<bool> CursorChanges() const;
    int PumpCalls() const;

  private:
    mutable std::mutex m_mutex;
    std::deque<MessageResult> m_answers;
    std::vector<std::pair<WindowHandle, std::string>> m_windows;
    WindowHandle m_nextWindow = 1;
    std::vector<ShownMessage> m_messages;
    std::vector<Post> m_posts;
    std::vector<bool> m_cursor;
    int m_pumps = 0;
};
