// The phone book files the user keeps, once the file has been chosen: the speed-dial table as a
// .dat3 document, the extension directory as a .dat4 document, and either table as a .csv file
// (the record file itself).
//
//   if (!CheckChosenFileForLoad(path, ui)) ...;   // ask for another file
//   (platform/chosen_file_check.h) LoadLocalFile(path, kLocalFileSpeedDial, ui); // into
//   CommittedBank; then ResetWorkingBanks SaveLocalFile(path, kLocalFileExtension, ui); // from
//   CommittedBank
//
// A document (.dat3, .dat4) holds a date line, the annotation line of the tool's header record
// and one table element:
//
//   <?xml version="1.0" encoding="Shift_JIS"?>      every line ends in CR LF unless said
//   <root> <CHECK> YYYYMMDD </CHECK> <USER> header record </USER>
//   <systan>  10,000 speed-dial lines, each with "," and a bare CR, the last with a bare CR only
//   <naisen>  36 extension lines, each with "," and a bare LF
//   </systan> or </naisen>, then </root> without a line end
//
// Both functions report to the person through the UiPort (error caption, warning icon) and keep
// the wait cursor on while the file is handled, switching it off before any message. The caller
// keeps its buttons disabled and the data lock held around them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "phonebook/local_file_text.h"
#include "platform/clock.h"
#include "platform/ui_port.h"

// Free bytes on the file system that holds a folder; nullopt when it cannot be told.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;

// Free bytes a save needs on the chosen folder's file system.
constexpr std::uint64_t kSpeedDialSaveFreeBytes = 12000;
constexpr std::uint64_t kExtensionSaveFreeBytes = 4000;

// Loads the chosen file of the given kind into CommittedBank. HeaderAnnotation is blanked first
// and becomes the file's annotation. The file is read once (ReadLocalFileText: a document is
// read as an XML document from the bytes read, or as plain text when it is not valid XML) and
// taken in one pass (RunLoadPass) that gives both the lines stored and the notice; nothing is
// written, so a file loads from a read-only folder. Entries the file does not mention keep
// their values. Anything but a regular file is not read.
// 1 loaded; 0 after "ファイルがありません。" (the file cannot be opened) or
// "ファイルデータ取得エラー発生" (no annotation line before the table, a read error, or a file
// that stores no entry: empty, binary, LF line ends, no table of this kind).
int LoadLocalFile(const std::filesystem::path& path, int kind, UiPort& ui, WindowHandle owner = 0);

// Saves CommittedBank's table of the given kind to the chosen file: a .csv name gets the record
// file, any other name the document (made in memory from the lines of the record-file text).
// The chosen file is replaced only once it was written whole. The clock stamps the date and
// header lines.
// A chosen name that is a symbolic link is written through to the file it leads to.
// 1 saved; 0 after "保存先が通常のファイルではありません。" (a folder, a device or a FIFO; nothing
// written), "空き容量が不足しています。" (fewer free bytes than the kind needs; nothing written)
// or "ファイルデータ保存エラー発生" (the earlier file left as it was).
int SaveLocalFile(const std::filesystem::path& path, int kind, UiPort& ui, Clock& clock,
                  const FreeSpaceQuery& freeSpace, WindowHandle owner = 0);
// The same with the computer's clock and the real free-space query.
int SaveLocalFile(const std::filesystem::path& path, int kind, UiPort& ui, WindowHandle owner = 0);
