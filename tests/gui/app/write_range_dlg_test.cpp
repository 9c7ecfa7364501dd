/*
 * Checks the dialog that chooses which parts of the phone book to write. The dialog works directly
 * on the caller's array: it clears it when constructed, and each click on a box flips the matching
 * entry between 0 and 1. OK and the optional compare button both need at least one ticked entry
 * and otherwise show the same message. OK ends the dialog, while compare calls a function given by
 * the caller and leaves it open.
 */
#include "app/write_range_dlg.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/wx_ui_port.h"
#include "gui_test_support.h"

namespace {

const char* const kNothingChosen =
    "書込対象がありません。\n【OK】ボタンをクリックして指定してください。";

class WriteRangeDlgTest : public testing::Test {
  protected:
    // Copies the array into a vector, so that a whole selection can be compared at once and
    // printed on failure.
    std::vector<int> Selection() const {
        return std::vector<int>(std::begin(m_selection), std::end(m_selection));
    }
    // The selection with one entry set and the rest 0. Comparing with it also proves that no other
    // entry was touched.
    static std::vector<int> Only(int entry) {
        std::vector<int> expected(kWriteSelCount, 0);
        expected[entry] = 1;
        return expected;
    }

    WxUiPort m_ui;
    // Handed to the dialog, which writes into it, so it has to outlive the dialog.
    int m_selection[kWriteSelCount] = {};
};

TEST_F(WriteRangeDlgTest, StartsClearedAndOkWithNothingTickedStaysOpen) {
    // Filled with ones so that the zeros checked below must come from the constructor.
    std::fill(std::begin(m_selection), std::end(m_selection), 1);  // the last write's choice
    CWriteRangeDlg dlg(nullptr, m_ui, m_selection);
    for (int k = 0; k < kWriteSelCount; ++k) {
        EXPECT_EQ(m_selection[k], 0) << k;
        EXPECT_FALSE(dlg.Box(k)->GetValue()) << k;
    }
    wxTEST_DIALOG(ClickButton(&dlg, wxID_OK),
                  ExpectMessage(kNothingChosen, "エラー", wxICON_EXCLAMATION));
    EXPECT_EQ(dlg.GetReturnCode(), 0);
}

TEST_F(WriteRangeDlgTest, EachClickTogglesItsEntry) {
    CWriteRangeDlg dlg(nullptr, m_ui, m_selection);
    ShowAndSettle(&dlg);
    ClickOn(dlg.Box(3));
    EXPECT_EQ(m_selection[3], 1);
    EXPECT_TRUE(dlg.Box(3)->GetValue());
    // Box 19 is clicked between the two clicks on box 3, so clearing 3 must leave 19 set.
    ClickOn(dlg.Box(19));
    ClickOn(dlg.Box(3));
    EXPECT_EQ(m_selection[3], 0);
    EXPECT_FALSE(dlg.Box(3)->GetValue());
    EXPECT_EQ(Selection(), Only(19));
    dlg.Hide();
}

TEST_F(WriteRangeDlgTest, TheExtensionDirectoryAloneIsEnough) {
    CWriteRangeDlg dlg(nullptr, m_ui, m_selection);
    ShowAndSettle(&dlg);
    // Entry 20 is the extension directory and not a number range. It counts as a choice like the
    // others, so OK closes the dialog.
    ClickOn(dlg.Box(20));
    ClickButton(&dlg, wxID_OK);
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_EQ(Selection(), Only(20));
}

TEST_F(WriteRangeDlgTest, BoxesCarryTheirRangesInTwoColumns) {
    CWriteRangeDlg dlg(nullptr, m_ui, m_selection);
    EXPECT_EQ(dlg.GetTitle().utf8_string(), "電話帳データの書込確認");
    // Box k below 20 covers 500 numbers from k * 500: box 1 starts at 500 and ends at 999, box 19
    // starts at 9500 and ends at 9999.
    EXPECT_EQ(dlg.Box(0)->GetLabel().utf8_string(), "0000～0499");
    EXPECT_EQ(dlg.Box(1)->GetLabel().utf8_string(), "0500～0999");
    EXPECT_EQ(dlg.Box(19)->GetLabel().utf8_string(), "9500～9999");
    EXPECT_EQ(dlg.Box(20)->GetLabel().utf8_string(), "内線電話帳を書込する");
    for (int k = 0; k < kWriteSelCount; ++k) EXPECT_EQ(dlg.Box(k)->GetId(), 2570 + k);
    // Even entries on the left, odd ones on the right, one row per pair.
    EXPECT_LT(dlg.Box(0)->GetPosition().x, dlg.Box(1)->GetPosition().x);
    EXPECT_EQ(dlg.Box(0)->GetPosition().y, dlg.Box(1)->GetPosition().y);
    EXPECT_LT(dlg.Box(1)->GetPosition().y, dlg.Box(2)->GetPosition().y);
    ShowAndSettle(&dlg);
    ExpectTextsFit(&dlg);
    EXPECT_TRUE(SaveScreenshot(&dlg, "write_range_dialog"));
    dlg.Hide();
}

}  // namespace

namespace {

TEST_F(WriteRangeDlgTest, CompareButtonComesBelowAndTheDialogsControlsKeepTheirPlaces) {
    // A separate array, because each dialog clears and writes the one it is given.
    int plainSelection[kWriteSelCount] = {};
    CWriteRangeDlg plain(nullptr, m_ui, plainSelection);
    std::vector<int> compared;
    int calls = 0;
    CWriteRangeDlg dlg(nullptr, m_ui, m_selection,
                       [&](wxWindow* owner, const int (&selection)[kWriteSelCount]) {
                           // The callback refers to dlg inside its own initialiser. That works
                           // because it is called on a click, after construction is complete.
                           EXPECT_EQ(owner, &dlg);
                           compared.assign(std::begin(selection), std::end(selection));
                           ++calls;
                       });
    EXPECT_EQ(plain.FindWindow(kWriteRangeCompareId), nullptr);
    wxWindow* compare = dlg.FindWindow(kWriteRangeCompareId);
    ASSERT_NE(compare, nullptr);
    for (int id : {static_cast<int>(wxID_OK), static_cast<int>(wxID_CANCEL)}) {
        EXPECT_EQ(dlg.FindWindow(id)->GetPosition(), plain.FindWindow(id)->GetPosition()) << id;
        EXPECT_GT(compare->GetPosition().y,
                  dlg.FindWindow(id)->GetPosition().y + dlg.FindWindow(id)->GetSize().y);
    }
    for (int k = 0; k < kWriteSelCount; ++k) {
        EXPECT_EQ(dlg.Box(k)->GetPosition(), plain.Box(k)->GetPosition()) << k;
    }
    EXPECT_EQ(dlg.GetClientSize().x, plain.GetClientSize().x);
    EXPECT_GT(dlg.GetClientSize().y, plain.GetClientSize().y);

    wxTEST_DIALOG(ClickButton(&dlg, kWriteRangeCompareId),
                  ExpectMessage(kNothingChosen, "エラー", wxICON_EXCLAMATION));
    // With nothing ticked the message comes instead of the callback.
    EXPECT_EQ(calls, 0);
    ShowAndSettle(&dlg);
    ClickOn(dlg.Box(3));
    ClickButton(&dlg, kWriteRangeCompareId);
    EXPECT_EQ(calls, 1);
    // The callback gets the selection as it stands at the click, here box 3 alone.
    EXPECT_EQ(compared, Only(3));
    ExpectTextsFit(&dlg);
    EXPECT_TRUE(dlg.IsShown());  // the dialog stays open for the decision
    dlg.Hide();
}

}  // namespace
