#include "app/deferred_message_port.h"

MessageResult CDeferredMessagePort::MessageBox(WindowHandle owner, std::string_view text,
                                               std::string_view caption, MessageStyle style) {
    m_messages.push_back({owner, std::string(text), std::string(caption), style});
    return MessageResult::Ok;
}

WindowHandle CDeferredMessagePort::FindWindow(std::string_view caption) {
    return m_ui.FindWindow(caption);
}

bool CDeferredMessagePort::PostMessage(WindowHandle window, unsigned message, long argument) {
    return m_ui.PostMessage(window, message, argument);
}

void CDeferredMessagePort::PumpMessages(int maxCount) { m_ui.PumpMessages(maxCount); }

void CDeferredMessagePort::ShowWaitCursor(bool on) { m_ui.ShowWaitCursor(on); }

void CDeferredMessagePort::ShowKeptMessages() {
    std::vector<KeptMessage> messages;
    messages.swap(m_messages);
    for (const KeptMessage& m : messages) m_ui.MessageBox(m.owner, m.text, m.caption, m.style);
}
