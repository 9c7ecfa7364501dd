// Reading an import's file before its range is asked: what the file is found to be, and the
// plan made afterwards from the contacts read.
#include "contacts/contact_import.h"

#include <gtest/gtest.h>

#include <fstream>

#include "phonebook/phone_book_bank.h"
#include "phonebook/record_file.h"
#include "platform/text_encoding.h"
#include "support/temp_dir.h"

namespace {

// These tests write small address books to a temporary directory and check the two stages of an
// import. ReadContactImportFile judges the bytes and fills Problem, Error and Read while Plan
// stays empty; PlanReadContactImport then fills Plan from that same object, so it has to come
// second. Planning looks at the global phone book bank, which both tests set to its start-up state
// first.
TEST(ContactImport, TheFileIsJudgedBeforeARangeIsAsked) {
    SetStartUpPhoneBook();
    TempDir dir;
    // The tool's own speed-dial CSV as a load of it would find it: header record, column line.
    const std::string ownSpeedDial = FormatRecordFileText(kRecordFileSpeedDial, LocalTime{});
    const std::string ownExtension = FormatRecordFileText(kRecordFileExtension, LocalTime{});
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        ImportProblem problem;
        std::size_t contacts;
    };
    // The last row has the speed-dial columns but no header record, so recognising the tool's own
    // file cannot rest on that record alone.
    const Case cases[] = {
        {"a good card", "a.vcf", "BEGIN:VCARD\r\nFN:A\r\nTEL:03-1111-2222\r\nEND:VCARD\r\n",
         ImportProblem::None, 1},
        {"an empty vCard file", "empty.vcf", "", ImportProblem::NoContact, 0},
        {"an empty CSV file", "empty.csv", "", ImportProblem::NoContact, 0},
        {"a CSV with its column line only", "head.csv", "Name,Phone\r\n", ImportProblem::NoContact,
         0},
        {"a CSV of other columns", "other.csv", "Date,Amount\r\n2026-01-01,3\r\n",
         ImportProblem::NoColumns, 1},
        {"the tool's own speed-dial file", "sd.csv", ownSpeedDial, ImportProblem::PhoneBookFile, 0},
        {"the tool's own extension file", "ex.csv", ownExtension, ImportProblem::PhoneBookFile, 0},
        {"a speed-dial file without its header record", "bare.csv",
         *Utf8ToCp932("短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G\r\n"),
         ImportProblem::PhoneBookFile, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir / c.file;
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // the read. Binary mode keeps each \r\n as written.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const ContactImport import = ReadContactImportFile(path, std::nullopt);
        EXPECT_EQ(import.Problem, c.problem) << import.Error;
        // Checks both directions: a problem must bring a message, and a good file must bring none.
        EXPECT_EQ(import.Error.empty(), c.problem == ImportProblem::None) << import.Error;
        if (c.problem == ImportProblem::None) {
            EXPECT_EQ(import.Read.Book.Contacts.size(), c.contacts);
        }
        EXPECT_TRUE(import.Plan.Records.empty()) << "read only, nothing planned";
    }
    // A path with no file is told apart from an empty file, which gives NoContact.
    EXPECT_EQ(ReadContactImportFile(dir / "missing.vcf", std::nullopt).Problem,
              ImportProblem::Unreadable);
}

TEST(ContactImport, APlanGivesEachEntryItsNumberAndTheRefusalAsValues) {
    SetStartUpPhoneBook();
    TempDir dir;
    const std::filesystem::path path = dir / "two.vcf";
    std::ofstream(path, std::ios::binary)
        << "BEGIN:VCARD\r\nFN:A\r\nTEL:+81 3-1111-2222\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nFN:B\r\nTEL:03-1111 内線 2\r\nEND:VCARD\r\n";
    ContactImport import = ReadContactImportFile(path, std::nullopt);
    ASSERT_EQ(import.Problem, ImportProblem::None);
    ContactImportOptions options;
    // Both ends are included, so this range is one number. It is enough: A takes 100, and B, being
    // refused, needs none.
    options.Into = {100, 100};
    PlanReadContactImport(import, options);
    EXPECT_EQ(import.Problem, ImportProblem::None) << import.Error;
    ASSERT_EQ(import.Plan.Records.size(), 2u);
    ASSERT_EQ(import.Plan.Records[0].Entries.size(), 1u);
    // The country code +81 has become the leading 0 of a domestic number.
    EXPECT_EQ(import.Plan.Records[0].Entries[0].Phone, "03-1111-2222");
    EXPECT_EQ(import.Plan.Records[0].Entries[0].Number, 100);
    EXPECT_EQ(import.Plan.Records[1].Why.Kind, RefusalKind::CannotDial);
    // The blank before 内 is passed over; the first character that cannot be dialled is the one
    // reported.
    EXPECT_EQ(import.Plan.Records[1].Why.Character, "内");
    EXPECT_EQ(import.Plan.Records[1].Why.Number, "03-1111 内線 2");

    // Planned again into a range without room: the same read, now short of numbers.
    options.Into = {0, 0};
    // Writing straight into the bank makes number 0 count as taken, so 0 to 2 has two free numbers
    // and 0 to 0 has none.
    CommittedBank.SpeedDial[0].PhoneNumber[0] = '\x01';
    EXPECT_EQ(FreeImportNumbers(CommittedBank, {0, 2}), 2);
    PlanReadContactImport(import, options);
    EXPECT_EQ(import.Problem, ImportProblem::TooFewNumbers);
    // A still needs one number and none is free: 1 - 0 = 1.
    EXPECT_EQ(import.Plan.Shortfall(), 1);
    // The bank outlives the test, so the byte written above is cleared for whichever test runs
    // next.
    SetStartUpPhoneBook();
}

}  // namespace
