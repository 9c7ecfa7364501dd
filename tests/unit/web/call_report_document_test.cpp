/*
 * Checks the call report, an XML text with charts, built from the call archives of a folder and
 * the query of a request. AddCalls fills real archive files from call-history lines, and the tests
 * then search the finished document for the counts, dates and names that those lines must produce.
 * Further tests cover folders with no usable archive, the escaping of Shift_JIS text, and the
 * wrapper that answers the report request and hands other requests to the inner hooks.
 */
#include "web/call_report_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callarchive/call_archive.h"
#include "callhistory/call_history_line.h"
#include "support/temp_dir.h"
#include "web/call_report_svg.h"

namespace {

// Goes on one character after each hit, so overlapping hits count too: "aa" occurs twice in "aaa".
// The tags searched for here cannot overlap themselves.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

void AddCalls(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::vector<CallHistoryRecord> records;
    for (const std::string& line : lines) records.push_back(ParseCallHistoryRecord(line));
    CCallArchive archive;
    std::string error;
    ASSERT_TRUE(archive.Open(file, error)) << error;
    // AddRecords returns how many records were added. Comparing it with the number of lines makes
    // sure that none was left out, since the counts expected later depend on each of them.
    ASSERT_EQ(archive.AddRecords(records, error), static_cast<int>(lines.size())) << error;
}

TEST(CallReportDocumentTest, ChartsCarryTheCountsAndNamesStayText) {
    TempDir dir;
    AddCalls(dir / "callarchive-pbx.sqlite",
             {"1,2026/11/02,09:00:00,09:00:10,201,Sato,1,301,1,,301,2,09:05:00,00:04:50,01,01",
              "2,2026/11/02,09:30:00,09:30:30,202,<b>&\"x\",1,302,0,,,,09:30:30,00:00:00,02,",
              "3,2026/11/04,10:00:00,10:00:20,\x01,Ito,1,302,0,,,,10:00:20,00:00:00,02,"});
    // The archive with the empty name. Its single call lies in 2025, so a mix-up of the two
    // archives would show in the dates and counts.
    AddCalls(dir / "callarchive.sqlite",
             {"1,2025/01/01,09:00:00,09:00:10,201,Sato,1,301,1,,301,2,09:05:00,00:04:50,01,01"});

    // The two dates are written differently on purpose: dashes in one, encoded slashes in the
    // other. Both must appear with dashes in the report.
    const std::string doc =
        MakeCallReportDocument({dir.Path(), "pbx"}, "from=2026-11-01&to=2026%2F11%2F05");
    EXPECT_NE(doc.find("<report from=\"2026-11-01\" to=\"2026-11-05\" archive=\"pbx\""),
              std::string::npos)
        << doc.substr(0, 300);
    EXPECT_EQ(Count(doc, "<archive host="), 2u);
    // One group for each day from 1 to 5 November, both ends included, although calls exist for
    // two of the days only.
    EXPECT_EQ(Count(doc, "<g class=\"vx-day\""), 5u);
    EXPECT_NE(
        doc.find("data-day=\"2026-11-02\" data-calls=\"2\" data-answered=\"1\" data-missed=\"1\""),
        std::string::npos);
    // The grid of weekdays and hours is complete even where no call falls into a cell. 2 November
    // 2026 is a Monday, and its calls at 09:00 and 09:30 share one cell.
    EXPECT_EQ(Count(doc, "<rect class=\"vx-cell\""), 7u * 24u);
    EXPECT_NE(doc.find("data-weekday=\"Mon\" data-hour=\"09\" data-calls=\"2\""),
              std::string::npos);
    // Extension 302 was called on 2 and on 4 November and answered neither call, so its counts
    // span the days of the range.
    EXPECT_NE(doc.find("data-key=\"302\" data-calls=\"2\" data-answered=\"0\" data-missed=\"2\""),
              std::string::npos);
    // The missed calls, latest first; markup characters of a name as entities, control bytes
    // as '?'.
    EXPECT_NE(doc.find("<missed count=\"2\" shown=\"2\"><call day=\"2026/11/04\""),
              std::string::npos);
    EXPECT_NE(doc.find("name=\"&lt;b&gt;&amp;&quot;x&quot;\""), std::string::npos);
    EXPECT_NE(doc.find("caller=\"?\""), std::string::npos);
    EXPECT_EQ(doc.find("<b>"), std::string::npos);

    // Without a range: the 31 days up to the last call held. An archive that is not in the
    // folder is never opened or made; the one asked for first is shown instead.
    const std::string latest = MakeCallReportDocument({dir.Path(), "pbx"}, "archive=..%2Fother");
    // The last call is of 4 November; 5 October is 30 days earlier, which makes 31 days with both
    // ends counted.
    EXPECT_NE(latest.find("from=\"2026-10-05\" to=\"2026-11-04\" archive=\"pbx\""),
              std::string::npos);
    // An archive parameter that is present but empty selects the archive without a name. It does
    // not mean the default, which would be "pbx" here.
    const std::string other = MakeCallReportDocument({dir.Path(), "pbx"}, "archive=");
    EXPECT_NE(other.find("archive=\"\" first=\"2025-01-01\""), std::string::npos);
    // Still just the two files from above: asking for "../other" has left no new archive in the
    // folder.
    EXPECT_EQ(DirectoryNames(dir.Path()).size(), 2u);
}

TEST(CallReportDocumentTest, NoArchiveOrADamagedOneGivesAMessage) {
    TempDir dir;
    EXPECT_NE(MakeCallReportDocument({dir.Path(), ""}, "").find("<report error="),
              std::string::npos);
    WriteFileBytes(dir / "callarchive.sqlite", "plain text");
    const std::string doc = MakeCallReportDocument({dir.Path(), ""}, "");
    EXPECT_NE(doc.find("<report error="), std::string::npos);
    EXPECT_NE(doc.find("callarchive.sqlite"), std::string::npos);
    // The report names the unreadable file but must not repair or replace it, so the bytes are the
    // same afterwards.
    EXPECT_EQ(ReadFileBytes(dir / "callarchive.sqlite"), "plain text");
}

TEST(CallReportDocumentTest, XmlTextKeepsDoubleByteCharactersAndEscapesTheRest) {
    std::string out;
    // 表 (0x95 0x5C), a lead byte before '<', a lead byte at the end.
    AppendXmlText(out, std::string("\x95\x5C<\x81<a\x01\x81", 8));
    // The second byte 0x5C is a backslash in ASCII and has to stay with its lead byte. 0x81 before
    // "<" forms no character: it becomes "?" and the "<" is still escaped, not swallowed as a
    // second byte. The lengths are explicit: 8 bytes become 2 + 4 + 1 + 4 + 1 + 2 = 14.
    EXPECT_EQ(out, std::string("\x95\x5C&lt;?&lt;a??", 14));
}

TEST(CallReportDocumentTest, TheHooksAnswerTheReportAndPassTheRestOn) {
    TempDir dir;
    EditorHooks inner;
    std::string seen;
    inner.ProduceScript = [&](const std::string& path, const std::string&, int&,
                              std::string& script) {
        seen = path;
        script = "inner";
        return true;
    };
    // The wrapper gets a function instead of a fixed source, so folder and archive name can be
    // asked for when they are needed.
    const EditorHooks hooks = WithCallReports(inner, [&] {
        return CallReportSource{dir.Path(), ""};
    });
    int modified = 0;
    std::string script;
    ASSERT_TRUE(hooks.ProduceScript("\\vx_report.js", "", modified, script));
    EXPECT_NE(script.find("<report"), std::string::npos);
    // `seen` is set by the inner hook alone; that it is empty proves the report was answered
    // without it.
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(hooks.ProduceScript("\\24history_01m.js", "k", modified, script));
    EXPECT_EQ(script, "inner");
    EXPECT_EQ(seen, "\\24history_01m.js");
}

}  // namespace
