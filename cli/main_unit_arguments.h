// The command lines of vornex-cli's main-unit commands:
//
//   read-phonebook  --host HOST [--port PORT] [--folder DIR] [--save FILE]...
//   write-phonebook --host HOST [--port PORT] [--folder DIR] [--blocks LIST] [--extensions]
//                   [--speed-dial FILE] [--extension-file FILE]
//   read-history    --host HOST [--port PORT] [--folder DIR] [--csv FILE]
//   restore         --host HOST --snapshot DIR [--blocks LIST] [--extensions] [--folder DIR]
//   diff            --host HOST --speed-dial FILE [--extension-file FILE] [--blocks LIST]
//
// write-phonebook and restore take --verify: the main unit is read back after the write.
//
// Every option takes "--name VALUE" or "--name=VALUE". The password is never an option.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "link/file_list.h"

enum class MainUnitCommand { ReadPhoneBook, WritePhoneBook, ReadHistory, Restore, Diff };

// A phone book file to save after a read: its kind (kLocalFileSpeedDial, kLocalFileExtension)
// and path.
struct PhoneBookSave {
    int kind = 0;
    std::string path;
};

struct MainUnitArguments {
    MainUnitCommand Command = MainUnitCommand::ReadPhoneBook;
    std::string Host;  // UTF-8, as given
    int Port = 9000;
    std::string Folder;  // empty: the current folder
    std::vector<PhoneBookSave> Saves;
    std::string CsvFile;
    // The write selection: entries 0-19 the speed-dial blocks, 20 the extension directory.
    std::array<int, kWriteSelCount> Selection{};
    std::string SpeedDialFile;
    std::string ExtensionFile;
    // restore: the snapshot folder, or its name under FOLDER/snapshots.
    std::string Snapshot;
    // write-phonebook, restore: read the main unit back and compare.
    bool Verify = false;
    bool Help = false;
    // Why the command line cannot be run; empty when it can.
    std::string Error;
};

// True for "read-phonebook", "write-phonebook", "read-history", "restore" and "diff".
bool IsMainUnitCommand(std::string_view name);

// Parses the arguments after the command name.
MainUnitArguments ParseMainUnitArguments(std::string_view command,
                                         const std::vector<std::string>& arguments);

// Parses a block list ("0,3,19", "0-19", "0-4,10") into the first 20 entries of the selection.
// False (selection unspecified) for an empty list, a number outside 0-19 or a reversed range.
bool ParseBlockList(std::string_view text, std::array<int, kWriteSelCount>& selection);

// The kind of a file to save, from "speed-dial:FILE", "extension:FILE" or the suffix of FILE
// (.dat3 speed dial, .dat4 extension directory; a .csv file needs the prefix). 0 when unknown.
PhoneBookSave ParseSaveFile(std::string_view text);

// Parses a --save value into saves; false with the reason in error when the table is unknown.
bool AddSaveFile(std::string_view text, std::vector<PhoneBookSave>& saves, std::string& error);

// The help text of a main-unit command.
std::string_view MainUnitHelpText(std::string_view command);
