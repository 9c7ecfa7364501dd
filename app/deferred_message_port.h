// CDeferredMessagePort: a UiPort that keeps the message boxes of a file action until the action
// has given back its buttons and the data lock, then shows them through the real port.
#pragma once

#include <string>
#include <vector>

#include "platform/ui_port.h"

class CDeferredMessagePort : public CForwardingUiPort {
  public:
    explicit CDeferredMessagePort(UiPort& ui) : CForwardingUiPort(ui) {}

    // Kept for later; answers OK (the file actions only show plain messages). Everything else
    // goes to the real port at once.
    MessageResult MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             MessageStyle style) override;

    // Shows the kept messages in their order and forgets them.
    void ShowKeptMessages();

  private:
    struct KeptMessage {
        WindowHandle owner;
        std::string text;
        std::string caption;
        MessageStyle style;
    };
    std::vector<KeptMessage> m_messages;
};
