// The import read and planned one record at a time gives what the whole read gives: the same
// report lines, summary, problem, puts and rejects file, on the real-book fixtures and on books
// that refuse, skip, run short of numbers or fill a usage list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contacts/contact_import.h"
#include "contacts/import_rejects.h"
#include "phonebook/fixed_field.h"
#include "phonebook/record_file.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "support/temp_dir.h"

namespace {

// Each case is one file with its options, and ExpectSameImport runs it through
// PlanContactImportFile and StreamContactImportFile from the same starting book. The whole read
// holds contacts and records, from which the report, summary and rejects are made afterwards; the
// streamed one hands out report lines as it goes and keeps a tally, the refused records and the
// puts. Neither plan is applied, so one reset of the global phone book serves both runs. The field
// refused is a fixed count, so the two ways cannot pass by agreeing on a wrong one.
struct StreamCase {
    std::string name;
    std::filesystem::path file;
    ContactImportOptions options;
    std::size_t refused = 0;  // records the book refuses
};

// The speed-dial table the cases start from: empty but for 29 members of usage 110's list and
// one entry an import with Update takes the name of.
void StartingBook() {
    SetStartUpPhoneBook();
    EmptyUsageGroupList();
    auto store = [](int number, const char* phone, const char* usage) {
        ExchangeRecord record = ExchangeRecord::Empty();
        SetFieldText(record.PhoneNumber, phone);
        SetFieldText(record.Name, "M");
        SetFieldText(record.Usage, usage);
        SetFieldText(record.SpeedDialGroup, "01");
        ASSERT_TRUE(PutSpeedDial(number, record));
    };
    // Phones 500 to 528 all differ, and they leave one place in the list of 30.
    for (int i = 0; i < 29; ++i) store(1000 + i, std::to_string(500 + i).c_str(), "110");
    store(2000, "0399998888", "1");
}

void ExpectSameImport(const StreamCase& c) {
    SCOPED_TRACE(c.name);
    StartingBook();
    const ContactImport whole = PlanContactImportFile(c.file, std::nullopt, c.options);
    std::vector<std::string> lines;
    // The callback gathers the lines in the order they are given, to be compared with the whole
    // report in one go.
    const StreamedContactImport streamed =
        StreamContactImportFile(c.file, std::nullopt, c.options,
                                [&lines](const std::string& line) { lines.push_back(line); });
    const ContactImport& import = streamed.Import;
    EXPECT_EQ(import.Problem, whole.Problem);
    EXPECT_EQ(import.Error, whole.Error);
    EXPECT_EQ(import.Read.Charset, whole.Read.Charset);
    EXPECT_EQ(import.Read.Note, whole.Read.Note);
    EXPECT_EQ(streamed.Contacts, whole.Read.Book.Contacts.size());
    EXPECT_EQ(lines, ContactImportReport(whole));
    // With other problems only the report, the messages and the number of contacts are compared.
    // Too few numbers still leaves a full plan, so that case goes on.
    if (whole.Problem != ImportProblem::None && whole.Problem != ImportProblem::TooFewNumbers) {
        return;
    }
    EXPECT_EQ(ContactImportSummary(streamed.Tally), ContactImportSummary(whole.Plan));
    EXPECT_EQ(streamed.Refused.size(), c.refused);
    EXPECT_EQ(import.Plan.FreeNumbers, whole.Plan.FreeNumbers);
    EXPECT_EQ(import.Plan.NeededNumbers, whole.Plan.NeededNumbers);
    // Has to stop here when the sizes differ, since the loop indexes both lists by the same
    // position.
    ASSERT_EQ(import.Plan.Puts.size(), whole.Plan.Puts.size());
    for (std::size_t i = 0; i < whole.Plan.Puts.size(); ++i) {
        EXPECT_EQ(import.Plan.Puts[i].Number, whole.Plan.Puts[i].Number);
        EXPECT_EQ(import.Plan.Puts[i].Update, whole.Plan.Puts[i].Update);
        EXPECT_TRUE(import.Plan.Puts[i].Record == whole.Plan.Puts[i].Record) << i;
    }
    EXPECT_EQ(StreamedImportRejectsCsv(streamed), ImportRejectsCsv(whole.Read.Book, whole.Plan));
}

TEST(StreamedImport, GivesTheReportPlanAndRejectsOfTheWholeRead) {
    TempDir dir;
    // The stream is closed before the path is returned, so a case never reads a file that is half
    // written.
    auto write = [&dir](const char* name, const std::string& bytes) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    ContactImportOptions range;
    range.Into = {100, 199};
    ContactImportOptions oneNumber = range;
    oneNumber.Into = {100, 100};
    ContactImportOptions fullList = range;
    fullList.Entry.Usage = "110";
    fullList.Entry.Phones = PhoneChoice::All;
    ContactImportOptions update = range;
    update.Update = true;

    std::vector<StreamCase> cases;
    // A file added to the fixture directory joins this test by itself, and it must hold no record
    // that gets refused.
    for (const auto& fixture :
         std::filesystem::directory_iterator(std::string(VORNEX_FIXTURES_DIR) + "/address_books")) {
        cases.push_back({fixture.path().filename().string(), fixture.path(), range, 0});
    }
    // A and F are imported, and C and G repeat their numbers. B has no number and =E cannot be
    // dialled, which makes the two refusals. The line break in C's name, the leading = and the
    // quoted comma try the quoting, and F's row is one field short.
    const std::string mixedCsv =
        "Name,Phone,Note\r\n"
        "A,03-1111-2222,x\r\n"
        "B,,no number\r\n"
        "\"C\r\nD\",03-1111-2222,duplicate\r\n"
        "=E,03 内線 5,\"a, b\"\r\n"
        "F,03-9999-8888\r\n"
        "G,03-9999-8888,\"\"\r\n";
    cases.push_back(
        {"a CSV that imports, skips and refuses", write("mixed.csv", mixedCsv), range, 2});
    // H has the number held at 2000, so with Update set it renames that entry and takes no new
    // number.
    cases.push_back(
        {"a CSV updating an entry", write("update.csv", mixedCsv + "H,0399998888\r\n"), update, 2});
    // A uses up the only number and F goes without. That is a shortage and not a refusal, so the
    // count stays at 2.
    cases.push_back({"a CSV short of numbers", write("short.csv", mixedCsv), oneNumber, 2});
    // The card Open has no END line before the next BEGIN. It is refused for that, and Z after it
    // still counts as a card of its own.
    const std::string cards =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nTEL;TYPE=CELL:090-1111-2222\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Two\r\nTEL:01\r\nTEL:02\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No number\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Open\r\nTEL:03\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Z\r\nTEL:03-5555-6666\r\nEND:VCARD\r\n";
    // A takes the last place in the list of usage 110. Two and Z are then refused because it is
    // full, along with the card without a number and the open one: 4.
    cases.push_back({"cards that fill a usage list", write("full.vcf", cards), fullList, 4});
    // Under the default usage no list fills up, so Two and Z merely find no free number and only
    // the other two cards are refused.
    cases.push_back({"cards into one number", write("one.vcf", cards), oneNumber, 2});
    cases.push_back({"an empty vCard file", write("empty.vcf", ""), range, 0});
    cases.push_back(
        {"a CSV with its column line only", write("head.csv", "Name,Phone\r\n"), range, 0});
    cases.push_back({"a CSV of other columns",
                     write("other.csv", "Date,Amount\r\n2026-01-01,3\r\n"), range, 0});
    cases.push_back({"the tool's own speed-dial file",
                     write("sd.csv", FormatRecordFileText(kRecordFileSpeedDial, LocalTime{})),
                     range, 0});
    cases.push_back({"a file that is not there", dir / "missing.csv", range, 0});
    for (const StreamCase& c : cases) ExpectSameImport(c);
    // Clears the 29 members and the entry at 2000, which would otherwise stay in the global tables
    // for later tests.
    SetStartUpPhoneBook();
    EmptyUsageGroupList();
}

}  // namespace
