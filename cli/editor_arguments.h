// The command lines of vornex-cli's editor commands:
//
//   edit [--speed-dial FILE] [--extension-file FILE] [--port N] [--no-browser] [--save FILE]...
//   view-history FILE.csv [--port N] [--no-browser] [--report] [--folder DIR] [--host HOST]
//
// Options take "--name VALUE" or "--name=VALUE".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/main_unit_arguments.h"

enum class EditorCommand { Edit, ViewHistory };

struct EditorArguments {
    EditorCommand Command = EditorCommand::Edit;
    std::string SpeedDialFile;
    std::string ExtensionFile;
    std::string HistoryFile;
    int Port = -1;  // -1: VORNEX_HTTP_PORT, else 80, else a port the system chooses
    bool NoBrowser = false;
    bool Report = false;              // view-history: the browser on the report page
    std::string ArchiveFolder = ".";  // view-history: the data folder of the archives
    std::string ArchiveHost;          // view-history: the archive the report shows first
    std::vector<PhoneBookSave> Saves;
    bool Help = false;
    std::string Error;  // empty when the command line can be run
};

// True for "edit" and "view-history".
bool IsEditorCommand(std::string_view name);

// Parses the arguments after the command name.
EditorArguments ParseEditorArguments(std::string_view command,
                                     const std::vector<std::string>& arguments);

std::string_view EditorHelpText(std::string_view command);
