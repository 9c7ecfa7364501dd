// Where the main-unit commands get the maintenance password: never from the command line (other
// users of the computer can read it there), but from the environment variable VORNEX_PASSWORD or,
// when that is not set, from the terminal, typed without echo.
#pragma once

#include <optional>
#include <string>

// The password; nullopt when VORNEX_PASSWORD is not set and there is no terminal to ask on (or
// reading from it failed).
std::optional<std::string> ReadMaintenancePassword();
