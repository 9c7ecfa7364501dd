#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

TEST(RecordingUiPort, AnswersFromScriptAndRecords) {
    CRecordingUiPort ui;
    ui.QueueAnswer(MessageResult::Cancel);
    EXPECT_EQ(ui.MessageBox(0, "a", "確認", MessageStyle::QuestionOkCancel), MessageResult::Cancel);
    // The one queued answer is used up, so the style decides: Yes for a yes/no question, Ok for an
    // error.
    EXPECT_EQ(ui.MessageBox(0, "b", "終了確認", MessageStyle::QuestionYesNo), MessageResult::Yes);
    EXPECT_EQ(ui.MessageBox(0, "c", "エラー", MessageStyle::Error), MessageResult::Ok);
    ASSERT_EQ(ui.Messages().size(), 3u);
    EXPECT_EQ(ui.Messages()[2].caption, "エラー");
}

TEST(RecordingUiPort, PostsReachOnlyExistingWindowsFoundByExactCaption) {
    CRecordingUiPort ui;
    EXPECT_FALSE(PostToWindowByCaption(ui, kCommProgressCaption, WM_PRG_STEP, 0));
    WindowHandle w = ui.AddWindow(std::string(kCommProgressCaption));
    EXPECT_EQ(ui.FindWindow("データ通信"), 0u);
    EXPECT_TRUE(PostToWindowByCaption(ui, kCommProgressCaption, WM_PRG_UPDATE, 7));
    ui.RemoveWindow(w);
    EXPECT_FALSE(ui.PostMessage(w, WM_PRG_UPDATE, 1));
    // The post refused after removal is not recorded, while the earlier one stays readable through
    // the old handle.
    ASSERT_EQ(ui.PostsTo(w).size(), 1u);
    EXPECT_EQ(ui.PostsTo(w)[0].argument, 7);
}
