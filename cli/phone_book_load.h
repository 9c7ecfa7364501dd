// Loading a chosen phone book file the way the phone book menu's file load does.
#pragma once

#include <filesystem>

#include "platform/ui_port.h"

// Checks the chosen file, loads it into CommittedBank (kind kLocalFileSpeedDial or
// kLocalFileExtension) and copies it into the working banks. True when loaded.
bool LoadPhoneBook(const std::filesystem::path& path, int kind, UiPort& ui);
