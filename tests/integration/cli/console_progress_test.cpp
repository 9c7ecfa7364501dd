/*
 * Posts progress messages to the console port and checks the percentage it computes and the bar it
 * draws on the error stream.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/console_ui_port.h"

namespace {

TEST(ConsoleProgress, BarFollowsTheProgressMessagesAndEndsBeforeAMessage) {
    std::ostringstream err;
    CConsoleUiPort ui(err);
    EXPECT_EQ(ui.FindWindow(kCommProgressCaption), 0u);  // off: no window, nothing drawn
    ui.EnableProgressBar(true);
    EXPECT_EQ(ui.FindWindow(kFileProgressCaption), 0u);
    const WindowHandle bar = ui.FindWindow(kCommProgressCaption);
    ASSERT_NE(bar, 0u);
    EXPECT_TRUE(PostToWindowByCaption(ui, kCommProgressCaption, WM_PRG_UPDATE, 5));
    ui.PostMessage(bar, WM_PRG_STARTPOS, 5);
    ui.PostMessage(bar, WM_PRG_ENDPOS, 52);
    ui.PostMessage(bar, WM_PRG_RANGE, 4);
    // One step of four between 5 and 52 gives 5 + 47 * 1 / 4 = 16.75, reported as 16.
    ui.PostMessage(bar, WM_PRG_STEP, 1);
    EXPECT_EQ(ui.ProgressPercent(), 16);
    ui.PostMessage(bar, WM_PRG_STEP, 9);  // beyond the range: the step's end
    EXPECT_EQ(ui.ProgressPercent(), 52);
    ui.PostMessage(bar, WM_PRG_UPDATE, 150);
    EXPECT_EQ(ui.ProgressPercent(), 100);
    ui.MessageBox(0, "\nA\n", "B", MessageStyle::Information);
    const std::string text = err.str();
    EXPECT_EQ(text.substr(0, 4), "\r[##");
    EXPECT_NE(text.find("  5%\r["), std::string::npos) << text;
    EXPECT_NE(text.find(" 16%\r["), std::string::npos) << text;
    // The bar redraws its line after a carriage return, so the message must first end that line.
    // The line breaks around the message's own text are dropped.
    EXPECT_TRUE(text.ends_with("] 100%\nvornex-cli: B: A\n")) << text;
}

}  // namespace
