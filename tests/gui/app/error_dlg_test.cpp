/*
 * Checks the error dialog twice: first built and shown without a modal loop, to inspect its title,
 * message, style, single OK button and layout, then run through ShowModal() with wxTEST_DIALOG
 * giving the answer. The expectation class above the tests hands its button id to the modal hook
 * as the result.
 */
#include "app/error_dlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>

#include "gui_test_support.h"

// The error dialog, answered by pressing the given button.
template <>
class wxExpectModal<CErrorDlg> : public wxExpectDismissableModal<CErrorDlg> {
  public:
    explicit wxExpectModal(int id) : wxExpectDismissableModal<CErrorDlg>(id) {}
};

namespace {

const char* const kDuplicateMessage =
    "短縮番号0007番と0100番が重複して登録されています。\n"
    "このままファイルの保存やダウンロードも可能ですが確認してください。";

TEST(ErrorDlg, ShowsTheMessageWithOneOkButtonAboveOtherWindows) {
    CErrorDlg dlg(nullptr, wxString::FromUTF8(kDuplicateMessage));
    EXPECT_EQ(dlg.GetTitle().utf8_string(), "エラー");
    EXPECT_EQ(dlg.Message().utf8_string(), kDuplicateMessage);
    EXPECT_TRUE(dlg.HasFlag(wxSTAY_ON_TOP));
    int buttons = 0;
    for (wxWindow* child : dlg.GetChildren()) {
        if (dynamic_cast<wxButton*>(child)) {
            ++buttons;
            EXPECT_EQ(child->GetId(), wxID_OK);
        }
    }
    EXPECT_EQ(buttons, 1);
    // Sizes are dependable once the window is on screen and its events have run, so the fit check
    // and the picture come after this.
    ShowAndSettle(&dlg);
    ExpectTextsFit(&dlg);
    EXPECT_TRUE(SaveScreenshot(&dlg, "error_dialog"));
    dlg.Hide();
}

TEST(ErrorDlg, RunsModallyUntilOk) {
    CErrorDlg dlg(
        nullptr, wxString::FromUTF8("短縮番号 0012 の用途が「0」または範囲外に設定されています。"));
    int result = 0;
    wxTEST_DIALOG(result = dlg.ShowModal(), wxExpectModal<CErrorDlg>(wxID_OK));
    EXPECT_EQ(result, wxID_OK);
}

}  // namespace
