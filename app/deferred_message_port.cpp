/*
 * Queues message boxes with copies of their texts and replays them later through Inner().
 */
#include "app/deferred_message_port.h"

MessageResult CDeferredMessagePort::MessageBox(WindowHandle owner, std::string_view text,
                                               std::string_view caption, MessageStyle style) {
    m_messages.push_back({owner, std::string(text), std::string(caption), style});
    return MessageResult::Ok;
}

void CDeferredMessagePort::ShowKeptMessages() {
    std::vector<KeptMessage> messages;
    // Swapped out first: a message kept while these boxes show waits for the next call.
    messages.swap(m_messages);
    for (const KeptMessage& m : messages) Inner().MessageBox(m.owner, m.text, m.caption, m.style);
}
