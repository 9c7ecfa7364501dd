/*
 * Runs the phone book and call-history transfers as fixed sequences around the link, which is
 * given its folder and password first. Files in the work folder carry the data between the link
 * and the in-memory model. A read downloads the files, loads the model from them and then keeps a
 * snapshot. A write goes the other way in two calls on the same link, CreatePhoneBookUploadFiles
 * and then SendPhoneBookToMainUnit. A failed download returns before the model is touched.
 */
#include "operations/main_unit_operations.h"

#include <fstream>

#include "callhistory/call_history_line.h"
#include "callhistory/call_history_table.h"
#include "link/main_unit_link.h"
#include "operations/data_set_file.h"
#include "operations/read_snapshots.h"
#include "phonebook/header_record.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_file.h"
#include "platform/clock.h"

namespace {

// Lines of naityaklog.txt read after the column line.
constexpr int kCallHistoryLinesRead = 1001;

// The next line of the stream without its line end, cut after kCallHistoryLineMax characters
// (the rest of a longer line is dropped). False at the end of the file.
bool ReadHistoryLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    // The carriage return goes before the cut, so it does not use up one of the
    // kCallHistoryLineMax characters.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kCallHistoryLineMax) line.resize(kCallHistoryLineMax);
    return true;
}

}  // namespace

SnapshotSource SnapshotSourceOf(const CMainUnitLink& link, std::string_view contents,
                                std::string_view purpose) {
    return {link.Host(), link.DeviceType(), link.FirmwareVersion(), std::string(contents),
            std::string(purpose)};
}

void LoadPhoneBookWorkFiles(std::string_view folder) {
    // A file that cannot be opened leaves that part of the model as it was.
    ReadRecordFileAt(folder, "sys-tan.txt", kRecordFileSpeedDial, 1);
    ReadRecordFileAt(folder, "naisen.txt", kRecordFileExtension, 0);
}

int ReadPhoneBookFromMainUnit(CMainUnitLink& link, std::string_view folder,
                              std::string_view password, Clock& clock) {
    link.SetWorkFolder(folder);
    link.SetPassword(password);
    if (link.ReadPhoneBook() != 0) return -1;

    BuildDataSetFile(folder, clock.Now());
    LoadPhoneBookWorkFiles(folder);
    // Must follow the load, which fills CommittedBank: the working banks are reset from the
    // records just read.
    ResetWorkingBanks();
    KeepReadSnapshot(folder, folder, {"sys-tan.txt", "naisen.txt"},
                     SnapshotSourceOf(link, "phonebook"), clock.Now());
    return 0;
}

int CreatePhoneBookUploadFiles(CMainUnitLink& link, std::string_view folder,
                               std::string_view password, Clock& clock) {
    link.SetWorkFolder(folder);
    link.SetPassword(password);
    // The order matters: the split works on the sys-tan.txt written just before it. It reports
    // success with 1, the two writers with 0, hence the different comparisons.
    if (WriteRecordFileAt(folder, "sys-tan.txt", kRecordFileSpeedDial, 1, clock) != 0 ||
        link.SplitSpeedDialFile() != 1 ||
        WriteRecordFileAt(folder, "naisen.txt", kRecordFileExtension, 0, clock) != 0) {
        return -1;
    }
    return 0;
}

int SendPhoneBookToMainUnit(CMainUnitLink& link) { return link.WritePhoneBook(); }

int ReadCallHistoryFromMainUnit(CMainUnitLink& link, std::string_view folder,
                                std::string_view password, Clock& clock) {
    link.SetWorkFolder(folder);
    link.SetPassword(password);
    if (link.ReadCallHistory() != 0) return -1;
    const int loaded = LoadCallHistoryWorkFile(std::string(folder) + "/naityaklog.txt");
    // A file that could not be opened gets no snapshot; its code, kCallHistoryFileMissing, goes on
    // to the caller.
    if (loaded == 0) {
        KeepReadSnapshot(folder, folder, {"naityaklog.txt"}, SnapshotSourceOf(link, "history"),
                         clock.Now());
    }
    return loaded;
}

int ReadCallHistoryFromMainUnit(CMainUnitLink& link, std::string_view folder,
                                std::string_view password) {
    RealClock clock;
    return ReadCallHistoryFromMainUnit(link, folder, password, clock);
}

int LoadCallHistoryWorkFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Tested before anything is cleared, so a missing file leaves the earlier table and annotation
    // in place.
    if (!in) return kCallHistoryFileMissing;
    // Records of an earlier read must not pass for records of this one.
    ClearCallHistory();
    g_HeaderAnnotation = HeaderAnnotation::Blank();
    std::string line;
    if (ReadHistoryLine(in, line) && HasFileHeaderRecord(line)) {
        g_HeaderAnnotation = ParseHeaderAnnotation(line);
    }
    ReadHistoryLine(in, line);  // the column line
    // The bound is tested before the read, so no line beyond it is taken from the stream; an empty
    // line uses up one of the count too.
    for (int i = 0; i < kCallHistoryLinesRead && ReadHistoryLine(in, line); ++i) {
        ParseCallHistoryLine(line);
    }
    return 0;
}
