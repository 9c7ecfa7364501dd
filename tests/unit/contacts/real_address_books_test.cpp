// Address books in the shapes phones and mail programs write (tests/fixtures/address_books):
// every record is imported, under the name and with the number a person expects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/contact_import.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"

namespace {

// Each row names a fixture file and what planning it must give: the charset found, then a name and
// a first phone number for each record in file order. The test plans each book into 100 to 199
// with PlanContactImportFile and never applies the plan. The lists names and phones are walked
// with one index, so a new row needs them equally long.
struct BookCase {
    const char* file;
    TextCharset charset;
    std::vector<std::string> names;   // UTF-8, as the report gives them
    std::vector<std::string> phones;  // the first entry's number of each record
};

TEST(RealAddressBooks, EveryRecordIsImportedWithItsNameAndNumber) {
    const BookCase cases[] = {
        {"phone_sjis_qp.vcf",
         TextCharset::Utf8,
         {"山田 太郎", "佐藤 花子 (株式会社東京商事 営業部第二課)", "鈴木 一郎", "髙橋 ﾐｷ"},
         {"090-1111-2222", "09033334444", "0120-000-111", "07077778888"}},
        {"phone_kana.csv", TextCharset::Cp932, {"ﾐｷ ﾕｷ", "ﾕｷ"}, {"03-1111-2222", "090-1234-5678"}},
        {"ios.vcf",
         TextCharset::Utf8,
         {"山田 太郎", "Gregg Dartmouth", "ACME, Inc."},
         {"090-1111-2222", "090-3333-4444", "0120-123-456"}},
        {"outlook.csv",
         TextCharset::Cp932,
         {"山田 太郎", "Sato Hanako", "ACME, Inc."},
         {"03-1234-5678", "032222-3333", "0120-000-111"}},
        {"gmail.csv",
         TextCharset::Utf8,
         {"山田 太郎", "Hanako Sato", "鈴木"},
         {"03-1234-5678", "080-5555-6666", "03-9999-0000"}},
        {"evolution.vcf",
         TextCharset::Utf8,
         {"山田 太郎", "Hanako Sato"},
         {"03-1234-5678", "0322223333"}},
        {"thunderbird.csv",
         TextCharset::Utf8,
         {"山田 太郎", "Hanako Sato"},
         {"03-1234-5678", "080-5555-6666"}},
        {"thunderbird.vcf",
         TextCharset::Utf8,
         {"山田 太郎", "Hanako Sato"},
         {"090-1111-2222", "03-2222-3333"}},
        {"kde.vcf",
         TextCharset::Utf8,
         {"山田 太郎", "Hanako Sato"},
         {"090-1111-2222", "03-2222-3333"}},
        {"utf16.vcf",
         TextCharset::Utf16Le,
         {"Außenstelle Nord", "山田 太郎", "Café Zoë 😀"},
         {"03-4444-5555", "090-1111-2222", "03-2222-3333"}},
    };
    for (const BookCase& c : cases) {
        SCOPED_TRACE(c.file);
        // The bank and the usage lists are global. Starting each book without held entries means
        // no record can be skipped as a duplicate of one.
        SetStartUpPhoneBook();
        EmptyUsageGroupList();
        ContactImportOptions options;
        // A hundred free numbers are far more than these books need, so a result other than
        // Imported cannot come from lack of room.
        options.Into = {100, 199};
        const ContactImport import = PlanContactImportFile(
            std::string(VORNEX_FIXTURES_DIR) + "/address_books/" + c.file, std::nullopt, options);
        // Comparing with an empty string makes a failure print the import's own message. It also
        // ends the whole test, so later books are not tried.
        ASSERT_EQ(import.Error, "");
        // The call names no charset, so this is the one the read settled on.
        EXPECT_EQ(import.Read.Charset, c.charset);
        // Must hold before the loop, which indexes the plan's records by the position of the
        // expected name.
        ASSERT_EQ(import.Plan.Records.size(), c.names.size());
        EXPECT_EQ(import.Plan.RefusedRecords(), 0);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const RecordPlacement& record = import.Plan.Records[i];
            EXPECT_EQ(record.Name, c.names[i]);
            EXPECT_EQ(record.Result(), RecordResult::Imported) << record.Report();
            // Guards Entries[0] below, which does not exist for a record that was refused.
            ASSERT_FALSE(record.Entries.empty());
            EXPECT_EQ(record.Entries[0].Phone, c.phones[i]);
        }
    }
}

}  // namespace
