// ShowEditResult: the message after a submitted speed-dial form, when its usage or duplicate
// check found something. Reads the edit-check state: the caller holds the data lock.
#pragma once

#include <optional>
#include <string>

#include "platform/ui_port.h"

// The message text (UTF-8): the usage error when one is pending, else the first duplicate pair
// when duplicates were found, else nullopt.
std::optional<std::string> EditResultText();

// Shows the text, if any, as an error message box (caption "エラー") owned by `owner`, and
// returns once the user answered it.
void ShowEditResult(UiPort& ui, WindowHandle owner);
