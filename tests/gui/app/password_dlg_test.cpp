/*
 * Drives the password dialog through its edit field and its OK button. Typed keys are filtered to
 * at most four digits, while text set directly is checked when OK is clicked. A refused entry
 * brings the error message and leaves the return code at 0; an accepted one ends with wxID_OK and
 * the text in m_strPassword.
 */
#include "app/password_dlg.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "app/wx_ui_port.h"
#include "gui_test_support.h"

namespace {

TEST(PasswordDlg, FewerThanFourDigitsAreRefusedWithTheMessage) {
    WxUiPort ui;
    for (const char* text : {"", "1", "12", "123"}) {
        CPasswordDlg dlg(nullptr, ui);
        dlg.PasswordEdit()->ChangeValue(text);
        wxTEST_DIALOG(ClickButton(&dlg, wxID_OK), ExpectMessage("パスワードを入力してください。",
                                                                "エラー", wxICON_EXCLAMATION));
        EXPECT_EQ(dlg.GetReturnCode(), 0) << text;
        EXPECT_EQ(dlg.PasswordEdit()->GetValue(), text) << "text kept";
    }
}

TEST(PasswordDlg, FourDigitsPass) {
    WxUiPort ui;
    CPasswordDlg dlg(nullptr, ui);
    // The leading zero has to survive, so the password is kept as text and not as a number.
    dlg.PasswordEdit()->ChangeValue("0907");
    ClickButton(&dlg, wxID_OK);
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dlg.m_strPassword, "0907");
}

TEST(PasswordDlg, OnlyDigitsAndAtMostFourCanBeTyped) {
    WxUiPort ui;
    CPasswordDlg dlg(nullptr, ui);
    ShowAndSettle(&dlg);
    EXPECT_TRUE(dlg.PasswordEdit()->IsEmpty());
    // Of these eight characters just 1, 2 and 3 get through. One place is then left, so typing 456
    // adds the 4 alone.
    TypeText(dlg.PasswordEdit(), "1a2B-3 x");
    EXPECT_EQ(dlg.PasswordEdit()->GetValue(), "123");
    TypeText(dlg.PasswordEdit(), "456");
    EXPECT_EQ(dlg.PasswordEdit()->GetValue(), "1234");
    PressKey(dlg.PasswordEdit(), WXK_BACK);
    EXPECT_EQ(dlg.PasswordEdit()->GetValue(), "123");
    ExpectTextsFit(&dlg);
    EXPECT_TRUE(SaveScreenshot(&dlg, "password_dialog"));
    dlg.Hide();
}

TEST(PasswordDlg, PastedTextWithOtherCharactersIsRefused) {
    WxUiPort ui;
    CPasswordDlg dlg(nullptr, ui);
    dlg.PasswordEdit()->ChangeValue("12ab");
    wxTEST_DIALOG(ClickButton(&dlg, wxID_OK),
                  ExpectMessage("パスワードを入力してください。", "エラー", wxICON_EXCLAMATION));
    EXPECT_EQ(dlg.GetReturnCode(), 0);
}

}  // namespace
