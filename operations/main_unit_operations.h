// The work of the three operations against the main unit once the user has answered their
// dialogs: the transfer through the link and what is done with the files. The desktop tool and
// the command-line tool run these same functions; the front end shows the dialogs, the progress
// window and the final messages. The link reports its own errors through its UiPort.
//
//   link.SetHost(host, 9000);                     // after the host check
//   if (ReadPhoneBookFromMainUnit(link, g_szStartDir, password, clock) != 0) -> 通信エラー
//
// folder is the work folder without a trailing separator (normally g_szStartDir).
#pragma once

#include <string>
#include <string_view>

#include "operations/read_snapshots.h"

class CMainUnitLink;
class Clock;

// Downloads naisen.txt and sys-tan.txt into the folder, rebuilds data-set.txt there and loads
// both files into CommittedBank, WorkingBank and StagingBank, and keeps a copy of the two files
// as a read snapshot under folder/snapshots (read_snapshots.h). 0 on success, -1 when the
// download failed (model and files untouched).
int ReadPhoneBookFromMainUnit(CMainUnitLink& link, std::string_view folder,
                              std::string_view password, Clock& clock);

// What the write shows, instead of connecting, when an upload file could not be written.
constexpr std::string_view kUploadFilesError = "\nファイルデータ保存エラー発生\n";

// Reads the work files sys-tan.txt and naisen.txt of the folder into CommittedBank with the
// rules of the phone book read (the speed-dial file as the main unit's). The caller then calls
// ResetWorkingBanks.
void LoadPhoneBookWorkFiles(std::string_view folder);

// Creates the upload files from CommittedBank: sys-tan.txt, its twenty block files
// sys-tan0000.txt ... sys-tan9500.txt and naisen.txt. Also gives the link the folder and the
// password for the upload that follows. 0 when every file was written; -1 as soon as one could
// not be (a full disk, an unwritable folder): the files of an earlier write may then still lie
// in the folder, so the upload must not run.
int CreatePhoneBookUploadFiles(CMainUnitLink& link, std::string_view folder,
                               std::string_view password, Clock& clock);

// Lets the main unit fetch what g_bWriteSel selects. 0 on success, -1 on failure.
int SendPhoneBookToMainUnit(CMainUnitLink& link);

// Result of the call-history read when naityaklog.txt cannot be opened after the download.
constexpr int kCallHistoryFileMissing = 30;

// Downloads naityaklog.txt into the folder and loads it into the call-history table, and keeps
// a copy as a read snapshot. 0 on success, -1 when the download failed (table untouched),
// kCallHistoryFileMissing when the downloaded file cannot be opened (table untouched).
int ReadCallHistoryFromMainUnit(CMainUnitLink& link, std::string_view folder,
                                std::string_view password, Clock& clock);
// The same, the snapshot named with the computer's local time.
int ReadCallHistoryFromMainUnit(CMainUnitLink& link, std::string_view folder,
                                std::string_view password);

// Who sent the files of a transfer, for a read snapshot's note.
SnapshotSource SnapshotSourceOf(const CMainUnitLink& link, std::string_view contents,
                                std::string_view purpose = "read");

// Loads a naityaklog.txt work file into the call-history table: the table is emptied, the
// header's annotation becomes g_HeaderAnnotation (blanks when the first line is no header
// record), the column line is skipped and at most 1001 more lines are parsed, each cut after
// kCallHistoryLineMax characters. 0 when loaded, kCallHistoryFileMissing when it cannot be
// opened (table and annotation untouched).
int LoadCallHistoryWorkFile(const std::string& path);
