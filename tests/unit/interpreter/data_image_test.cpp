/*
 * Leaves traces of an earlier run in the banks, the header annotation, the flags and the usage
 * groups, calls InitialiseDataImage once and checks that the start-up values have replaced them.
 * The call is made inside a temporary directory, because it also records the current directory in
 * g_szStartDir.
 */
#include "interpreter/data_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "phonebook/edit_check.h"
#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "phonebook/header_record.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "support/temp_dir.h"

namespace {

// Restores the current directory when the test ends.
class CurrentDirectoryGuard {
  public:
    CurrentDirectoryGuard() : m_saved(std::filesystem::current_path()) {}
    ~CurrentDirectoryGuard() {
        // The error_code overload keeps a failed change of directory from throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::current_path(m_saved, ec);
    }

  private:
    std::filesystem::path m_saved;
};

TEST(DataImage, StartUpStateReplacesWhateverWasThere) {
    // Leave traces of an earlier run everywhere the start-up touches.
    ExchangeRecord record = ExchangeRecord::Empty();
    SetFieldText(record.PhoneNumber, "0312");
    SetFieldText(record.Usage, "110");
    ASSERT_TRUE(PutSpeedDial(3, record));
    ASSERT_TRUE(PutSpeedDialInto(StagingBank, 4, record));
    SetFieldText(CommittedBank.Extension[0].ExtensionNumber, "9999");
    g_HeaderAnnotation.field1[0] = 'X';
    DuplicateCheck = 0;
    g_bUsageError = true;
    g_nDuplicateCount = 2;
    // Slot 3 was put with usage 110 above, so it counts as a member of group 110 before the
    // start-up.
    ASSERT_TRUE(IsUsageGroupMember(110, 3));

    TempDir dir;
    // Declared after dir and so destroyed before it: the process has left the temporary directory
    // by the time dir goes.
    CurrentDirectoryGuard guard;
    std::filesystem::current_path(dir.Path());
    InitialiseDataImage();

    EXPECT_EQ(std::filesystem::path(g_szStartDir), std::filesystem::current_path());
    // Compared in canonical form as well, since the path of the temporary directory may lead
    // through a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(g_szStartDir), std::filesystem::canonical(dir.Path()));
    EXPECT_EQ(CommittedBank.SpeedDial[3].PhoneNumber[0], '\0');
    EXPECT_EQ(StagingBank.SpeedDial[4].PhoneNumber[0], '\0');
    EXPECT_EQ(FieldText(CommittedBank.Extension[0].ExtensionNumber), "101");
    EXPECT_EQ(FieldText(WorkingBank.Extension[ExtensionSlot(312)].ExtensionNumber), "312");
    // 601 has a slot but no number after the start-up, unlike 101 and 312.
    EXPECT_EQ(FieldText(CommittedBank.Extension[ExtensionSlot(601)].ExtensionNumber), "");
    EXPECT_EQ(g_HeaderAnnotation, HeaderAnnotation::Blank());
    EXPECT_EQ(DuplicateCheck, 1);
    EXPECT_FALSE(g_bUsageError);
    EXPECT_EQ(g_nDuplicateCount, 0);
    for (const UsageGroup& group : UsageGroupList) {
        EXPECT_EQ(group.Count, 0);
        for (int member : group.Members) EXPECT_EQ(member, -1);
    }
}

}  // namespace
