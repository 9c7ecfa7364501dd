// CDeferredMessagePort: a UiPort that keeps the message boxes of a file action until the action
// has given back its buttons and the data lock, then shows them through the real port.
#pragma once

#include <string>
#include <vector>

#include "platform/ui_port.h"

class CDeferredMessagePort : public UiPort {
  public:
    explicit CDeferredMessagePort(UiPort& ui) : m_ui(ui) {}

    // Kept for later; answers OK (the file actions only show plain messages).
    MessageResult MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             MessageStyle style) override;
    // Everything else goes to the real port at once.
    WindowHandle FindWindow(std::string_view caption) override;
    bool PostMessage(WindowHandle window, unsigned message, long argument) override;
    void PumpMessages(int maxCount) override;
    void ShowWaitCursor(bool on) override;

    // Shows the kept messages in their order and forgets them.
    void ShowKeptMessages();

  private:
    struct KeptMessage {
        WindowHandle owner;
        std::string text;
        std::string caption;
        MessageStyle style;
    };
    UiPort& m_ui;
    std::vector<KeptMessage> m_messages;
};
