// The chosen phone book file read once: its bytes as the user sees them and the record-file text
// a load and a check take from them (a .csv file as it stands, a document converted in memory).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

constexpr int kLocalFileSpeedDial = 1;  // the speed-dial table: .dat3 or .csv
constexpr int kLocalFileExtension = 2;  // the extension directory: .dat4 or .csv

// The messages of a load that fails: the file cannot be read, or it gives no table.
inline constexpr std::string_view kLocalFileNoFile = "\nファイルがありません。\n";
inline constexpr std::string_view kLocalFileReadError = "\nファイルデータ取得エラー発生\n";

// True when the file name ends in ".csv" (in any letter case): the file is a record file.
bool IsCsvFileName(const std::filesystem::path& path);

struct LocalFileText {
    // False when the file was not read (missing, not a regular file, unreadable).
    bool read = false;
    // The message a load shows when it cannot go on: kLocalFileNoFile when the file was not
    // read, kLocalFileReadError for an unknown kind or a document without annotation line.
    std::string_view failure;
    // The system's error number when the file could not be opened or read; 0 otherwise.
    int error = 0;

    // The record-file text: annotation line or header record, column line, table lines.
    std::string_view RecordText() const { return m_document ? m_converted : m_bytes; }
    // The file as the user sees it, for the line numbers of findings.
    std::string_view FileBytes() const { return m_bytes; }

  private:
    friend LocalFileText ReadLocalFileText(const std::filesystem::path& path, int kind);
    std::string m_bytes;
    std::string m_converted;
    bool m_document = false;
};

// Reads the file of the kind once; a .csv name is a record file, any other a document. Only a
// regular file is opened.
LocalFileText ReadLocalFileText(const std::filesystem::path& path, int kind);
