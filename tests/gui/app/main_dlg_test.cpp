/*
 * Checks the main dialog through real wx windows: its exit question, locked state, layout and
 * texts, the link it creates and the hidden radios tied to DuplicateCheck. Each test builds a
 * CMainDlg on the stack over the fixture's context, so the link and the mutex outlive the dialog.
 * Tests that depend on input or focus first show the dialog, then act, then run events for 50 ms
 * so that queued effects arrive before the checks.
 */
#include "app/main_dlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/iconbndl.h>
#include <wx/radiobut.h>

#include "app/dialog_layout.h"
#include "app/wx_ui_port.h"
#include "gui_test_support.h"
#include "link/main_unit_link.h"
#include "phonebook/edit_check.h"
#include "platform/clock.h"
#include "support/fake_clock.h"

namespace {

const char* const kExitQuestion = "　VORNEXを終了しますか？";

ExpectMessage ExitQuestion(int answer) {
    return ExpectMessage(kExitQuestion, "終了確認", wxYES_NO | wxICON_QUESTION, answer);
}

class MainDlgTest : public testing::Test {
  protected:
    WxUiPort m_ui;
    FakeClock m_clock;
    // Empty when a test starts, since gtest builds a new fixture for each one; constructing a
    // CMainDlg fills it through m_context.
    std::unique_ptr<CMainUnitLink> m_link;
    std::mutex m_csData;
    // Must stay last: a mutex and a unique_ptr cannot be copied, so the context refers to the
    // members above, which have to be built before it and destroyed after it.
    ToolContext m_context{m_ui, m_clock, m_link, m_csData};
};

TEST_F(MainDlgTest, ExitQuestionOnTheButtonEscapeAndTheCloseBox) {
    enum class Trigger { Button, Escape, CloseBox };
    struct Case {
        Trigger trigger;
        int answer;
        int endCode;  // 0: the window stays
    };
    // A Yes ends with wxID_OK from the button but with wxID_CANCEL from Escape and the close box.
    const Case cases[] = {
        {Trigger::Button, wxID_NO, 0},   {Trigger::Button, wxID_YES, wxID_OK},
        {Trigger::Escape, wxID_NO, 0},   {Trigger::Escape, wxID_YES, wxID_CANCEL},
        {Trigger::CloseBox, wxID_NO, 0}, {Trigger::CloseBox, wxID_YES, wxID_CANCEL},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, because a Yes leaves a return code and a hidden window
        // behind.
        CMainDlg dlg(nullptr, m_context);
        ShowAndSettle(&dlg);
        // Exactly one question: a second one would be an unexpected dialog.
        switch (c.trigger) {
            case Trigger::Button:
                wxTEST_DIALOG(ClickButton(&dlg, IDC_EXIT), ExitQuestion(c.answer));
                break;
            case Trigger::Escape:
                // The key goes to a child button, so this also covers Escape reaching the dialog
                // from a control.
                wxTEST_DIALOG(PressKey(dlg.Button(IDC_READ_PHONEBOOK), WXK_ESCAPE),
                              ExitQuestion(c.answer));
                break;
            case Trigger::CloseBox:
                wxTEST_DIALOG(dlg.Close(), ExitQuestion(c.answer));
                break;
        }
        RunEventsFor(std::chrono::milliseconds(50));
        EXPECT_EQ(dlg.GetReturnCode(), c.endCode) << static_cast<int>(c.trigger);
        // Escape with Yes expects wxID_CANCEL, which is not 0, so the window must be gone; with No
        // the code stays 0 and the window must still show.
        EXPECT_EQ(dlg.IsShown(), c.endCode == 0) << static_cast<int>(c.trigger);
        dlg.Hide();
    }
}

TEST_F(MainDlgTest, LockDisablesTheSixButtonsAndRefusesToClose) {
    CMainDlg dlg(nullptr, m_context);
    ShowAndSettle(&dlg);
    dlg.Lock();
    EXPECT_TRUE(dlg.IsBusy());
    for (int id : kMainDlgButtonIds) EXPECT_FALSE(dlg.Button(id)->IsEnabled()) << id;
    // No question while busy: the close box, Alt+F4 (both a close request) and Escape do nothing.
    dlg.Close();
    PressKey(&dlg, WXK_ESCAPE);
    RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_EQ(dlg.GetReturnCode(), 0);

    // The argument names the button that gets the focus once the buttons are enabled again.
    dlg.Unlock(IDC_WRITE_PHONEBOOK);
    EXPECT_FALSE(dlg.IsBusy());
    for (int id : kMainDlgButtonIds) EXPECT_TRUE(dlg.Button(id)->IsEnabled()) << id;
    RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(wxWindow::FindFocus(), dlg.Button(IDC_WRITE_PHONEBOOK));
    // A second round with another id shows that the focus follows the argument and does not just
    // stay where it was.
    dlg.Lock();
    dlg.Unlock(IDC_READ_HISTORY);
    RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(wxWindow::FindFocus(), dlg.Button(IDC_READ_HISTORY));
    dlg.Hide();
}

TEST_F(MainDlgTest, ControlsCarryTheirTextsAndPlaces) {
    struct Case {
        int id;
        const char* text;
        // In dialog units; DluRect converts them to pixels for this dialog before the comparison.
        int x, y, w, h;
    };
    const Case cases[] = {
        {IDC_READ_PHONEBOOK, "電話帳データの読込", 12, 20, 80, 40},
        {IDC_WRITE_PHONEBOOK, "電話帳データの書込", 103, 20, 80, 40},
        {IDC_EDIT_PHONEBOOK, "電話帳データの編集", 12, 73, 80, 40},
        {IDC_READ_HISTORY, "内線着信履歴の読込", 12, 193, 80, 40},
        {IDC_SHOW_HISTORY, "内線着信履歴の\n表示・ファイル操作", 103, 193, 80, 40},
        {IDC_EXIT, "終了", 134, 245, 49, 19},
    };
    CMainDlg dlg(nullptr, m_context);
    EXPECT_EQ(dlg.GetTitle(), "VORNEX");
    EXPECT_EQ(dlg.GetClientSize(), DluSize(&dlg, 203, 271));
    for (const Case& c : cases) {
        wxButton* button = dlg.Button(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->GetLabel().utf8_string(), c.text);
        EXPECT_EQ(button->GetRect(), DluRect(&dlg, c.x, c.y, c.w, c.h)) << c.text;
    }
    EXPECT_EQ(dlg.VersionText().utf8_string(), "バージョン： \tVer 5.2.0.1");
    EXPECT_EQ(dlg.SupportedVersionsText().utf8_string(), "対応主装置版数：「1-X」～「5-X」");
    // The cast gives null for a missing control as well as for one of another type, so the
    // assertion below covers both.
    auto* allowed = dynamic_cast<wxRadioButton*>(dlg.FindWindow(IDC_DUPLICATES_ALLOWED));
    auto* refused = dynamic_cast<wxRadioButton*>(dlg.FindWindow(IDC_DUPLICATES_REFUSED));
    ASSERT_TRUE(allowed && refused);
    EXPECT_FALSE(allowed->IsShown());
    EXPECT_FALSE(refused->IsShown());
    // Holds only while DuplicateCheck is 1, because the constructor sets the radios from it; a
    // test that changes the switch has to put it back.
    EXPECT_TRUE(refused->GetValue());
    // The window icon in every size drawn from the SVG, so the window system needs no scaling.
    const wxIconBundle& icons = dlg.GetIcons();
    ASSERT_EQ(icons.GetIconCount(), 7u);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Gives an invalid icon when the exact size is absent, instead of the nearest one.
        const wxIcon icon = icons.GetIconOfExactSize(wxSize(size, size));
        EXPECT_TRUE(icon.IsOk()) << size;
    }
}

TEST_F(MainDlgTest, CreatesTheLinkOnceAndKeepsOne) {
    {
        CMainDlg dlg(nullptr, m_context);
        ASSERT_NE(m_link, nullptr);
    }
    CMainUnitLink* const first = m_link.get();
    // The host marks the object: a link deleted and created again could land at the same address
    // and pass the pointer check alone.
    m_link->SetHost("192.168.0.10", 9000);
    CMainDlg again(nullptr, m_context);
    EXPECT_EQ(m_link.get(), first);
    EXPECT_EQ(m_link->Host(), "192.168.0.10");
}

TEST_F(MainDlgTest, HiddenRadiosFollowAndSetTheDuplicateCheck) {
    const int saved = DuplicateCheck;
    for (int flag : {0, 1}) {
        DuplicateCheck = flag;
        CMainDlg dlg(nullptr, m_context);
        auto* allowed = dynamic_cast<wxRadioButton*>(dlg.FindWindow(IDC_DUPLICATES_ALLOWED));
        auto* refused = dynamic_cast<wxRadioButton*>(dlg.FindWindow(IDC_DUPLICATES_REFUSED));
        ASSERT_TRUE(allowed && refused);
        EXPECT_EQ(allowed->GetValue(), flag == 0);
        EXPECT_EQ(refused->GetValue(), flag == 1);
        // Their commands (which no user can give, the radios being hidden) set the switch.
        wxCommandEvent choose(wxEVT_RADIOBUTTON,
                              flag == 0 ? IDC_DUPLICATES_REFUSED : IDC_DUPLICATES_ALLOWED);
        // Handlers run inside this call, so the switch can be checked at once. With flag 0 the
        // event comes from the "refused" radio and must turn 0 into 1.
        dlg.GetEventHandler()->ProcessEvent(choose);
        EXPECT_EQ(DuplicateCheck, flag == 0 ? 1 : 0);
    }
    DuplicateCheck = saved;
}

TEST_F(MainDlgTest, Screenshot) {
    CMainDlg dlg(nullptr, m_context);
    ShowAndSettle(&dlg);
    ExpectTextsFit(&dlg);
    EXPECT_TRUE(SaveScreenshot(&dlg, "main_window"));
    dlg.Lock();
    EXPECT_TRUE(SaveScreenshot(&dlg, "main_window_busy"));
    dlg.Unlock(IDC_READ_PHONEBOOK);
    dlg.Hide();
}

}  // namespace
