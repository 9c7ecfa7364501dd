// The user's data folder of the tool, used when it is started from the desktop menu (where the
// current directory is whatever the menu chose) instead of the folder it was started from.
#pragma once

#include <string>

// $XDG_DATA_HOME/vornex when that setting holds an absolute path, else $HOME/.local/share/vornex;
// empty when neither gives an absolute path. The arguments are the settings' values (null when
// unset), so that the rule can be tested without touching the environment.
std::string UserDataFolder(const char* xdgDataHome, const char* home);

// Creates the user's data folder when missing (private to the user) and makes it the current
// directory. False, with the reason in `error` (UTF-8), when it cannot; the current directory is
// then unchanged.
bool EnterUserDataFolder(std::string& error);
