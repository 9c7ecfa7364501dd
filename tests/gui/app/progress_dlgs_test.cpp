/*
 * Checks the two progress windows, which are driven by messages posted to a window found by its
 * caption. A message sets the percentage directly, or start, end and range are posted first and a
 * step count then gives the position between them. Delivery is tried through an explicit pump,
 * through the running event loop and from a second thread. Other tests cover placement over the
 * owner, refusal to close and what happens to messages once the window is gone.
 */
#include "app/progress_dlgs.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "app/wx_ui_port.h"
#include "gui_test_support.h"

namespace {

// Windows are given up through Destroy and not delete, so that wxWidgets can finish with a
// top-level window and its pending events first.
struct DestroyWindow {
    void operator()(wxWindow* window) const { window->Destroy(); }
};
template <typename T>
using WindowPtr = std::unique_ptr<T, DestroyWindow>;

WindowPtr<CCommProgressDlg> MakeCommDialog(int mode) {
    WindowPtr<CCommProgressDlg> dlg(new CCommProgressDlg);
    // Set before Create, because the tests read the operation text right after it without a
    // further call.
    dlg->m_nMode = mode;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which this function cannot
    // do.
    EXPECT_TRUE(dlg->Create(nullptr));
    return dlg;
}

// Posts to the window found by its caption, as the link and the socket layer do, and lets the
// pump deliver.
void PostByCaption(WxUiPort& ui, std::string_view caption, unsigned message, long argument) {
    ASSERT_TRUE(PostToWindowByCaption(ui, caption, message, argument));
    ui.PumpMessages(10);
}

TEST(ProgressDlgs, UpdateShowsPercentAboveHundredAsHundredAndNegativesUnchanged) {
    struct Case {
        long posted;
        int bar;
        const char* field;
    };
    // The bar is kept within 0 to 100 but the text is limited at the top only: 150 gives 100 in
    // both, while -5 gives an empty bar and the text -5.
    const Case cases[] = {{42, 42, "42"}, {150, 100, "100"}, {-5, 0, "-5"}, {100, 100, "100"}};
    WxUiPort ui;
    auto dlg = MakeCommDialog(1);
    for (const Case& c : cases) {
        PostByCaption(ui, kCommProgressCaption, WM_PRG_UPDATE, c.posted);
        EXPECT_EQ(dlg->BarValue(), c.bar) << c.posted;
        EXPECT_EQ(dlg->PercentText(), c.field) << c.posted;
    }
}

TEST(ProgressDlgs, StepPositionWithinThePhase) {
    struct Case {
        long start, end, range, count;
        int expected;
    };
    // The position is start + (end - start) * count / range, cut to a whole number. The last line
    // gives 52 + 47 * 0.5 = 75.5, so 75, and 90 + 60 = 150, which is held at 100.
    const Case cases[] = {
        {5, 52, 4, 1, 16},                              // 5 + 47 * 0.25 = 16.75, truncated
        {5, 52, 0, 3, 52},                              // no range: the end at once
        {5, 52, 4, 9, 52},                              // beyond the range: stops at the end
        {5, 52, 4, 4, 52},                              // exactly the range
        {5, 52, 4, -1, 5},                              // a negative count shows the start
        {52, 99, 1000, 500, 75}, {90, 150, 2, 2, 100},  // the position never passes 100
    };
    WxUiPort ui;
    auto dlg = MakeCommDialog(2);
    for (const Case& c : cases) {
        // Start, end and range come before the step, because the step is what computes the
        // position from them. The same dialog serves all cases, so each case has to post all three
        // anew.
        PostByCaption(ui, kCommProgressCaption, WM_PRG_STARTPOS, c.start);
        PostByCaption(ui, kCommProgressCaption, WM_PRG_ENDPOS, c.end);
        PostByCaption(ui, kCommProgressCaption, WM_PRG_RANGE, c.range);
        PostByCaption(ui, kCommProgressCaption, WM_PRG_STEP, c.count);
        EXPECT_EQ(dlg->BarValue(), c.expected) << c.start << " " << c.end << " " << c.count;
        EXPECT_EQ(dlg->PercentText(), wxString::Format("%d", c.expected));
    }
}

TEST(ProgressDlgs, FileDialogTakesTheSameMessagesUnderItsCaption) {
    WxUiPort ui;
    WindowPtr<CFileProgressDlg> dlg(new CFileProgressDlg);
    ASSERT_TRUE(dlg->Create(nullptr));
    EXPECT_EQ(dlg->GetTitle(), wxString::FromUTF8("ファイル作成中"));
    EXPECT_EQ(dlg->PercentText(), "0");
    // The file window must not answer to the communication caption, or messages for one would
    // reach the other.
    EXPECT_EQ(ui.FindWindow(kCommProgressCaption), 0u);
    PostByCaption(ui, kFileProgressCaption, WM_PRG_UPDATE, 30);
    EXPECT_EQ(dlg->BarValue(), 30);
    ShowAndSettle(dlg.get());
    ExpectTextsFit(dlg.get());
    dlg->UpDatePrg(0);
    EXPECT_TRUE(SaveScreenshot(dlg.get(), "file_progress"));
}

// Where the window opens with this parent, and which window it is kept above.
template <typename Dlg>
void ExpectPlacement(wxWindow* owner, const wxRect& around, const char* what) {
    WindowPtr<Dlg> dlg(new Dlg);
    ASSERT_TRUE(dlg->Create(owner));
    dlg->Show();
    // Gives the window system time to place the window before its position is read.
    RunEventsFor(std::chrono::milliseconds(100));
    const wxRect placed = dlg->GetScreenRect();
    const wxPoint centre(placed.x + placed.width / 2, placed.y + placed.height / 2);
    const wxPoint expected(around.x + around.width / 2, around.y + around.height / 2);
    // Halving odd sizes drops half a pixel, so the centres may differ by one.
    EXPECT_NEAR(centre.x, expected.x, 1) << what;
    EXPECT_NEAR(centre.y, expected.y, 1) << what;
    // Holds for a hidden owner too: the owner then no longer decides the position but is still the
    // window this one is kept above.
    EXPECT_EQ(KeptAboveHandle(dlg.get()), owner->GetHandle()) << what;
}

TEST(ProgressDlgs, OpenCentredOverTheMainWindowOrTheScreenAndStayAboveIt) {
    // A main window away from the middle of the screen.
    WindowPtr<wxDialog> owner(
        new wxDialog(nullptr, wxID_ANY, "VORNEX", wxPoint(40, 30), wxSize(360, 480), wxCAPTION));
    ShowAndSettle(owner.get());
    owner->Move(40, 30);
    RunEventsFor(std::chrono::milliseconds(100));
    // Reads the real place and does not assume the requested one, since the window system may
    // shift the window.
    const wxRect shown = owner->GetScreenRect();
    // If the owner were in the middle of the screen, centring over it and over the screen would
    // look the same and the test would prove nothing.
    ASSERT_LT(shown.x + shown.width, wxGetDisplaySize().x / 2) << "the owner is off centre";
    ExpectPlacement<CCommProgressDlg>(owner.get(), shown, "communication, over the window");
    ExpectPlacement<CFileProgressDlg>(owner.get(), shown, "file, over the window");

    owner->Hide();
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    ExpectPlacement<CCommProgressDlg>(owner.get(), screen, "communication, window hidden");
    ExpectPlacement<CFileProgressDlg>(owner.get(), screen, "file, window hidden");
}

TEST(ProgressDlgs, CommunicationTextFollowsTheMode) {
    // Modes 1, 2 and 5 have a text; 0 and 3 stand for the modes without one and must give an empty
    // text.
    const std::pair<int, const char*> cases[] = {
        {1, "電話帳データの読込実行中です。"},
        {2, "電話帳データの書込実行中です。"},
        {5, "内線着信履歴データの読込実行中です。"},
        {0, ""},
        {3, ""},
    };
    for (const auto& [mode, text] : cases) {
        auto dlg = MakeCommDialog(mode);
        EXPECT_EQ(dlg->OperationText().utf8_string(), text) << mode;
        EXPECT_EQ(dlg->GetTitle().utf8_string(), "データ通信実行中");
        EXPECT_EQ(dlg->PercentText(), "0");
        EXPECT_EQ(dlg->BarValue(), 0);
    }
}

TEST(ProgressDlgs, EnterAndEscapeDoNotCloseTheWindow) {
    auto dlg = MakeCommDialog(1);
    // Observers bound after the window's own handlers see the events first.
    int keysSeen = 0;
    int closeRequests = 0;
    dlg->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& event) {
        ++keysSeen;
        // Skip passes the event on to the window's own handler. Without it the observer would
        // swallow the key and the test would not reach the behaviour it checks.
        event.Skip();
    });
    dlg->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closeRequests;
        event.Skip();
    });
    ShowAndSettle(dlg.get());
    wxWindow* const focus = wxWindow::FindFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->GetId(), 2164);  // the bar
    PressKey(focus, WXK_RETURN);
    PressKey(focus, WXK_ESCAPE);
    // Shows that both keys really arrived, so the window staying open is not due to lost input.
    EXPECT_EQ(keysSeen, 2);
    EXPECT_EQ(closeRequests, 0);  // Escape did not even ask to close
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(dlg->GetReturnCode(), 0);
    dlg->Close();  // a close request from outside is refused as well
    EXPECT_EQ(closeRequests, 1);
    RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_FALSE(dlg->IsBeingDeleted());
    ExpectTextsFit(dlg.get());
    dlg->UpDatePrg(100);
    EXPECT_TRUE(SaveScreenshot(dlg.get(), "comm_progress"));
}

TEST(ProgressDlgs, MessagesPostedFromAnotherThreadArrive) {
    WxUiPort ui;
    auto dlg = MakeCommDialog(5);
    ShowAndSettle(dlg.get());
    std::thread sender([&ui] {
        const WindowHandle window = ui.FindWindow(kCommProgressCaption);
        // Inside the thread this leaves the lambda alone; the test goes on to the join.
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(ui.PostMessage(window, WM_PRG_STARTPOS, 5));
        EXPECT_TRUE(ui.PostMessage(window, WM_PRG_ENDPOS, 52));
        EXPECT_TRUE(ui.PostMessage(window, WM_PRG_RANGE, 4));
        EXPECT_TRUE(ui.PostMessage(window, WM_PRG_STEP, 1));
    });
    // The GUI thread handles no events until the sender has finished, so the messages wait in the
    // queue and have to keep their order. As 5 + 47 / 4 = 16.75, the text becomes 16.
    sender.join();
    // Delivered by the event loop, without any explicit pump.
    EXPECT_TRUE(RunEventsUntil([&] { return dlg->PercentText() == "16"; }));
    EXPECT_EQ(dlg->BarValue(), 16);
}

TEST(ProgressDlgs, AWindowThatIsGoneIsNotFoundAndTakesNoMessages) {
    WxUiPort ui;
    auto dlg = MakeCommDialog(1);
    const WindowHandle window = ui.FindWindow(kCommProgressCaption);
    ASSERT_EQ(window, WindowHandleOf(dlg.get()));
    ASSERT_TRUE(ui.PostMessage(window, WM_PRG_UPDATE, 50));
    dlg.reset();  // destroyed with a message still queued
    EXPECT_EQ(ui.FindWindow(kCommProgressCaption), 0u);
    // The handle was valid before the reset; a post to it now has to report failure.
    EXPECT_FALSE(ui.PostMessage(window, WM_PRG_UPDATE, 60));
    // Runs the loop with the first message possibly still queued. It must be dropped and not reach
    // the destroyed window.
    RunEventsFor(std::chrono::milliseconds(50));
}

}  // namespace
