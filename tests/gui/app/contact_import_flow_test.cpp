// 取り込み from the file-kind dialog as a person meets it: the file chosen and read first (a file
// with nothing to import said at once, the chooser again), the import dialog with its range,
// choices and report, a wrong range explained beside its field, too few free numbers, 登録 and
// its message, and キャンセル at each step leaving the phone book as it was.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <cstring>
#include <fstream>

#include "app/contact_import_dlg.h"
#include "app/file_choice.h"
#include "app/file_kind_dlg.h"
#include "app/import_range_text.h"
#include "app/import_report_rows.h"
#include "app/wx_ui_port.h"
#include "gui_test_support.h"
#include "interpreter/data_image.h"
#include "link/main_unit_link.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_file.h"
#include "phonebook/speed_dial.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

// The names run backwards so that file order differs from sorted order. Each card meets another
// outcome: Gamma's number contains characters that cannot be dialled, Beta's is the one a test
// stores beforehand, and Alpha's is new. Alpha alone has TYPE=WORK, which the choice of 勤務先
// depends on.
const char* const kThreeCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Gamma\r\nTEL:03-1111 内線 2\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Beta\r\nTEL:0322222222\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Alpha\r\nTEL;TYPE=WORK:0311111111\r\nEND:VCARD\r\n";
const char* const kTwoCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Alpha\r\nTEL:0311111111\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Beta\r\nTEL:0322222222\r\nEND:VCARD\r\n";
// The tail shared by the success messages. It begins in the middle of a sentence, because each
// test puts the numbers and the count in front of it.
const char* const kKeptInTheTool =
    "しました。\n電話帳ファイルに保存するか主装置に書込するまで、この内容はツールの中だけにあり"
    "ます。\n";

// The speed-dial number is itself the index into the bank, so 0010 is entry 10; an entry not in
// use gives an empty string.
std::string SpeedDialName(PhoneBookBank& bank, int number) {
    return std::string(FieldText(bank.SpeedDial[static_cast<std::size_t>(number)].Name));
}

// A row as the list shows it: 番号, 名前, 電話番号, 結果, 短縮番号, 理由.
std::vector<std::string> ShownRow(wxListCtrl* list, long row) {
    std::vector<std::string> cells;
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        cells.push_back(list->GetItemText(row, column).utf8_string());
    }
    return cells;
}

// Rows come in the order on display, so a sort shows up in the result.
std::vector<std::vector<std::string>> ShownRows(wxListCtrl* list) {
    std::vector<std::vector<std::string>> rows;
    for (long row = 0; row < list->GetItemCount(); ++row) rows.push_back(ShownRow(list, row));
    return rows;
}

// Chooses the item as a person does, with the event the choice sends.
void Choose(wxChoice* choice, const std::string& item) {
    const int index = choice->FindString(wxString::FromUTF8(item));
    ASSERT_NE(index, wxNOT_FOUND) << item;
    // SetSelection changes a wxChoice without sending an event, so the dialog would not work out
    // its plan again unless the event below were sent by hand.
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->ProcessWindowEvent(event);
}

// Called from inside an expectation, where no modal loop has shown the dialog. It is therefore
// shown here, given 100 ms of events to lay out and paint, and hidden again before the expectation
// returns.
void Screenshot(CContactImportDlg* dlg, const std::string& name) {
    dlg->Show();
    RunEventsFor(std::chrono::milliseconds(100));
    ExpectTextsFit(dlg);
    EXPECT_TRUE(SaveScreenshot(dlg, name));
    dlg->Hide();
}

class ContactImportFlowTest : public testing::Test {
  protected:
    // The banks are global and keep what an earlier test stored, so each test rebuilds them. The
    // working banks are reset last, once the start-up book is in place.
    void SetUp() override {
        InitialiseDataImage();
        SetStartUpPhoneBook();
        ResetWorkingBanks();
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = m_dir / name;
        // Binary mode keeps the CR LF pairs and the UTF-8 bytes as given. The stream is a
        // temporary, so the file is closed and complete before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // An empty path stands for キャンセル in the chooser. Within the fixture this name hides the free
    // function for wxChoice, which is why the tests call that one as ::Choose.
    static ExpectFileDialog Choose(const std::string& path) {
        return ExpectFileDialog(kLoadDialogTitle, kAddressBookFileFilter, false, path);
    }

    TempDir m_dir;
    WxUiPort m_ui;
    FakeClock m_clock;
    std::unique_ptr<CMainUnitLink> m_link;
    std::mutex m_csData;
    // Declared last because it refers to the members above, which have to exist before it and
    // outlive it. The link pointer stays null, as the import works without a connection.
    ToolContext m_context{m_ui, m_clock, m_link, m_csData};
};

TEST_F(ContactImportFlowTest, AGoodBookIsReportedOutcomeFirstThenStoredAndSaidWhere) {
    // Puts Beta's number at 0010 under another name, so that the card for Beta is a duplicate.
    ExchangeRecord held = ExchangeRecord::Empty();
    SetFieldText(held.PhoneNumber, "0322222222");
    SetFieldText(held.Name, "Held");
    SetFieldText(held.Usage, "1");
    SetFieldText(held.SpeedDialGroup, "01");
    ASSERT_TRUE(PutSpeedDial(10, held));
    const std::string book = Write("book.vcf", kThreeCards);
    CFileKindDlg kind(nullptr, m_context, CFileKindDlg::Mode::Load);
    // The expectations are met in the order written: the file chooser, the import dialog, then the
    // message. A dialog missing or out of turn fails the test.
    wxTEST_DIALOG(
        kind.OnImport(), Choose(book),
        ExpectDialog<CContactImportDlg>(
            "import dialog",
            [&](CContactImportDlg* dlg) {
                EXPECT_EQ(dlg->GetTitle().utf8_string(), "取り込み");
                EXPECT_EQ(dlg->FoundText(), "連絡先 3 件（電話番号あり 3 件）");
                EXPECT_EQ(dlg->RangeField()->GetValue().utf8_string(), "0000-0499");
                // 0000-0499 spans 500 numbers, and 0010 is taken, which leaves 499.
                EXPECT_EQ(dlg->FreeText(), "空き 499 件");
                EXPECT_EQ(dlg->RangeProblem(), "");
                EXPECT_EQ(dlg->PhonesChoice()->GetStringSelection().utf8_string(), "先頭");
                EXPECT_EQ(dlg->UsageChoice()->GetStringSelection().utf8_string(), "1");
                EXPECT_FALSE(dlg->UpdateBox()->GetValue());
                EXPECT_EQ(dlg->Summary(),
                          "登録すると 1 件を登録します（重複 1 件・登録不可 1 件）");
                // The cells are 番号, 名前, 電話番号, 結果, 短縮番号 and 理由. Gamma is refused over 内 while the
                // hyphen and the blank before it pass. Alpha comes third in the file but gets
                // 0000, since the refused and the duplicate row use up no number.
                const std::vector<std::vector<std::string>> inFileOrder = {
                    {"1", "Gamma", "03-1111 内線 2", "× 登録不可", "",
                     "「内」は電話番号に使えない文字です"},
                    {"2", "Beta", "0322222222", "－ 重複", "", "短縮番号 0010 に登録済みです"},
                    {"3", "Alpha", "0311111111", "登録", "0000", ""},
                };
                EXPECT_EQ(ShownRows(dlg->List()), inFileOrder);
                Screenshot(dlg, "contact_import_dialog");
                // Sorted by result: stored first, then skipped, then refused.
                dlg->SortBy(kImportColumnResult);
                // The sort moves whole rows: Alpha comes first but keeps its file number 3 in the
                // first cell.
                EXPECT_EQ(ShownRows(dlg->List()),
                          (std::vector<std::vector<std::string>>{inFileOrder[2], inFileOrder[1],
                                                                 inFileOrder[0]}));
                // Only the mobile numbers: none, so nothing would be stored.
                ::Choose(dlg->PhonesChoice(), "携帯");
                // Beta counts as refused here and no longer as a duplicate, because without a
                // mobile number there is nothing to compare with 0010.
                EXPECT_EQ(dlg->Summary(), "登録するものがありません（登録不可 3 件）");
                EXPECT_EQ(ShownRow(dlg->List(), 0).back(), "携帯の電話番号がありません");
                EXPECT_FALSE(dlg->StoreButton()->IsEnabled());
                ::Choose(dlg->PhonesChoice(), "勤務先");
                // Alpha has the one TEL marked as work, so it is stored and the other two are
                // refused.
                EXPECT_EQ(dlg->Summary(), "登録すると 1 件を登録します（登録不可 2 件）");
                // The update turns the duplicate into an update of 0010.
                ::Choose(dlg->PhonesChoice(), "先頭");
                // SetValue on a check box sends no event either, so the toggle is sent by hand for
                // the dialog to plan again.
                dlg->UpdateBox()->SetValue(true);
                wxCommandEvent toggled(wxEVT_CHECKBOX, dlg->UpdateBox()->GetId());
                toggled.SetInt(1);
                dlg->UpdateBox()->ProcessWindowEvent(toggled);
                // Alpha is new, Beta now updates 0010 and Gamma stays refused: 1 + 1 + 1 makes the
                // three contacts.
                EXPECT_EQ(dlg->Summary(),
                          "登録すると 1 件を登録し、1 件を更新します（登録不可 1 件）");
                // Switched off again before storing; otherwise 0010 would be updated and the check
                // for "Held" below would fail.
                dlg->UpdateBox()->SetValue(false);
                toggled.SetInt(0);
                dlg->UpdateBox()->ProcessWindowEvent(toggled);
                EXPECT_TRUE(dlg->StoreButton()->IsEnabled());
                // Takes the place of a click on 登録: ShowModal returns this value, and the caller
                // then stores the plan and shows the message.
                return wxID_OK;
            }),
        ExpectMessage(std::string("\n短縮番号 0000 に 1 件を登録") + kKeptInTheTool, "取り込み",
                      wxICON_INFORMATION));
    // The import has to reach both banks, the committed one and the working copy.
    EXPECT_EQ(SpeedDialName(CommittedBank, 0), "Alpha");
    EXPECT_EQ(SpeedDialName(WorkingBank, 0), "Alpha");
    EXPECT_EQ(SpeedDialName(CommittedBank, 10), "Held");
    // 0001 stays empty, so exactly one new entry was made.
    EXPECT_EQ(SpeedDialName(CommittedBank, 1), "");
}

TEST_F(ContactImportFlowTest, AFileWithNothingToImportIsSaidAtOnceAndTheChooserOpensAgain) {
    // The tool's own speed-dial CSV, as its save writes it.
    const std::string own =
        Write("sd.csv", FormatRecordFileText(kRecordFileSpeedDial, LocalTime{}));
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {"an empty file", Write("empty.vcf", ""),
         "\n「empty.vcf」には連絡先がありません。\n別のファイルを選択して下さい。\n"},
        {"the phone book's own CSV", own,
         "\n「sd.csv」はこのツールの電話帳ファイルです。アドレス帳ではありません。\n"
         "電話帳ファイルは「電話帳ファイル」から読み込んで下さい。\n"},
        {"a CSV of other columns", Write("sales.csv", "Date,Amount\r\n2026-12-01,3\r\n"),
         "\n「sales.csv」にはアドレス帳の列（名前・電話番号）が見つかりません。\n"
         "vCard またはアドレス帳の CSV ファイルを選択して下さい。\n"},
    };
    // The good file for the second round, in which the user recovers from the wrong choice.
    const std::string good = Write("book.vcf", kTwoCards);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds use the same dialog, so the import must also work again after a round that
        // was cancelled.
        CFileKindDlg kind(nullptr, m_context, CFileKindDlg::Mode::Load);
        // The message, the chooser again, cancelled there: nothing more is asked.
        wxTEST_DIALOG(kind.OnImport(), Choose(c.path),
                      ExpectMessage(c.message, "エラー", wxICON_EXCLAMATION), Choose(""));
        // The message, then a good file chosen in the chooser opened again.
        bool shown = false;
        // The expectation sets the flag if the text matches. It answers with キャンセル so that nothing
        // is stored and the next case meets the same empty book.
        wxTEST_DIALOG(kind.OnImport(), Choose(c.path),
                      ExpectMessage(c.message, "エラー", wxICON_EXCLAMATION), Choose(good),
                      ExpectDialog<CContactImportDlg>("import dialog", [&](CContactImportDlg* dlg) {
                          shown = dlg->FoundText() == "連絡先 2 件（電話番号あり 2 件）";
                          return wxID_CANCEL;
                      }));
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(SpeedDialName(CommittedBank, 0), "");
}

TEST_F(ContactImportFlowTest, AReversedRangeIsExplainedBesideItsFieldAndCorrectedInPlace) {
    const std::string book = Write("book.vcf", kTwoCards);
    CFileKindDlg kind(nullptr, m_context, CFileKindDlg::Mode::Load);
    wxTEST_DIALOG(kind.OnImport(), Choose(book),
                  ExpectDialog<CContactImportDlg>(
                      "import dialog",
                      [&](CContactImportDlg* dlg) {
                          // Unlike ChangeValue, SetValue on a text field sends the text event, so
                          // the dialog checks the range at once, as it does while a person types.
                          dlg->RangeField()->SetValue("0699-0600");
                          EXPECT_EQ(
                              dlg->RangeProblem(),
                              "始めの番号が終わりの番号より大きくなっています。（例 0600-0699）");
                          EXPECT_FALSE(dlg->StoreButton()->IsEnabled());
                          // Without a usable range there is no plan, so the old rows and the free
                          // count have to go as well, or they would describe the former range.
                          EXPECT_EQ(dlg->List()->GetItemCount(), 0);
                          EXPECT_EQ(dlg->FreeText(), "");
                          Screenshot(dlg, "contact_import_range_reversed");
                          // Corrected in the same dialog, with blanks around the hyphen as people
                          // type.
                          dlg->RangeField()->SetValue("0600 - 0699");
                          EXPECT_EQ(dlg->RangeProblem(), "");
                          EXPECT_EQ(dlg->FreeText(), "空き 100 件");
                          EXPECT_TRUE(dlg->StoreButton()->IsEnabled());
                          // Cell 4 is 短縮番号. The first contact takes 0600, the start of the range,
                          // and the second the number after it.
                          EXPECT_EQ(ShownRow(dlg->List(), 1)[4], "0601");
                          return wxID_OK;
                      }),
                  ExpectMessage(std::string("\n短縮番号 0600～0601 に 2 件を登録") + kKeptInTheTool,
                                "取り込み", wxICON_INFORMATION));
    EXPECT_EQ(SpeedDialName(CommittedBank, 600), "Alpha");
    EXPECT_EQ(SpeedDialName(CommittedBank, 601), "Beta");
}

TEST_F(ContactImportFlowTest, TooFewFreeNumbersAreSaidAndNoRowClaimsANumber) {
    const std::string book = Write("book.vcf", kTwoCards);
    CFileKindDlg kind(nullptr, m_context, CFileKindDlg::Mode::Load);
    wxTEST_DIALOG(kind.OnImport(), Choose(book),
                  ExpectDialog<CContactImportDlg>("import dialog", [&](CContactImportDlg* dlg) {
                      // A range of a single number for two contacts: 2 needed less 1 free leaves 1
                      // short. The range is well formed, yet it is reported in the same place as a
                      // mistyped one.
                      dlg->RangeField()->SetValue("0300-0300");
                      EXPECT_EQ(dlg->RangeProblem(),
                                "この範囲では空きが 1 件足りません（必要 2 件）。範囲を広げて"
                                "下さい。");
                      EXPECT_EQ(dlg->Summary(),
                                "空きが 1 件足りないため登録できません（必要 2 件・空き 1 件）");
                      EXPECT_FALSE(dlg->StoreButton()->IsEnabled());
                      // Even the contact that would fit on 0300 is shown as refused, because the
                      // import stores the whole plan or nothing.
                      for (const std::vector<std::string>& row : ShownRows(dlg->List())) {
                          EXPECT_EQ(row[4], "") << row[1] << " claims a number";
                          // The sign × takes two bytes in UTF-8, so the first two bytes of the
                          // cell are exactly that sign.
                          EXPECT_EQ(row[3].substr(0, 2), "×") << row[1];
                      }
                      Screenshot(dlg, "contact_import_too_few_free");
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(SpeedDialName(CommittedBank, 300), "");
}

TEST_F(ContactImportFlowTest, CancelAtEachStepStoresNothing) {
    const std::string book = Write("book.vcf", kTwoCards);
    // A copy of the whole bank, compared byte by byte at the end, so a change in any entry is
    // noticed and not just in those the import would have used.
    const PhoneBookBank before = CommittedBank;
    CFileKindDlg kind(nullptr, m_context, CFileKindDlg::Mode::Load);
    // Cancelled in the chooser: an import dialog opening after it would be unexpected and fail the
    // test.
    wxTEST_DIALOG(kind.OnImport(), Choose(""));
    wxTEST_DIALOG(kind.OnImport(), Choose(book),
                  ExpectDialog<CContactImportDlg>("import dialog", [](CContactImportDlg* dlg) {
                      // Shows that the plan could have been stored, so it is the cancel that keeps
                      // the book unchanged.
                      EXPECT_TRUE(dlg->StoreButton()->IsEnabled());
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(std::memcmp(&before, &CommittedBank, sizeof before), 0);
    // The button must be usable again after a cancelled import.
    EXPECT_TRUE(kind.Button(IDC_FILE_KIND_IMPORT)->IsEnabled());
}

TEST(ImportRangeText, WhatIsWrongIsSaidWithTheFormExpected) {
    struct Case {
        const char* typed;
        // Empty where the text is refused; in these cases a range and a problem text exclude each
        // other.
        std::optional<std::pair<int, int>> range;
        const char* problem;
    };
    // A single number is a range of one, and full-width digits with ～ read like half-width ones.
    // Two dots or a third number break the form. "01000-0200" has the right form but five digits
    // in its first number, so it gets the message about the number and not the one about the
    // order.
    const Case cases[] = {
        {"0100-0499", std::pair{100, 499}, ""},
        {"0600 - 0699", std::pair{600, 699}, ""},
        {"０６００～０６９９", std::pair{600, 699}, ""},
        {"0700", std::pair{700, 700}, ""},
        {"", std::nullopt, "範囲を入力して下さい。（例 0100-0499）"},
        {"0100..0499", std::nullopt,
         "範囲は 4 桁の短縮番号 2 つを「-」でつないで入力して下さい。（例 0100-0499）"},
        {"0100-0200-0300", std::nullopt,
         "範囲は 4 桁の短縮番号 2 つを「-」でつないで入力して下さい。（例 0100-0499）"},
        {"01000-0200", std::nullopt, "短縮番号は 0000 から 9999 までの 4 桁です。（例 0100-0499）"},
        {"0699-0600", std::nullopt,
         "始めの番号が終わりの番号より大きくなっています。（例 0600-0699）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const ImportRangeInput input = ReadImportRange(c.typed);
        EXPECT_EQ(input.Problem, c.problem);
        // Stops the test on a mismatch, because the range is dereferenced below.
        ASSERT_EQ(input.Range.has_value(), c.range.has_value());
        if (c.range) {
            EXPECT_EQ(input.Range->First, c.range->first);
            EXPECT_EQ(input.Range->Last, c.range->second);
        }
    }
}

// What the import mends or refuses is said in the row in Japanese, and a row shows one line.
TEST(ImportReportRows, MendedAndRefusedRecordsAreSaidInTheirRows) {
    // No fixture here, so the test sets up the book itself. Planning reads the committed bank,
    // hence no reset of the working ones.
    InitialiseDataImage();
    SetStartUpPhoneBook();
    struct Case {
        const char* what;
        Contact contact;
        std::string name;    // 名前 as shown
        std::string result;  // 結果
        std::string reason;  // 理由
    };
    // Builds a contact with one work number; the reading stays empty unless a case is about it.
    const auto person = [](std::string name, std::string phone, std::string reading = "") {
        Contact c;
        c.DisplayName = std::move(name);
        c.Phones.push_back({std::move(phone), PhoneKind::Work});
        c.Reading = std::move(reading);
        return c;
    };
    // Its number is usable, so the refusal can come from the problem text alone. That text is
    // quoted in the row unchanged, in brackets after the Japanese sentence.
    Contact unclosed = person("Open", "0300000009");
    unclosed.Problem = "the card that begins on line 5 has no END:VCARD";
    // The name column shows what the file holds, with a line feed made visible as ^J so the row
    // keeps to one line; what is stored in its place is told in the reason. A mended record still
    // counts as 登録, while a number with a wait sign is refused and not shortened.
    const Case cases[] = {
        {"a line feed", person("x\n0005", "0300000001"), "x^J0005", "登録",
         "名前の制御文字を空白にしました"},
        {"signs", person("Acme, \"Inc\"", "0300000002"), "Acme, \"Inc\"", "登録",
         "名前の , \" を空白にしました"},
        {"nearest form", person("Außenstelle😀", "0300000003"), "Außenstelle😀", "登録",
         "名前の登録できない文字を置き換えました（ß→ss, 😀→?）"},
        {"reading in letters", person("A", "0300000004", "android"), "A", "登録",
         "ヨミガナ「android」はローマ字のため省きました"},
        {"wait", person("B", "03-1234w9"), "B", "× 登録不可",
         "「w」（ウェイト）は電話番号に使えない文字です"},
        {"unclosed card", unclosed, "Open", "× 登録不可",
         "ファイルのこの連絡先を読み取れません（the card that begins on line 5 has no "
         "END:VCARD）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContactImportOptions options;
        // 100 free numbers for one contact, so a lack of room cannot be what refuses a row.
        options.Into = {600, 699};
        const std::vector<ImportReportRow> rows =
            ImportReportRows(PlanContactImport(CommittedBank, {c.contact}, options));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Name, c.name);
        EXPECT_EQ(rows[0].ResultText, c.result);
        EXPECT_EQ(rows[0].Reason, c.reason);
    }
}

TEST(ImportRangeText, TheFirstBlockWithRoomIsOffered) {
    // Blocks 0 and 1 full, block 2 with 3 free, block 3 with 40.
    const auto freeIn = [](SpeedDialRange r) {
        // Blocks hold 500 numbers, so the first number gives the block: 1000 / 500 = 2.
        switch (r.First / 500) {
            case 2:
                return 3;
            case 3:
                return 40;
            default:
                return 0;
        }
    };
    // Blocks 0 and 1 have no room and block 2 has 3, enough for 2.
    EXPECT_EQ(ImportRangeText(FirstImportBlockWithRoom(freeIn, 2)), "1000-1499");
    // For 10 the 3 of block 2 are too few, so the search goes on to block 3 with 40.
    EXPECT_EQ(ImportRangeText(FirstImportBlockWithRoom(freeIn, 10)), "1500-1999");
    // No block has room enough: the one with the most.
    EXPECT_EQ(ImportRangeText(FirstImportBlockWithRoom(freeIn, 100)), "1500-1999");
}

}  // namespace
