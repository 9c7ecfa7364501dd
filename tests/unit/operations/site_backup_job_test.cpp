// The job a site's process gets over the backup channel, and the report lines of a run.
#include "operations/site_backup_job.h"

#include <gtest/gtest.h>

#include "operations/backup_report.h"

namespace {

TEST(SiteBackupJob, RoundTripsEveryField) {
    SiteBackupJob job;
    job.host = "127.0.0.7";
    job.port = 9123;
    // The blank in "a b" must come through; a decoder that split values at blanks would cut both
    // folders.
    job.workFolder = "/srv/backup/.vornex-work/a b";
    job.outputFolder = "/srv/backup/.vornex-work/a b/new";
    job.readPhoneBook = false;
    job.timeouts.acceptConnection = 4;
    job.timeouts.fileBody = 9;
    // The password stays text: taken as a number, 0042 would come back as 42.
    job.password = "0042";
    const std::optional<SiteBackupJob> back = DecodeSiteBackupJob(EncodeSiteBackupJob(job));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->host, job.host);
    EXPECT_EQ(back->port, 9123);
    EXPECT_EQ(back->workFolder, job.workFolder);
    EXPECT_EQ(back->outputFolder, job.outputFolder);
    EXPECT_FALSE(back->readPhoneBook);
    EXPECT_TRUE(back->readCallHistory);
    EXPECT_EQ(back->timeouts.acceptConnection, 4);
    EXPECT_EQ(back->timeouts.fileBody, 9);
    // This timeout was not set above, so the default of the sending side must travel as well, not
    // only the changed values.
    EXPECT_EQ(back->timeouts.send, job.timeouts.send);
    EXPECT_EQ(back->password, "0042");
}

TEST(SiteBackupJob, RefusesLineBreaksAndIncompleteText) {
    SiteBackupJob job;
    // Written out as it stands, this folder would add a line port=1 to the job's text. The encoder
    // refuses the whole job with an empty text instead.
    job.workFolder = "/tmp/a\nport=1";
    EXPECT_EQ(EncodeSiteBackupJob(job), "");
    // Both lines are well formed, but the other fields are missing, and a partial job is not
    // filled up with defaults.
    EXPECT_FALSE(DecodeSiteBackupJob("host=a\nport=1"));
    EXPECT_FALSE(DecodeSiteBackupJob("garbage"));
}

SiteReport ChangedReport() {
    SiteReport report;
    report.name = "shop";
    report.read = true;
    // The order is number, kind, old name, old phone number, new name, new phone number. An added
    // entry has an empty old side, a removed one an empty new side.
    report.changes.speedDial.push_back({12, EntryChange::Changed, "OLD", "0311", "NEW", "0322"});
    // 0x83 0x41 is ア in CP932; both formatters must give it out as UTF-8.
    report.changes.speedDial.push_back({40, EntryChange::Added, "", "", "\x83\x41", "099"});
    report.changes.extension.push_back({101, EntryChange::Removed, "Desk \"1\"", "101", "", ""});
    report.changes.newCallRecords = 2;
    report.changes.callHistoryDiffers = true;
    return report;
}

TEST(BackupReport, TextListsEachEntryWithOldAndNew) {
    // The 3 counts two speed dials and one extension; new call records are counted apart.
    // Speed-dial numbers are padded to four digits (12 gives 0012), extensions get an E.
    EXPECT_EQ(FormatSiteReportText(ChangedReport()),
              "shop: 3 entries changed, 2 new call-history records\n"
              "  0012 changed: OLD (0311) -> NEW (0322)\n"
              "  0040 added: ア (099)\n"
              "  E101 removed: Desk \"1\" (101)\n");
    SiteReport failed;
    failed.name = "far";
    // The failure text is UTF-8 already and must pass through unchanged, unlike the entry names.
    failed.failure = "phone book not read: パスワードエラーです。";
    EXPECT_EQ(FormatSiteReportText(failed),
              "far: failed: phone book not read: パスワードエラーです。\n");
    SiteReport same;
    same.name = "same";
    same.read = true;
    EXPECT_EQ(FormatSiteReportText(same), "same: unchanged\n");
}

TEST(BackupReport, JsonIsOneEscapedLine) {
    const std::string json = FormatSiteReportJson(ChangedReport());
    EXPECT_EQ(json.find('\n'), std::string::npos);
    EXPECT_EQ(json,
              "{\"site\":\"shop\",\"status\":\"ok\",\"changed\":true,\"first_backup\":false,"
              "\"speed_dial\":[{\"number\":12,\"change\":\"changed\",\"old\":{\"name\":\"OLD\","
              "\"number\":\"0311\"},\"new\":{\"name\":\"NEW\",\"number\":\"0322\"}},"
              "{\"number\":40,\"change\":\"added\",\"old\":{\"name\":\"\",\"number\":\"\"},"
              "\"new\":{\"name\":\"ア\",\"number\":\"099\"}}],"
              "\"extension\":[{\"position\":101,\"change\":\"removed\",\"old\":{\"name\":"
              "\"Desk \\\"1\\\"\",\"number\":\"101\"},\"new\":{\"name\":\"\",\"number\":\"\"}}],"
              "\"new_call_records\":2}");
    SiteReport failed;
    failed.name = "far";
    // A raw break would split the one-line record, so it must come out as a backslash and an n.
    failed.failure = "line\nbreak";
    EXPECT_EQ(FormatSiteReportJson(failed),
              "{\"site\":\"far\",\"status\":\"failed\",\"failure\":\"line\\nbreak\"}");
}

}  // namespace
