// Windows that take posted messages, and the queue that carries the messages to them.
//
// A progress window derives from CPostedMessageTarget. While it is registered, any thread can
// find it by its caption and post it a message with one integer argument; the message is handed
// to OnPostedMessage on the GUI thread, either by the next UI pump (WxUiPort::PumpMessages) or by
// the event loop itself (WxUiPort installs the wake-up). The queue itself needs no toolkit.
// Unregistering drops the messages still queued for the window, so a message never reaches a window
// that is gone.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui_port.h"

class CPostedMessageTarget {
  public:
    CPostedMessageTarget() = default;
    CPostedMessageTarget(const CPostedMessageTarget&) = delete;
    CPostedMessageTarget& operator=(const CPostedMessageTarget&) = delete;
    virtual ~CPostedMessageTarget();

    // Called on the GUI thread for each message posted to this window.
    virtual void OnPostedMessage(unsigned message, long argument) = 0;

  protected:
    // Makes the window findable by the caption; call on the GUI thread.
    void RegisterTarget(WindowHandle window, std::string caption);
    // Stops delivery; safe to call twice.
    void UnregisterTarget();

  private:
    WindowHandle m_hTarget = 0;
};

// The registered window with exactly this caption; 0 when there is none. Any thread.
WindowHandle FindPostedMessageTarget(std::string_view caption);
// Queues a message for a registered window. False when the window is not registered. Any thread.
bool PostToTarget(WindowHandle window, unsigned message, long argument);
// Delivers at most one queued message on the GUI thread. True when one was delivered.
bool DeliverOnePostedMessage();
// Delivers every queued message on the GUI thread.
void DeliverPostedMessages();
// Called on the posting thread when a message is queued and no delivery is pending yet: the
// desktop tool asks its event loop to call DeliverPostedMessages. Without it, queued messages
// wait for the next pump.
void SetPostedMessageWakeUp(std::function<void()> wakeUp);
