// The checks a file chosen for loading passes before the load starts.
#pragma once

#include <filesystem>

#include "platform/ui_port.h"

// The message of a chosen file that cannot be used (caption "オープンエラー").
inline constexpr const char* kUnreadableFileText =
    "ファイルが読み込めません。\n\n他のアプリケーションで使用していないか、確認して下さい。";
inline constexpr const char* kUnreadableFileCaption = "オープンエラー";

// The checks made on a chosen file before a load: a missing file and a file that cannot be
// opened for reading each get their message (the caller lets the user choose again). 1 when
// the file can be loaded, 0 after a message.
int CheckChosenFileForLoad(const std::filesystem::path& path, UiPort& ui, WindowHandle owner = 0);
