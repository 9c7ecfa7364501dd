// Loading a chosen phone book file the way the phone book menu's file load does.
#pragma once

#include <filesystem>

#include "platform/ui_port.h"

class CConsoleUiPort;

// Checks the chosen file, loads it into CommittedBank (kind kLocalFileSpeedDial or
// kLocalFileExtension) and copies it into the working banks. True when loaded.
bool LoadPhoneBook(const std::filesystem::path& path, int kind, UiPort& ui);

// The same load into CommittedBank alone, for a command that reads nothing else (convert, dump):
// the working banks are not copied. A file that cannot be loaded is named after the tool's
// message.
bool LoadNamedPhoneBook(const std::filesystem::path& path, int kind, CConsoleUiPort& ui);
