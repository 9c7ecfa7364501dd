/*
 * Checks WxUiPort, which puts message boxes, window lookup, posted messages and the wait cursor on
 * top of wxWidgets. The tests run on the GUI thread, and dialogs are answered by wxTEST_DIALOG
 * expectations instead of a user. Anything wx defers, such as a box asked for by another thread or
 * the deletion of a frame, needs the test to run events before the result can be seen.
 */
#include "app/wx_ui_port.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/posted_message_target.h"
#include "gui_test_support.h"

namespace {

TEST(WxUiPort, MessageBoxHasTheStyleAskedForAndReturnsTheButton) {
    struct Case {
        MessageStyle style;
        long flags;
        int pressed;
        MessageResult result;
    };
    // Each row pairs the wx flags the box must carry with a pressed button and the answer expected
    // from it. The question styles have one row per button, since the same box must map to
    // different results.
    const Case cases[] = {
        {MessageStyle::Error, wxOK | wxICON_EXCLAMATION, wxID_OK, MessageResult::Ok},
        {MessageStyle::Information, wxOK | wxICON_INFORMATION, wxID_OK, MessageResult::Ok},
        {MessageStyle::QuestionOkCancel, wxOK | wxCANCEL | wxICON_QUESTION, wxID_OK,
         MessageResult::Ok},
        {MessageStyle::QuestionOkCancel, wxOK | wxCANCEL | wxICON_QUESTION, wxID_CANCEL,
         MessageResult::Cancel},
        {MessageStyle::QuestionYesNo, wxYES_NO | wxICON_QUESTION, wxID_YES, MessageResult::Yes},
        {MessageStyle::QuestionYesNo, wxYES_NO | wxICON_QUESTION, wxID_NO, MessageResult::No},
        // Closing a yes/no question without a button is no Yes.
        {MessageStyle::QuestionYesNo, wxYES_NO | wxICON_QUESTION, wxID_CANCEL, MessageResult::No},
    };
    WxUiPort ui;
    for (const Case& c : cases) {
        MessageResult result = MessageResult::Ok;
        wxTEST_DIALOG(
            result = ui.MessageBox(0, "\n通信エラーが発生しました。\n", "エラー", c.style),
            ExpectMessage("\n通信エラーが発生しました。\n", "エラー", c.flags, c.pressed));
        EXPECT_EQ(result, c.result) << static_cast<int>(c.style) << " " << c.pressed;
    }
}

TEST(WxUiPort, MessageBoxOfAWorkerThreadIsShownByTheGuiThreadAndGivesTheAnswer) {
    WxUiPort ui;
    // Both answers are tried, so a port that gave the worker a fixed result would fail one of the
    // rounds.
    for (int pressed : {wxID_YES, wxID_NO}) {
        std::atomic<bool> done{false};
        MessageResult result = MessageResult::Ok;
        std::thread worker([&] {
            result = ui.MessageBox(0, "\n入力エラー\n", "エラー", MessageStyle::QuestionYesNo);
            done = true;
        });
        // The box can only be answered here, on the GUI thread, while its events run.
        bool answered = false;
        wxTEST_DIALOG(
            answered = RunEventsUntil([&] { return done.load(); }),
            ExpectMessage("\n入力エラー\n", "エラー", wxYES_NO | wxICON_QUESTION, pressed));
        // The worker waits inside MessageBox for the GUI thread, so joining before events have run
        // would block both threads. After the join the plain variable result can be read without a
        // lock.
        worker.join();
        EXPECT_TRUE(answered);
        EXPECT_EQ(result, pressed == wxID_YES ? MessageResult::Yes : MessageResult::No);
    }
}

TEST(WxUiPort, FindsATopLevelWindowByItsExactCaption) {
    WxUiPort ui;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "VORNEX");
    EXPECT_EQ(ui.FindWindow("VORNEX"), WindowHandleOf(frame));
    EXPECT_EQ(TopLevelWindowFromHandle(WindowHandleOf(frame)), frame);
    // A caption one character short and one with a trailing space both give 0, so neither a prefix
    // nor a trimmed match counts.
    EXPECT_EQ(ui.FindWindow("VORNE"), 0u);
    EXPECT_EQ(ui.FindWindow("VORNEX "), 0u);
    frame->Destroy();
    // Destroy only queues a top-level window for deletion; the frame goes away once the event loop
    // has run.
    RunEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(ui.FindWindow("VORNEX"), 0u);
    EXPECT_EQ(TopLevelWindowFromHandle(WindowHandleOf(frame)), nullptr);
    // A window that takes no posted messages gets none.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    EXPECT_FALSE(ui.PostMessage(WindowHandleOf(other), WM_PRG_UPDATE, 1));
    other->Destroy();
}

// A message target that records what reaches it.
class CRecordingTarget : public CPostedMessageTarget {
  public:
    // Registers under a handle the test picks itself, so a target needs no real window behind it
    // to be found and posted to.
    CRecordingTarget(WindowHandle handle, std::string caption) {
        RegisterTarget(handle, std::move(caption));
    }
    void OnPostedMessage(unsigned message, long argument) override {
        m_received.push_back({message, argument});
    }
    std::vector<std::pair<unsigned, long>> m_received;
};

TEST(WxUiPort, PumpDeliversAtMostTheGivenNumberInOrder) {
    WxUiPort ui;
    CRecordingTarget target(0x1234, "target");
    ASSERT_EQ(ui.FindWindow("target"), 0x1234u);
    for (long i = 0; i < 5; ++i) ASSERT_TRUE(ui.PostMessage(0x1234, WM_PRG_STEP, i));
    // Of the five queued messages two arrive now, and the next call, with room for ten, delivers
    // the remaining three.
    ui.PumpMessages(2);
    ASSERT_EQ(target.m_received.size(), 2u);
    ui.PumpMessages(10);
    ASSERT_EQ(target.m_received.size(), 5u);
    for (long i = 0; i < 5; ++i) {
        EXPECT_EQ(target.m_received[i], std::make_pair(WM_PRG_STEP, i));
    }
    ui.PumpMessages(0);  // nothing pending: returns at once
}

TEST(WxUiPort, WaitCursorFollowsTheLastSwitch) {
    WxUiPort ui;
    // wx counts nested busy cursors, so two plain begins would need two ends. Here a single false
    // must end both, and a further false must do no harm.
    ui.ShowWaitCursor(true);
    ui.ShowWaitCursor(true);
    EXPECT_TRUE(wxIsBusy());
    ui.ShowWaitCursor(false);
    EXPECT_FALSE(wxIsBusy());
    ui.ShowWaitCursor(false);
    EXPECT_FALSE(wxIsBusy());
}

}  // namespace
