/*
 * Generates the speed-dial, extension and call-history work files from fixed tables and arithmetic
 * on the entry's index. Only the header record depends on the time passed in; the rest comes out
 * the same on every run. Each builder writes the header, the column line and then its data lines,
 * turning the UTF-8 tables into CP932 on the way. EnsureSampleData builds all three and writes
 * those whose file is missing or empty, so existing data survives a restart.
 */
#include "sim/sample_data.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "phonebook/column_lines.h"
#include "phonebook/header_record.h"
#include "platform/file_bytes.h"
#include "platform/text_encoding.h"

namespace {

struct NameAndReading {
    std::string_view name;     // UTF-8
    std::string_view reading;  // UTF-8, half-width katakana and ASCII
};

// Twenty companies times fifteen suffixes give exactly 300 different pairs, one for each
// speed-dial entry. Shortening either table would make names repeat.
constexpr std::array<NameAndReading, 20> kCompanies = {{
    {"㈱山田商事", "ﾔﾏﾀﾞｼｮｳｼﾞ"},      {"鈴木工業㈱", "ｽｽﾞｷｺｳｷﾞｮｳ"},   {"佐藤運輸", "ｻﾄｳｳﾝﾕ"},
    {"㈱高橋電機", "ﾀｶﾊｼﾃﾞﾝｷ"},       {"田中建設", "ﾀﾅｶｹﾝｾﾂ"},        {"伊藤食品㈱", "ｲﾄｳｼｮｸﾋﾝ"},
    {"渡辺印刷", "ﾜﾀﾅﾍﾞｲﾝｻﾂ"},        {"㈱中村製作所", "ﾅｶﾑﾗｾｲｻｸｼｮ"}, {"小林歯科", "ｺﾊﾞﾔｼｼｶ"},
    {"加藤会計", "ｶﾄｳｶｲｹｲ"},          {"吉田不動産", "ﾖｼﾀﾞﾌﾄﾞｳｻﾝ"},   {"山本病院", "ﾔﾏﾓﾄﾋﾞｮｳｲﾝ"},
    {"㈱松本物産", "ﾏﾂﾓﾄﾌﾞｯｻﾝ"},      {"井上薬局", "ｲﾉｳｴﾔｯｷｮｸ"},      {"木村自動車", "ｷﾑﾗｼﾞﾄﾞｳｼｬ"},
    {"林法律事務所", "ﾊﾔｼﾎｳﾘﾂｼﾞﾑｼｮ"}, {"㈱清水産業", "ｼﾐｽﾞｻﾝｷﾞｮｳ"},   {"森田工務店", "ﾓﾘﾀｺｳﾑﾃﾝ"},
    {"池田物流㈱", "ｲｹﾀﾞﾌﾞﾂﾘｭｳ"},     {"橋本花店", "ﾊｼﾓﾄﾊﾅﾃﾝ"},
}};

constexpr std::array<NameAndReading, 15> kSuffixes = {{
    {"", ""},
    {"①", "1"},
    {"②", "2"},
    {"③", "3"},
    {"本社", "ﾎﾝｼｬ"},
    {"支店", "ｼﾃﾝ"},
    {"営業部", "ｴｲｷﾞｮｳ"},
    {"総務", "ｿｳﾑ"},
    {"経理", "ｹｲﾘ"},
    {"携帯", "ｹｲﾀｲ"},
    {"ＦＡＸ", "FAX"},
    {"工場", "ｺｳｼﾞｮｳ"},
    {"倉庫", "ｿｳｺ"},
    {"社長", "ｼｬﾁｮｳ"},
    {"受付", "ｳｹﾂｹ"},
}};
// Index of the mobile-phone row in kSuffixes; it must follow that row if the table is reordered.
// It gives entries 180-199 a 090 number.
constexpr int kMobileSuffix = 9;

constexpr std::array<std::string_view, 6> kAreaCodes = {"03", "06", "045", "052", "011", "092"};

// Staff of the extensions 101-120 (name at most 10 bytes, reading at most 10).
constexpr std::array<NameAndReading, 20> kStaff = {{
    {"総務 佐藤", "ｿｳﾑ ｻﾄｳ"},   {"総務 鈴木", "ｿｳﾑ ｽｽﾞｷ"},  {"経理 高橋", "ｹｲﾘ ﾀｶﾊｼ"},
    {"経理 田中", "ｹｲﾘ ﾀﾅｶ"},   {"営業 伊藤", "ｴｲｷﾞｮｳｲﾄｳ"}, {"営業 渡辺", "ｴｲｷﾞｮｳﾜﾀﾅ"},
    {"営業 山本", "ｴｲｷﾞｮｳﾔﾏﾓ"}, {"営業 中村", "ｴｲｷﾞｮｳﾅｶﾑ"}, {"技術 小林", "ｷﾞｼﾞｭﾂｺﾊﾞ"},
    {"技術 加藤", "ｷﾞｼﾞｭﾂｶﾄｳ"}, {"技術 吉田", "ｷﾞｼﾞｭﾂﾖｼﾀ"}, {"社長室", "ｼｬﾁｮｳｼﾂ"},
    {"部長 松本", "ﾌﾞﾁｮｳﾏﾂﾓﾄ"}, {"課長 井上", "ｶﾁｮｳ ｲﾉｳｴ"}, {"受付①", "ｳｹﾂｹ1"},
    {"受付②", "ｳｹﾂｹ2"},         {"㈱分室", "ﾌﾞﾝｼﾂ"},        {"倉庫 林", "ｿｳｺ ﾊﾔｼ"},
    {"工場 清水", "ｺｳｼﾞｮｳｼﾐｽ"}, {"守衛室", "ｼｭｴｲｼﾂ"},
}};

// Rooms of the extensions 301-312.
constexpr std::array<NameAndReading, 12> kRooms = {{
    {"会議室①", "ｶｲｷﾞｼﾂ1"},
    {"会議室②", "ｶｲｷﾞｼﾂ2"},
    {"会議室③", "ｶｲｷﾞｼﾂ3"},
    {"応接室", "ｵｳｾﾂｼﾂ"},
    {"役員室", "ﾔｸｲﾝｼﾂ"},
    {"食堂", "ｼｮｸﾄﾞｳ"},
    {"休憩室", "ｷｭｳｹｲｼﾂ"},
    {"資料室", "ｼﾘｮｳｼﾂ"},
    {"工場①", "ｺｳｼﾞｮｳ1"},
    {"工場②", "ｺｳｼﾞｮｳ2"},
    {"倉庫", "ｿｳｺ"},
    {"ロビー", "ﾛﾋﾞｰ"},
}};

constexpr std::string_view kCrLf = "\r\n";

std::string Cp932(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

// Cuts CP932 text to at most maxBytes without splitting a double-byte character.
std::string CutCp932(std::string text, std::size_t maxBytes) {
    // The length grows by whole characters. With a limit of 20 and a double-byte character
    // starting at offset 19, 19 + 2 exceeds 20, so the text ends at 19 bytes.
    std::size_t length = 0;
    while (length < text.size()) {
        std::size_t width = IsSjisLeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1;
        if (length + width > maxBytes) break;
        length += width;
    }
    text.resize(length);
    return text;
}

std::string Format(const char* format, int a, int b = 0, int c = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// A pseudo-random but fixed number for an index.
unsigned Mix(unsigned index, unsigned salt) {
    // Unsigned arithmetic wraps by definition, so the result is the same on platforms with a
    // 32-bit unsigned. Callers pass a different salt for each value they draw from one index;
    // changing a constant or salt changes the sample data.
    unsigned value = index * 2654435761u + salt * 40503u + 12345u;
    value ^= value >> 13;
    value *= 0x5bd1e995u;
    value ^= value >> 15;
    return value;
}

// The number has ten digits with a two- or three-digit area code: 2 + 4 + 4 or 3 + 3 + 4. Mobile
// numbers return early and so never get the pause suffix. Entry 12 ends in P212, entry 37 in P217,
// both within the staff extensions 201-220.
std::string PhoneNumber(int k, bool mobile) {
    unsigned a = Mix(static_cast<unsigned>(k), 1) % 10000;
    unsigned b = Mix(static_cast<unsigned>(k), 2) % 10000;
    if (mobile) return Format("090-%04d-%04d", static_cast<int>(a), static_cast<int>(b));
    std::string_view area = kAreaCodes[static_cast<std::size_t>(k) % kAreaCodes.size()];
    // Local part: 8 digits in total after the area code, split 4-4 or 3-4.
    std::string number(area);
    if (area.size() == 2) {
        number += Format("-%04d-%04d", static_cast<int>(a), static_cast<int>(b));
    } else {
        number += Format("-%03d-%04d", static_cast<int>(a % 1000), static_cast<int>(b));
    }
    // A few numbers dial through to an extension after a pause.
    if (k % 25 == 12) number += Format("P%d", 200 + k % 20);
    return number;
}

// The result must rise with k, because BuildSampleSpeedDialFile meets the entries in a single
// upward pass. For example, 249 gives 249, 250 gives 500, 280 gives 5000 and 299 gives 9509.
int SampleSpeedDialNumber(int k) {
    if (k < 250) return k;
    if (k < 280) return 500 + (k - 250);
    if (k < 290) return 5000 + (k - 280);
    return 9500 + (k - 290);
}

std::string SpeedDialLine(int k) {
    const NameAndReading& company = kCompanies[static_cast<std::size_t>(k) % kCompanies.size()];
    // The suffix changes after each full round of companies. Entry 187 takes company 7 and suffix
    // 187 / 20 = 9, the mobile one.
    std::size_t suffixIndex = (static_cast<std::size_t>(k) / kCompanies.size()) % kSuffixes.size();
    const NameAndReading& suffix = kSuffixes[suffixIndex];

    // The cut comes after the conversion because the 20-byte limit counts CP932 bytes, not UTF-8
    // bytes.
    std::string name = CutCp932(Cp932(std::string(company.name) + std::string(suffix.name)), 20);
    std::string reading = Cp932(company.reading);
    if (!suffix.reading.empty()) {
        reading += ' ';
        reading += Cp932(suffix.reading);
    }
    reading = CutCp932(reading, 20);

    int usage = 1;
    // Thirty entries end in 7, and k / 10 runs from 0 to 29 over them. Entries 7 and 207 therefore
    // share usage 101, while usages 111-120 occur once.
    if (k % 10 == 7) {
        usage = 101 + (k / 10) % 20;  // at most two entries per usage 101-120
    } else if (k % 10 == 3 || k % 10 == 8) {
        usage = 2;
    }
    // Entries with a usage above 100 have group 1 and trunk 0. The others spread over groups 1-15
    // and trunks 0-6: entry 3 gets group 1 + 21 % 15 = 7 and trunk 9 % 7 = 2.
    int group = usage > 100 ? 1 : 1 + (k * 7) % 15;
    int trunk = usage > 100 ? 0 : (k * 3) % 7;

    std::string line = Format("%04d,", SampleSpeedDialNumber(k));
    line += PhoneNumber(k, suffixIndex == kMobileSuffix);
    line += ',' + name + ',' + reading + ',';
    line += Format("%d,%02d,%d", usage, group, trunk);
    return line;
}

std::string Header(const LocalTime& time) {
    return FormatFileHeaderRecord(time, HeaderAnnotation::Blank());
}

std::string Clock(int seconds) {
    // Times past midnight wrap to the start of the day; 30600 seconds gives 08:30:00.
    seconds %= 24 * 3600;
    return Format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string Duration(int seconds) { return Clock(seconds); }

std::string ExtensionNumber(std::size_t staffIndex) {
    return Format("%d", 201 + static_cast<int>(staffIndex));
}

bool WriteIfEmpty(const std::filesystem::path& path, const std::string& bytes) {
    // A failing file_size sets ec and returns a huge value, so the size test alone would pass; the
    // ec test after it sends that case to the write.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec) {
        return true;
    }
    return WriteWholeFile(path, bytes);
}

}  // namespace

std::string BuildSampleSpeedDialFile(const LocalTime& time) {
    std::string file = Header(time);
    file += Cp932(kSpeedDialColumnLine);
    file += kCrLf;
    int next = 0;
    for (int number = 0; number < 10000; ++number) {
        // The bound on next is tested first, so no entry past the last is looked up once all 300
        // are placed.
        if (next < kSampleSpeedDialEntries && SampleSpeedDialNumber(next) == number) {
            file += SpeedDialLine(next++);
        } else {
            file += Format("%04d,,,,0,01,0", number);
        }
        file += kCrLf;
    }
    return file;
}

std::string BuildSampleExtensionFile(const LocalTime& time) {
    std::string file = Header(time);
    file += Cp932(kExtensionColumnLine);
    file += kCrLf;
    for (std::size_t i = 0; i < kStaff.size(); ++i) {
        // Position and extension number differ for staff: the first line starts with 101,201.
        // Rooms below use the same number for both.
        file += Format("%d,", 101 + static_cast<int>(i)) + ExtensionNumber(i) + ',' +
                Cp932(kStaff[i].name) + ',' + Cp932(kStaff[i].reading) + std::string(kCrLf);
    }
    for (std::size_t i = 0; i < kRooms.size(); ++i) {
        int position = 301 + static_cast<int>(i);
        file += Format("%d,%d,", position, position) + Cp932(kRooms[i].name) + ',' +
                Cp932(kRooms[i].reading) + std::string(kCrLf);
    }
    file += "601,601," + Cp932("ドアホン①") + ',' + Cp932("ﾄﾞｱﾎﾝ1") + std::string(kCrLf);
    file += "602,602," + Cp932("ドアホン②") + ',' + Cp932("ﾄﾞｱﾎﾝ2") + std::string(kCrLf);
    file += "603,,,\r\n604,,,\r\n";
    return file;
}

std::string BuildSampleCallHistoryFile(const LocalTime& time) {
    std::string file = Header(time);
    file += Cp932(kCallHistoryWorkColumnLine);
    file += kCrLf;
    for (int item = 1; item <= kSampleCallHistoryRecords; ++item) {
        unsigned u = static_cast<unsigned>(item);
        std::size_t caller = Mix(u, 3) % kStaff.size();
        // The offset from the caller is 1 to 19 modulo 20 staff, so nobody calls their own
        // extension.
        std::size_t called = (caller + 1 + Mix(u, 4) % (kStaff.size() - 1)) % kStaff.size();
        // Twelve calls a day put 120 records on days 1 to 10.
        int day = 1 + (item - 1) / 12;
        // Calls start from 08:30, 47 minutes apart, plus up to 599 seconds. Ringing (at most 29
        // seconds) and talking (at most 919) add less than the rest of the gap, so calls neither
        // overlap nor run past midnight.
        int start =
            8 * 3600 + 30 * 60 + ((item - 1) % 12) * 47 * 60 + static_cast<int>(Mix(u, 5) % 600);
        int ring = 5 + static_cast<int>(Mix(u, 6) % 25);
        bool answered = item % 4 != 0;
        int callerType = 1 + item % 3;

        std::string line = Format("%d,2026/12/%02d,", item, day) + Clock(start) + ',' +
                           Clock(start + ring) + ',' + ExtensionNumber(caller) + ',' +
                           Cp932(kStaff[caller].name) + ',' + Format("%d,", callerType) +
                           ExtensionNumber(called) + ',';
        if (answered) {
            int talk = 20 + static_cast<int>(Mix(u, 7) % 900);
            // The answering party is the called extension, or a colleague who picked the call up.
            std::size_t answerer = item % 7 == 0 ? (called + 1) % kStaff.size() : called;
            line += "1,," + ExtensionNumber(answerer) + ',' + Format("%d,", 1 + item % 2) +
                    Clock(start + ring + talk) + ',' + Duration(talk) + ',' +
                    Format("%d,01", 1 + item % 5);
        } else {
            // Unanswered; now and then the called party rang back.
            line += "0,";
            if (item % 8 == 0) line += Cp932(kStaff[called].name);
            // Both branches add eight fields after the shared eight. Here these are the 0, the
            // name or nothing, five empty fields and 02.
            line += ",,,,,,02";
        }
        file += line;
        file += kCrLf;
    }
    return file;
}

bool EnsureSampleData(const std::filesystem::path& folder, const LocalTime& time) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The folder's existence decides, not the result of create_directories, which also returns
    // false for a folder that was already there.
    if (!std::filesystem::is_directory(folder, ec)) return false;
    bool ok = WriteIfEmpty(folder / "sys-tan.txt", BuildSampleSpeedDialFile(time));
    // The write stands before && ok, so a failure on one file does not keep the later ones from
    // being tried.
    ok = WriteIfEmpty(folder / "naisen.txt", BuildSampleExtensionFile(time)) && ok;
    ok = WriteIfEmpty(folder / "naityaklog.txt", BuildSampleCallHistoryFile(time)) && ok;
    return ok;
}
