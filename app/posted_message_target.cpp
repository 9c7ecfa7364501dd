/*
 * Carries small messages from any thread to windows on the GUI thread through one process-wide
 * queue. Post checks that the window is registered, appends the message and asks the installed
 * wake-up for a delivery. DeliverOne takes the oldest message, looks its window up again and calls
 * it. One mutex guards targets, messages and the wake-up, and it is released before outside code
 * is called. m_deliveryRequested merges several posts into one wake-up.
 */
#include "app/posted_message_target.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Target {
    WindowHandle window;
    std::string caption;
    CPostedMessageTarget* target;
};

struct Posted {
    WindowHandle window;
    unsigned message;
    long argument;
};

class CPostedMessageQueue {
  public:
    static CPostedMessageQueue& Instance() {
        static CPostedMessageQueue queue;
        return queue;
    }

    void Register(WindowHandle window, std::string caption, CPostedMessageTarget* target) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_targets.push_back(Target{window, std::move(caption), target});
    }

    // Both lists change under one lock, so no post can slip in between and leave a message for the
    // removed window.
    void Unregister(WindowHandle window) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_targets, [window](const Target& t) { return t.window == window; });
        std::erase_if(m_queue, [window](const Posted& p) { return p.window == window; });
    }

    WindowHandle Find(std::string_view caption) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Target& t : m_targets) {
            if (t.caption == caption) return t.window;
        }
        return 0;
    }

    // The inner block releases the mutex before RequestDelivery, which locks it again; std::mutex
    // is not recursive.
    bool Post(WindowHandle window, unsigned message, long argument) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (FindLocked(window) == nullptr) return false;
            m_queue.push_back(Posted{window, message, argument});
        }
        RequestDelivery();
        return true;
    }

    // OnPostedMessage runs without the lock, so it may itself post or unregister.
    bool DeliverOne() {
        CPostedMessageTarget* target = nullptr;
        Posted posted{};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty()) return false;
            posted = m_queue.front();
            m_queue.pop_front();
            target = FindLocked(posted.window);
        }
        // Targets are destroyed on the GUI thread only, so the pointer stays valid for the call.
        if (target != nullptr) target->OnPostedMessage(posted.message, posted.argument);
        return true;
    }

  public:
    void SetWakeUp(std::function<void()> wakeUp) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeUp = std::move(wakeUp);
    }

    void DeliverAll() {
        // Cleared before the loop: a message posted just after the queue was found empty then asks
        // for a new wake-up instead of waiting unnoticed.
        m_deliveryRequested = false;
        while (DeliverOne()) {
        }
    }

  private:
    // The caller holds m_mutex.
    CPostedMessageTarget* FindLocked(WindowHandle window) const {
        for (const Target& t : m_targets) {
            if (t.window == window) return t.target;
        }
        return nullptr;
    }

    // Asks the event loop to deliver the queue; one request is outstanding at a time.
    void RequestDelivery() {
        // exchange returns the former value: of three quick posts the first reads false and wakes
        // the loop, the other two read true and return.
        if (m_deliveryRequested.exchange(true)) return;
        std::function<void()> wakeUp;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wakeUp = m_wakeUp;
        }
        if (wakeUp) {
            wakeUp();
        } else {
            // With no wake-up installed the request is withdrawn, so a post made after one is set
            // can ask again.
            m_deliveryRequested = false;
        }
    }

    std::mutex m_mutex;
    std::vector<Target> m_targets;
    std::deque<Posted> m_queue;
    std::atomic<bool> m_deliveryRequested{false};
    std::function<void()> m_wakeUp;
};

}  // namespace

CPostedMessageTarget::~CPostedMessageTarget() { UnregisterTarget(); }

void CPostedMessageTarget::RegisterTarget(WindowHandle window, std::string caption) {
    // Registering again replaces the earlier entry and drops its queued messages.
    UnregisterTarget();
    m_hTarget = window;
    CPostedMessageQueue::Instance().Register(window, std::move(caption), this);
}

void CPostedMessageTarget::UnregisterTarget() {
    if (m_hTarget == 0) return;
    CPostedMessageQueue::Instance().Unregister(m_hTarget);
    m_hTarget = 0;
}

WindowHandle FindPostedMessageTarget(std::string_view caption) {
    return CPostedMessageQueue::Instance().Find(caption);
}

bool PostToTarget(WindowHandle window, unsigned message, long argument) {
    return CPostedMessageQueue::Instance().Post(window, message, argument);
}

// Leaves a pending wake-up request standing; its delivery then finds fewer messages or none.
bool DeliverOnePostedMessage() { return CPostedMessageQueue::Instance().DeliverOne(); }

void DeliverPostedMessages() { CPostedMessageQueue::Instance().DeliverAll(); }

void SetPostedMessageWakeUp(std::function<void()> wakeUp) {
    CPostedMessageQueue::Instance().SetWakeUp(std::move(wakeUp));
}
