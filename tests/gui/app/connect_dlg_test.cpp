/*
 * Presses OK in the connection dialog and checks both the dialog and the link behind it. A refused
 * host brings up a message, keeps the return code at 0 and leaves the link as it was; an accepted
 * one reaches the link in CP932 with port 9000. Most tests fill the host field directly and click
 * without a modal loop, while the length test sends typed characters and the last-but-one runs the
 * dialog as modal.
 */
#include "app/connect_dlg.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <string>

#include "app/wx_ui_port.h"
#include "gui_test_support.h"
#include "link/main_unit_link.h"
#include "platform/clock.h"
#include "support/fake_clock.h"

namespace {

class ConnectDlgTest : public testing::Test {
  protected:
    // The link as the tool has it before the first operation.
    bool HostUnchanged() const { return m_link.Host() == "localhost" && m_link.Port() == 9000; }

    // Declared before the link because the link is constructed from the port and the clock, and
    // members are built in the order they stand here.
    WxUiPort m_ui;
    FakeClock m_clock;
    CMainUnitLink m_link{m_ui, m_clock};
};

TEST_F(ConnectDlgTest, EmptyHostIsRefusedAndTheDialogStaysOpen) {
    CConnectDlg dlg(nullptr, m_ui, m_link);
    wxTEST_DIALOG(ClickButton(&dlg, wxID_OK),
                  ExpectMessage("\nホスト名または、IPアドレスを入力してください。\n", "エラー",
                                wxICON_EXCLAMATION));
    // 0 is the value a dialog has before anything ends it, so it shows that OK did not close this
    // one.
    EXPECT_EQ(dlg.GetReturnCode(), 0);
    EXPECT_TRUE(HostUnchanged());
}

TEST_F(ConnectDlgTest, HostWithAFullWidthCharacterIsRefused) {
    const char* hosts[] = {
        "ｍａｉｎ",   "主装置", "192.168.0.１",
        "host　name", "unit①",  "host\xF0\x9F\x93\x9E"};  // the last has no Shift_JIS form at all
    for (const char* host : hosts) {
        CConnectDlg dlg(nullptr, m_ui, m_link);
        dlg.HostEdit()->ChangeValue(wxString::FromUTF8(host));
        wxTEST_DIALOG(ClickButton(&dlg, wxID_OK),
                      ExpectMessage("\nホスト名は半角英数字で入力してください。\n", "エラー",
                                    wxICON_EXCLAMATION));
        EXPECT_EQ(dlg.GetReturnCode(), 0) << host;
        EXPECT_EQ(dlg.HostEdit()->GetValue(), wxString::FromUTF8(host)) << "text kept";
    }
    EXPECT_TRUE(HostUnchanged());
}

TEST_F(ConnectDlgTest, HalfWidthCharactersOfEveryKindPassAndReachTheLinkWithPort9000) {
    struct Case {
        const char* typed;
        std::string sent;  // CP932 bytes
    };
    const Case cases[] = {
        {"192.168.1.20", "192.168.1.20"},
        {"main-unit_01.example", "main-unit_01.example"},
        {"a b!#$%&'()*+,/:;<=>?@[]^`{|}~", "a b!#$%&'()*+,/:;<=>?@[]^`{|}~"},
        {"ｼｭｿｳﾁ", "\xBC\xAD\xBF\xB3\xC1"},  // half-width katakana: one byte each
    };
    for (const Case& c : cases) {
        // The link starts on port 9000, so port 1 is set first; finding 9000 afterwards then
        // proves that OK wrote it.
        m_link.SetHost("localhost", 1);
        CConnectDlg dlg(nullptr, m_ui, m_link);
        EXPECT_EQ(dlg.PortEdit()->GetValue(), "9000");
        EXPECT_FALSE(dlg.PortEdit()->IsShown());
        dlg.HostEdit()->ChangeValue(wxString::FromUTF8(c.typed));
        ClickButton(&dlg, wxID_OK);
        EXPECT_EQ(dlg.GetReturnCode(), wxID_OK) << c.typed;
        EXPECT_EQ(m_link.Host(), c.sent);
        EXPECT_EQ(m_link.Port(), 9000);
        // The dialog keeps the text as typed while the link gets CP932 bytes; the katakana case
        // tells the two apart.
        EXPECT_EQ(dlg.m_strHost, c.typed);
    }
}

TEST_F(ConnectDlgTest, AtMostSixtyFourCharactersCanBeTyped) {
    CConnectDlg dlg(nullptr, m_ui, m_link);
    ShowAndSettle(&dlg);
    // One character over the limit: 65 are typed and 64 stay.
    const std::string typed(65, 'h');
    TypeText(dlg.HostEdit(), typed);
    EXPECT_EQ(dlg.HostEdit()->GetValue(), wxString(std::string(64, 'h')));
    dlg.Hide();
}

TEST_F(ConnectDlgTest, EachOpeningStartsEmptyAndOkEndsTheModalDialog) {
    for (const char* host : {"10.0.0.1", "10.0.0.2"}) {
        CConnectDlg dlg(nullptr, m_ui, m_link);
        class ExpectConnect : public wxExpectModalBase<CConnectDlg, ExpectConnect> {
          public:
            explicit ExpectConnect(const char* host) : m_host(host) {}

          protected:
            // Runs in place of the modal loop, and its return value becomes the result of
            // ShowModal, so the code set by the OK click is handed on.
            int OnInvoked(CConnectDlg* dialog) const override {
                EXPECT_TRUE(dialog->HostEdit()->IsEmpty());
                dialog->HostEdit()->ChangeValue(m_host);
                ClickButton(dialog, wxID_OK);
                return dialog->GetReturnCode();
            }
            wxString GetDefaultDescription() const override { return "connection dialog"; }

          private:
            const char* m_host;
        };
        int result = 0;
        wxTEST_DIALOG(result = dlg.ShowModal(), ExpectConnect(host));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(m_link.Host(), host);
    }
}

TEST_F(ConnectDlgTest, Screenshot) {
    CConnectDlg dlg(nullptr, m_ui, m_link);
    ShowAndSettle(&dlg);
    TypeText(dlg.HostEdit(), "192.168.0.10");
    ExpectTextsFit(&dlg);
    EXPECT_TRUE(SaveScreenshot(&dlg, "connect_dialog"));
    dlg.Hide();
}

}  // namespace
