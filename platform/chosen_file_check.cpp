#include "platform/chosen_file_check.h"

#include <fstream>

int CheckChosenFileForLoad(const std::filesystem::path& path, UiPort& ui, WindowHandle owner) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        ui.MessageBox(owner, " ファイルが見つかりません。再度ファイルを選択して下さい。",
                      "ファイルの確認", MessageStyle::Error);
        return 0;
    }
    if (IsOtherThanRegularFile(path) || !std::ifstream(path, std::ios::binary)) {
        ui.MessageBox(owner, kUnreadableFileText, kUnreadableFileCaption, MessageStyle::Error);
        return 0;
    }
    return 1;
}

bool IsOtherThanRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}
