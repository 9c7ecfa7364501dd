/*
 * Follows a submitted form from its body to the committed phone book. Decoded speed-dial entries
 * are staged in StagingBank and, if they pass the usage check, taken into WorkingBank; the next
 * script request then settles them into CommittedBank, or reloads the editing banks if nothing was
 * submitted. Tests therefore call Submit first and NextScript second, and run ResetWorkingBanks
 * after PutSpeedDial so that the editing banks know the prepared entries. Banks, usage lists,
 * retry marks and error flags are globals, put back by the fixture's SetUp. The last tests check
 * the decoding of values and pairs directly.
 */
#include "web/form_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editor_fixture.h"
#include "phonebook/extension_directory.h"
#include "support/recording_ui_port.h"
#include "web/edit_result.h"
#include "web/editor_hooks_factory.h"
#include "web/form_values.h"
#include "web/script_generator.h"

namespace {

// The message texts are written as readable characters, while names and readings in the banks are
// Shift_JIS bytes and therefore appear as hex escapes in the tests.
const std::string kUsageMessage0012 = "短縮番号 0012 の用途が「0」または範囲外に設定されています。";
const std::string kDuplicateMessage =
    "短縮番号0007番と0100番が重複して登録されています。\n"
    "このままファイルの保存やダウンロードも可能ですが確認してください。";

// The browser's submission through the real hooks: the server sets `modified` for a speed-dial
// form, and the next script request settles the banks.
class FormDecoderTest : public EditorTest {
  protected:
    void Submit(const std::string& body) {
        m_hooks.DecodeForm(body);
        // Stands in for the server, which marks the form as submitted. Without it the next script
        // would count as a plain page load and discard what was just decoded.
        m_modified = 1;
    }
    std::string NextScript(const std::string& query) {
        std::string script;
        // m_modified goes in by reference: it selects between settling and reloading, and the hook
        // sets it back to 0, so a second call would reload.
        m_hooks.ProduceScript("\\hoshu\\16tansyuku_01m.js", query, m_modified, script);
        return script;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        // Caption, owner and style are checked here for each message, so a test that reads the
        // texts covers them as well.
        for (const auto& shown : m_ui.Messages()) {
            EXPECT_EQ(shown.caption, "エラー");
            EXPECT_EQ(shown.owner, kOwner);
            EXPECT_EQ(shown.style, MessageStyle::Error);
            texts.push_back(shown.text);
        }
        return texts;
    }
    static SpeedDialEntry& Working(int number) {
        return WorkingBank.SpeedDial[static_cast<std::size_t>(number)];
    }
    static SpeedDialEntry& Staged(int number) {
        return StagingBank.SpeedDial[static_cast<std::size_t>(number)];
    }

    static constexpr WindowHandle kOwner = 77;
    CRecordingUiPort m_ui;
    // The hooks are built from m_ui, and members are initialised in the order of their
    // declaration, so m_ui has to stay above this line.
    EditorHooks m_hooks = MakeEditorHooks(m_ui, kOwner);
    int m_modified = 0;
};

TEST_F(FormDecoderTest, CheckedEntriesReachTheCommittedBankWithTheNextScript) {
    Submit(SpeedDialBody(
        0, {{5, {"0312345678", "\x83\x65\x83\x58\x83\x67", "\xC3\xBD\xC4", "1", "03", "2"}}}));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(FieldText(Working(5).Name), "\x83\x65\x83\x58\x83\x67");
    // Until the next script request the change exists in the editing banks only.
    EXPECT_EQ(FieldText(CommittedBank.SpeedDial[5].Name), "");
    std::string script = NextScript("1");
    EXPECT_EQ(m_modified, 0);
    EXPECT_EQ(FieldText(CommittedBank.SpeedDial[5].Name), "\x83\x65\x83\x58\x83\x67");
    // The form sends the digit "2" as text; the bank entry holds the number 2.
    EXPECT_EQ(CommittedBank.SpeedDial[5].TrunkGroup, 2);
    EXPECT_NE(
        script.find(
            "\"0312345678\",\"\x83\x65\x83\x58\x83\x67\",\"\xC3\xBD\xC4\",\"1\",\"03\",\"2\""),
        std::string::npos);
}

TEST_F(FormDecoderTest, ScriptWithoutSubmissionReloadsTheEditingBanks) {
    ASSERT_TRUE(PutSpeedDial(3, MakeRecord("0311")));
    // Plays an edit that was left in WorkingBank without a submission. m_modified is still 0, so
    // the next script must throw it away and clear the error flag too.
    Working(4) = CommittedBank.SpeedDial[3];
    g_bUsageError = true;
    NextScript("1");
    EXPECT_EQ(Working(3).PhoneNumber, CommittedBank.SpeedDial[3].PhoneNumber);
    EXPECT_EQ(Staged(3).PhoneNumber, CommittedBank.SpeedDial[3].PhoneNumber);
    EXPECT_EQ(Working(4).PhoneNumber[0], '\0');
    EXPECT_FALSE(g_bUsageError);
}

TEST_F(FormDecoderTest, UsageErrorShowsTheNumberAndTheNextScriptTheSubmittedValues) {
    // Entry 12 has a phone number but usage 0, which is an error for an entry in use. The other 49
    // entries also have usage 0 but are empty, and for them it is allowed.
    Submit(SpeedDialBody(0, {{12, {"0311112222", "", "", "0", "02", "1"}}}));
    EXPECT_EQ(Messages(), std::vector<std::string>{kUsageMessage0012});
    EXPECT_TRUE(g_bUsageError);
    EXPECT_EQ(Working(12).PhoneNumber[0], '\0');  // not copied into WorkingBank
    std::string script = NextScript("1");
    // Entry 0012 as submitted, from StagingBank.
    EXPECT_NE(script.find("\"0311112222\",\"\",\"\",\"0\",\"02\",\"1\""), std::string::npos);
}

TEST_F(FormDecoderTest, DuplicatePairIsShownLowerNumberFirst) {
    ASSERT_TRUE(PutSpeedDial(100, MakeRecord("0312345678", "", "", "1")));
    // Brings entry 100 into the editing banks, against which the submitted entry 7 is compared.
    ResetWorkingBanks();
    Submit(SpeedDialBody(0, {{7, {"0312345678", "", "", "1", "01", "0"}}}));
    EXPECT_EQ(Messages(), std::vector<std::string>{kDuplicateMessage});
    // The pair is ordered by number, 7 before 100, although 100 was there first.
    EXPECT_EQ(g_DuplicatePair, (DuplicatePair{7, 100}));
}

TEST_F(FormDecoderTest, UsageErrorAndDuplicateShowOnlyTheUsageMessage) {
    ASSERT_TRUE(PutSpeedDial(100, MakeRecord("0312345678", "", "", "1")));
    ResetWorkingBanks();
    // Entry 7 repeats the number of entry 100 and entry 12 has the invalid usage 7, so both checks
    // have something to report, yet the user is to see a single message.
    Submit(SpeedDialBody(0, {{7, {"0312345678", "", "", "1", "01", "0"}},
                             {12, {"0311112222", "", "", "7", "", "0"}}}));
    EXPECT_EQ(Messages(), std::vector<std::string>{kUsageMessage0012});
}

TEST_F(FormDecoderTest, RefusedGroupUsageIsRetriedAtTheBlockEnd) {
    // List 105 is full: entry 30 of this block and 29 entries elsewhere.
    ASSERT_TRUE(PutSpeedDial(30, MakeRecord("0330", "", "", "105")));
    // A usage group list takes 30 members: these 29 and entry 30 fill list 105. The numbers from
    // 1000 on lie outside the submitted block, so the form cannot change them.
    for (int n = 0; n < 29; ++n)
        ASSERT_TRUE(PutSpeedDial(1000 + n, MakeRecord("04" + std::to_string(n), "", "", "105")));
    ASSERT_TRUE(PutSpeedDial(20, MakeRecord("0320", "", "", "1")));
    ResetWorkingBanks();

    // Entry 20 asks for 105 while the list is full and entry 30 keeps it: refused, marked.
    std::map<int, FormEntry> page = {{20, {"0320", "", "", "105", "01", "0"}},
                                     {30, FormEntryOf(WorkingBank, 30)}};
    Submit(SpeedDialBody(0, page));
    // A refused group does not make the entry invalid: it keeps its former usage 1, and the wish
    // for 105 is remembered in the retry mark.
    EXPECT_EQ(FieldText(Working(20).Usage), "1");
    EXPECT_EQ(FieldText(g_UsageRetryMarks[20].Mark), "NG");
    EXPECT_EQ(FieldText(g_UsageRetryMarks[20].RefusedUsage), "105");
    EXPECT_FALSE(IsUsageGroupMember(105, 20));

    // Entry 30 leaves list 105 later in the same submission: the re-check gives entry 20 its 105.
    page[30].usage = "1";
    // Entries are decoded in ascending order, so entry 20 is refused once more while entry 30
    // still holds its place. Entry 30 then changes to usage 1, and the re-check after the last
    // entry of the block finds room for entry 20.
    Submit(SpeedDialBody(0, page));
    EXPECT_EQ(FieldText(Working(20).Usage), "105");
    // A cleared mark is two blanks, not an empty text.
    EXPECT_EQ(FieldText(g_UsageRetryMarks[20].Mark), "  ");
    EXPECT_TRUE(IsUsageGroupMember(105, 20));
    EXPECT_FALSE(IsUsageGroupMember(105, 30));
    // Index 4 is list 105, as the lists start at 101. One member left and one joined, so the count
    // is 30 again.
    EXPECT_EQ(UsageGroupList[4].Count, 30);
}

TEST_F(FormDecoderTest, ARefusedUsageNeverErasesAnEntryNorOverfillsItsList) {
    // List 105 is full: entry 7 of the first block and 101 to 129.
    ASSERT_TRUE(PutSpeedDial(7, MakeRecord("0307", "\x83\x65", "", "105")));
    for (int n = 101; n <= 129; ++n) {
        ASSERT_TRUE(PutSpeedDial(n, MakeRecord("04" + std::to_string(n), "", "", "105")));
    }
    ResetWorkingBanks();
    // Counts the entries whose own usage text says 105, apart from the count kept in
    // UsageGroupList. The two can drift apart, and the test wants both to stay within 30.
    auto holders = [](const PhoneBookBank& bank) {
        return std::count_if(bank.SpeedDial.begin(), bank.SpeedDial.end(),
                             [](const SpeedDialEntry& e) { return FieldText(e.Usage) == "105"; });
    };
    std::map<int, FormEntry> page = {{7, FormEntryOf(WorkingBank, 7)},
                                     {12, {"0312", "", "", "105", "01", "0"}}};
    // Entry 7's usage blanked (a usage error: it stays as it was in WorkingBank, and in its
    // list), and new entry 12 asks for 105 in the same form.
    page[7].usage = "";
    Submit(SpeedDialBody(0, page));
    // Entry 7 must keep its place in the list while its error is pending. If it were freed, entry
    // 12 would move in, and restoring entry 7 would make 31 members or leave it without a usage.
    EXPECT_TRUE(g_bUsageError);
    EXPECT_TRUE(IsUsageGroupMember(105, 7));
    EXPECT_FALSE(IsUsageGroupMember(105, 12));
    NextScript("1");
    EXPECT_LE(holders(CommittedBank), 30);
    // The user restores 105 on entry 7; entry 12 still asks for it.
    page[7].usage = "105";
    // With 105 back on entry 7 the form has no usage error. The list is still full with entries 7
    // and 101 to 129, so entry 12 is the one that does not get in.
    Submit(SpeedDialBody(0, page));
    NextScript("1");
    // Both banks are checked, because an entry erased in WorkingBank would reach CommittedBank
    // with the script request above.
    for (const PhoneBookBank* bank : {&WorkingBank, &CommittedBank}) {
        EXPECT_EQ(holders(*bank), 30);
        const SpeedDialEntry& entry = bank->SpeedDial[7];
        EXPECT_EQ(FieldText(entry.Usage), "105");
        EXPECT_EQ(FieldText(entry.Name), "\x83\x65");
        EXPECT_NE(entry.PhoneNumber[0], '\0');
    }
    EXPECT_EQ(UsageGroupList[4].Count, 30);
    EXPECT_TRUE(IsUsageGroupMember(105, 7));
}

TEST_F(FormDecoderTest, TheBlockReCheckKeepsAnEntryWhoseStagedUsageWasNotTaken) {
    ASSERT_TRUE(PutSpeedDial(7, MakeRecord("0307", "\x83\x65", "", "105")));
    ResetWorkingBanks();
    std::map<int, FormEntry> page = {{7, FormEntryOf(WorkingBank, 7)}};
    page[7].usage = "";
    Submit(SpeedDialBody(0, page));  // usage error: staged only
    ASSERT_TRUE(g_bUsageError);
    // A later form of the same block without entry 7 runs the block re-check.
    ClearUsageError();
    // Entry 0049 is the last of the first block, so this short body is enough to set off the
    // re-check. StagingBank still holds the blank usage of entry 7, which must not be carried into
    // WorkingBank.
    DecodeForm("m070_0049n1=&m070_0049n2=&m070_0049n3=&m070_0049n4=0&m070_0049n5=&m070_0049n6=0");
    ASSERT_FALSE(g_bUsageError);
    EXPECT_EQ(FieldText(Working(7).Usage), "105");
    EXPECT_EQ(FieldText(Working(7).Name), "\x83\x65");
    EXPECT_TRUE(IsUsageGroupMember(105, 7));
}

TEST_F(FormDecoderTest, UsageChosenAfterARefusalReplacesTheRefusedOne) {
    ASSERT_TRUE(PutSpeedDial(30, MakeRecord("0330", "", "", "105")));
    for (int n = 0; n < 29; ++n) {
        ASSERT_TRUE(PutSpeedDial(1000 + n, MakeRecord("04" + std::to_string(n), "", "", "105")));
    }
    ResetWorkingBanks();
    std::map<int, FormEntry> page = {{20, {"0320", "", "", "105", "01", "0"}},
                                     {30, FormEntryOf(WorkingBank, 30)}};
    Submit(SpeedDialBody(0, page));
    // The rest of the test means something only if the refusal has left a mark.
    ASSERT_EQ(FieldText(g_UsageRetryMarks[20].Mark), "NG");
    // The user then gives entry 20 usage 2, and entry 30 leaves list 105.
    page[20].usage = "2";
    page[30].usage = "1";
    // At the end of the block list 105 has room again. A mark that was still in force would now
    // give entry 20 the 105 it no longer wants, so the new choice has to clear it first.
    Submit(SpeedDialBody(0, page));
    EXPECT_EQ(FieldText(Working(20).Usage), "2");
    EXPECT_FALSE(IsUsageGroupMember(105, 20));
    EXPECT_EQ(FieldText(g_UsageRetryMarks[20].Mark), "  ");
}

TEST_F(FormDecoderTest, ErasingAnEntryClearsItsPendingUsageError) {
    ASSERT_TRUE(PutSpeedDial(12, MakeRecord("0312", "\x83\x65", "", "1")));
    ResetWorkingBanks();
    // The same entry twice in one body: first with a usage error, then erased.
    std::string body = SpeedDialBody(0, {{12, {"0311112222", "", "", "0", "", "0"}}});
    // All fields empty with usage 0 erases an entry. The usage error from the first half of the
    // body concerned the same entry and has to go with it, or the message would name an entry that
    // no longer exists.
    body += "&m070_0012n1=&m070_0012n2=&m070_0012n3=&m070_0012n4=0&m070_0012n5=&m070_0012n6=0";
    ClearUsageError();
    DecodeForm(body);
    EXPECT_FALSE(g_bUsageError);
    EXPECT_EQ(Staged(12).PhoneNumber[0], '\0');
    EXPECT_EQ(Staged(12).Name[0], '\0');
    EXPECT_EQ(Working(12).PhoneNumber[0], '\0');
}

TEST_F(FormDecoderTest, NameCutNeverSplitsADoubleByteCharacter) {
    // 19 bytes, then a double-byte character whose first byte is byte 20.
    const std::string name = std::string(19, 'A') + "\x83\x41";
    // The name has 21 bytes and the field takes 20. A plain cut would leave the lead byte 0x83
    // alone at the end, so the whole character goes and 19 bytes remain.
    Submit(SpeedDialBody(0, {{3, {"03", name, "", "1", "01", "0"}}}));
    EXPECT_EQ(FieldText(Working(3).Name), std::string(19, 'A'));
    // Ten double-byte characters are 20 bytes and stay whole.
    const std::string ten =
        "\x83\x41\x83\x42\x83\x43\x83\x44\x83\x45\x83\x46\x83\x47\x83\x48\x83\x49\x83\x4A";
    Submit(SpeedDialBody(0, {{3, {"03", ten, "", "1", "01", "0"}}}));
    EXPECT_EQ(FieldText(Working(3).Name), ten);
}

TEST_F(FormDecoderTest, GetAndPutOfTheBlockReCheckKeepTrunkGroups) {
    for (int n = 0; n < 7; ++n) {
        // Each entry gets a trunk group equal to its own number, from 0 to 6, so a value that is
        // lost or lands in the wrong entry is noticed. The phone numbers differ too, which keeps
        // the duplicate check quiet.
        ASSERT_TRUE(PutSpeedDial(n, MakeRecord("031" + std::to_string(n), "", "", "1", "02",
                                               static_cast<unsigned char>(n))));
    }
    ResetWorkingBanks();
    std::map<int, FormEntry> page;
    // The form repeats what the bank holds, so any difference afterwards comes from the way
    // through the decoder and the re-check.
    for (int n = 0; n < 7; ++n) page[n] = FormEntryOf(WorkingBank, n);
    Submit(SpeedDialBody(0, page));
    for (int n = 0; n < 7; ++n) EXPECT_EQ(Working(n).TrunkGroup, n) << n;
    NextScript("1");
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(CommittedBank.SpeedDial[static_cast<std::size_t>(n)].TrunkGroup, n);
}

TEST_F(FormDecoderTest, ExtensionNumberNeverComesFromTheForm) {
    // The form asks for number 9999 at position 101, but the record gets the position itself as
    // its number. Name and reading are taken from the form.
    Submit("m072_101n1=9999&m072_101n2=%93%E0%90%FC&m072_101n3=%C5%B2");
    ExchangeRecord record;
    ASSERT_TRUE(GetExtension(101, record));
    EXPECT_EQ(FieldText(record.PhoneNumber), "101");
    EXPECT_EQ(FieldText(record.Name), "\x93\xE0\x90\xFC");
    EXPECT_EQ(FieldText(record.Reading), "\xC5\xB2");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FormDecoderTest, NameFieldOfAPositionKeepsItsNumberAndReading) {
    ExchangeRecord record = ExchangeRecord::Empty();
    // The number differs from the position, so the test can tell a number that was kept from one
    // that was set to the position again.
    SetFieldText(record.PhoneNumber, "2101");
    SetFieldText(record.Reading, "\xC5\xB2");
    ASSERT_TRUE(PutExtension(101, record));
    // With these field names the name alone is taken; the values sent for number and reading are
    // ignored.
    Submit("t101n1=9&t101n2=%93%E0%90%FC&t101n3=x");
    ASSERT_TRUE(GetExtension(101, record));
    EXPECT_EQ(FieldText(record.PhoneNumber), "2101");
    EXPECT_EQ(FieldText(record.Name), "\x93\xE0\x90\xFC");
    EXPECT_EQ(FieldText(record.Reading), "\xC5\xB2");
}

TEST_F(FormDecoderTest, WithDuplicatesAllowedEntriesGoStraightToTheCommittedBank) {
    // A global switch, which the fixture's TearDown sets back to 1 for the tests that follow.
    DuplicateCheck = 0;
    ASSERT_TRUE(PutSpeedDial(100, MakeRecord("0312345678", "", "", "1")));
    Submit(SpeedDialBody(0, {{7, {"0312345678", "", "", "1", "04", "3"}}}));
    // No script request is needed in between: with the check off the entry is in CommittedBank
    // right after decoding, although its number repeats that of entry 100.
    EXPECT_EQ(FieldText(CommittedBank.SpeedDial[7].SpeedDialGroup), "04");
    EXPECT_EQ(CommittedBank.SpeedDial[7].TrunkGroup, 3);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FormDecoderTest, InterpreterFieldsGoNowhereWithoutError) {
    // The result counts the pairs of the body, five here, whether or not they have any effect.
    EXPECT_EQ(DecodeForm("h030_12s_03=5&h9321_001n1=1&h9321_001n2=2&i92_001_01n1=A&w001=3"), 5);
    EXPECT_EQ(g_Terminals[kEntryTerminal].State, 0);
    EXPECT_FALSE(EditResultText().has_value());
}

TEST(FormValues, DecodingVariants) {
    struct Case {
        // Both decoders turn "+" into a blank, accept hex digits in either case and stop at "=" or
        // a line end. They differ at a bare comma, angle bracket or TAB, where name decoding stops
        // and plain decoding goes on.
        std::string raw, plain, name;
    } cases[] = {
        {"a+b%41%4a", "a bAJ", "a bAJ"},
        {"x%2", "x%2", "x%2"},              // an incomplete escape is copied
        {"a,b<c>d\te", "a,b<c>d\te", "a"},  // name decoding stops at , < > TAB
        {"a%2Cb", "a,b", "a,b"},            // an encoded comma is data
        {"ab=cd", "ab", "ab"},
        {"ab\r\ncd", "ab", "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainDecode(c.raw), c.plain) << c.raw;
        EXPECT_EQ(NameDecode(c.raw), c.name) << c.raw;
    }
    // After 20 pieces name decoding stops before an escape, but not before plain characters.
    std::string escapes;
    for (int i = 0; i < 22; ++i) escapes += "%41";
    EXPECT_EQ(NameDecode(escapes), std::string(20, 'A'));
    EXPECT_EQ(PlainDecode(escapes), std::string(22, 'A'));
    // The first 60 characters are exactly 20 escapes. After them "bc" is still copied, while the
    // next escape ends the name.
    EXPECT_EQ(NameDecode(escapes.substr(0, 60) + "bc%41"), std::string(20, 'A') + "bc");
}

TEST(FormValues, PairsOfABody) {
    // The length is given because the text holds a NUL in the middle, at which a view made from
    // the bare literal would end.
    auto pairs = SplitFormPairs(std::string_view("&a=1&&b=&c=3=4&d&e=5\0f=6", 25));
    // Empty pieces between "&" signs are skipped, and splitting ends at "d", which has no "=", so
    // "e=5" is not returned. Only the first "=" of a piece separates, which leaves "3=4" as the
    // value of c.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].name, "a");
    EXPECT_EQ(pairs[1].value, "");
    EXPECT_EQ(pairs[2].value, "3=4");
}

}  // namespace
