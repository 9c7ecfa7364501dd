/*
 * Lets a path through to loading or shows one message for the first check it fails; existence
 * comes first so that a missing file gets its own text.
 */
#include "platform/chosen_file_check.h"

#include <fstream>

int CheckChosenFileForLoad(const std::filesystem::path& path, UiPort& ui, WindowHandle owner) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        ui.MessageBox(owner, " ファイルが見つかりません。再度ファイルを選択して下さい。",
                      "ファイルの確認", MessageStyle::Error);
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    // The folder test is separate because opening a folder as an ifstream can succeed on Linux.
    if (std::filesystem::is_directory(path, ec) || !in) {
        ui.MessageBox(owner, kUnreadableFileText, kUnreadableFileCaption, MessageStyle::Error);
        return 0;
    }
    return 1;
}
