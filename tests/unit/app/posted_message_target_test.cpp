/*
 * Exercises posting from other threads to a registered target while the test's own thread
 * delivers. Senders use a window handle, the test thread takes messages off the queue one at a
 * time, and the target's list shows what arrived. The cases cover order and completeness, a target
 * destroyed during posting, and lookup before and after registration.
 */
#include "app/posted_message_target.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A target that records what reaches it. Messages are delivered on the calling thread here (no
// toolkit runs in these tests), which stands for the GUI thread.
class CCountingTarget : public CPostedMessageTarget {
  public:
    CCountingTarget(WindowHandle handle, std::string caption) {
        RegisterTarget(handle, std::move(caption));
    }
    void Unregister() { UnregisterTarget(); }
    void OnPostedMessage(unsigned message, long argument) override {
        m_received.push_back({message, argument});
    }
    std::vector<std::pair<unsigned, long>> m_received;
};

// Delivers until the call reports that nothing was left. It ends for certain only once the senders
// have stopped, so the tests join them first.
void DeliverAll() {
    while (DeliverOnePostedMessage()) {
    }
}

TEST(PostedMessageTarget, MessagesFromManyThreadsArriveCompleteAndInEachSendersOrder) {
    constexpr int kThreads = 4;
    constexpr long kPerThread = 400;
    CCountingTarget target(0x5000, "データ通信実行中");
    std::atomic<int> running{kThreads};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([t, &running] {
            const WindowHandle window = FindPostedMessageTarget("データ通信実行中");
            for (long i = 0; i < kPerThread; ++i) {
                EXPECT_TRUE(PostToTarget(window, WM_PRG_STEP, t * kPerThread + i));
            }
            --running;
        });
    }
    while (running > 0) DeliverOnePostedMessage();
    for (std::thread& sender : senders) sender.join();
    // The last sender may count itself out with messages still queued, so the rest is delivered
    // before the total of 1600 is checked.
    DeliverAll();

    ASSERT_EQ(target.m_received.size(), static_cast<size_t>(kThreads * kPerThread));
    // Starting at -1 lets the first argument of sender 0, which is 0, pass the greater-than check.
    std::vector<long> last(kThreads, -1);
    for (const auto& [message, argument] : target.m_received) {
        EXPECT_EQ(message, WM_PRG_STEP);
        // Each sender has its own block of 400 arguments, so division gives the sender: 805 / 400
        // is 2. Order is checked within a sender only, as the senders interleave freely.
        const long sender = argument / kPerThread;
        EXPECT_GT(argument, last[sender]) << "out of order";
        last[sender] = argument;
    }
}

TEST(PostedMessageTarget, AWindowGoneWhileOthersPostGetsNothingMore) {
    auto target = std::make_unique<CCountingTarget>(0x6000, "ファイル作成中");
    std::atomic<bool> stop{false};
    std::atomic<long> accepted{0};
    // The target is registered before the sender starts, so the first refusal is expected only
    // after the reset below; waiting for it proves that the sender met the missing window.
    std::atomic<long> refused{0};
    std::thread sender([&] {
        long i = 0;
        while (!stop) {
            if (PostToTarget(0x6000, WM_PRG_UPDATE, ++i)) {
                ++accepted;
            } else {
                ++refused;
            }
        }
    });
    while (accepted < 100) DeliverOnePostedMessage();
    target.reset();  // unregisters and drops what is still queued, while the sender posts on
    EXPECT_EQ(FindPostedMessageTarget("ファイル作成中"), 0u);
    while (refused == 0) DeliverOnePostedMessage();  // nothing may reach the old target
    stop = true;
    // The sender refers to this test's local variables, so it must be joined before they go out of
    // scope.
    sender.join();
    DeliverAll();
}

TEST(PostedMessageTarget, OnlyRegisteredWindowsAreFoundAndTakeMessages) {
    EXPECT_EQ(FindPostedMessageTarget("データ通信実行中"), 0u);
    EXPECT_FALSE(PostToTarget(0x7000, WM_PRG_UPDATE, 1));
    CCountingTarget target(0x7000, "データ通信実行中");
    EXPECT_EQ(FindPostedMessageTarget("データ通信実行中"), 0x7000u);
    // The same caption without its last character: a prefix is no match.
    EXPECT_EQ(FindPostedMessageTarget("データ通信実行"), 0u);
    // Accepted but not yet delivered. The empty list at the end therefore shows that unregistering
    // also drops what was queued, besides refusing the later post of 8.
    EXPECT_TRUE(PostToTarget(0x7000, WM_PRG_UPDATE, 7));
    target.Unregister();
    target.Unregister();  // twice is harmless
    EXPECT_FALSE(PostToTarget(0x7000, WM_PRG_UPDATE, 8));
    DeliverAll();
    EXPECT_TRUE(target.m_received.empty());
}

}  // namespace
