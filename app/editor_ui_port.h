// CEditorUiPort: the UiPort of a menu's editor server. A message raised by one of the server's
// worker threads (the validation message of a submitted form) is handed to the GUI thread and
// shown there in the tool's own error dialog, above every other window, while the worker waits
// for the answer. Everything else goes to the desktop port.
#pragma once

#include <atomic>

#include "platform/ui_port.h"

class CEditorUiPort : public CForwardingUiPort {
  public:
    explicit CEditorUiPort(UiPort& ui) : CForwardingUiPort(ui) {}

    // On the GUI thread: the desktop port's message box. On another thread: the error dialog on
    // the GUI thread; returns once it was answered.
    MessageResult MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             MessageStyle style) override;
    // Also shows the messages handed over by workers, so a GUI thread that waits for the data
    // lock (which such a worker holds) lets its message be answered.
    void PumpMessages(int maxCount) override;

    // Worker messages handed to the GUI thread and not answered yet.
    int PendingMessages() const { return m_nPending.load(); }

  private:
    std::atomic<int> m_nPending{0};
};
