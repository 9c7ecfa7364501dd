// WxUiPort: the desktop implementation of UiPort.
//
// Message boxes are wxMessageDialog (so tests answer them with wxTEST_DIALOG); windows are found
// by their exact caption among the registered message targets (any thread) and, on the GUI
// thread, among all top-level windows; posted messages travel through the posted-message queue
// and reach their window on the GUI thread. MessageBox, FindWindow and PostMessage may be called
// from any thread: a message box asked for by another thread is shown by the GUI thread, and the
// asking thread waits for the answer. PumpMessages and ShowWaitCursor belong to the GUI thread.
#pragma once

#include "platform/ui_port.h"

class wxWindow;

class WxUiPort : public UiPort {
  public:
    // Lets the event loop deliver posted messages without waiting for a pump.
    WxUiPort();
    ~WxUiPort() override;

    MessageResult MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             MessageStyle style) override;
    WindowHandle FindWindow(std::string_view caption) override;
    bool PostMessage(WindowHandle window, unsigned message, long argument) override;
    void PumpMessages(int maxCount) override;
    void ShowWaitCursor(bool on) override;

  private:
    bool m_bWaitCursor = false;
};

// Handles at most maxCount pending events of the GUI thread: posted messages first, then the
// toolkit's own events (painting, input). Returns at once when nothing is pending.
void PumpUiEvents(int maxCount);

// The handle under which the port knows a window.
WindowHandle WindowHandleOf(const wxWindow* window);
// The live top-level window behind a handle; nullptr when there is none. GUI thread only.
wxWindow* TopLevelWindowFromHandle(WindowHandle handle);
