#include "cli/main_unit_commands.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "callhistory/call_history_csv.h"
#include "cli/console_ui_port.h"
#include "link/file_list.h"
#include "link/main_unit_link.h"
#include "operations/main_unit_input.h"
#include "operations/main_unit_operations.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "platform/chosen_file_check.h"
#include "platform/clock.h"
#include "platform/system_info.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";
constexpr std::string_view kCommunicationError = "\n通信エラーが発生しました。\n";

bool Refuse(UiPort& ui, std::string_view text) {
    ui.MessageBox(0, text, kErrorCaption, MessageStyle::Error);
    return false;
}

// The work folder as an absolute path text; nullopt after a message when it is no folder.
std::optional<std::string> WorkFolderOf(const std::string& folder, UiPort& ui) {
    std::error_code error;
    std::filesystem::path path = folder.empty() ? std::filesystem::current_path(error)
                                                : std::filesystem::absolute(folder, error);
    if (error || !std::filesystem::is_directory(path, error)) {
        Refuse(ui, "\nフォルダがありません。\n" + (folder.empty() ? std::string(".") : folder));
        return std::nullopt;
    }
    return path.lexically_normal().string();
}

// Loads a local phone book file into CommittedBank, as the phone book menu's load does.
bool LoadTable(const std::string& path, int kind, CConsoleUiPort& ui) {
    if (CheckChosenFileForLoad(path, ui) && LoadLocalFile(path, kind, ui) == 1) return true;
    ui.Note("nothing written: " + path + " could not be loaded");
    return false;
}

void PostProgress(UiPort& ui, long percent) {
    PostToWindowByCaption(ui, kCommProgressCaption, WM_PRG_UPDATE, percent);
}

bool ReadPhoneBookCommand(const MainUnitArguments& arguments, const std::string& folder,
                          const std::string& password, CMainUnitLink& link, UiPort& ui,
                          Clock& clock) {
    PostProgress(ui, 0);
    if (ReadPhoneBookFromMainUnit(link, folder, password, clock) != 0) {
        return Refuse(ui, kCommunicationError);
    }
    PostProgress(ui, 100);
    ui.MessageBox(0, "\n電話帳データの読込が正常に終了しました。\n", "電話帳データの読込の終了",
                  MessageStyle::Information);
    bool saved = true;
    for (const PhoneBookSave& save : arguments.Saves) {
        saved = SaveLocalFile(save.path, save.kind, ui, clock, FreeDiskBytes) == 1 && saved;
    }
    return saved;
}

bool WritePhoneBookCommand(const MainUnitArguments& arguments, const std::string& folder,
                           const std::string& password, CMainUnitLink& link, UiPort& ui,
                           Clock& clock) {
    std::copy(arguments.Selection.begin(), arguments.Selection.end(), g_bWriteSel);
    CreatePhoneBookUploadFiles(link, folder, password, clock);
    if (SendPhoneBookToMainUnit(link) != 0) return Refuse(ui, kCommunicationError);
    PostProgress(ui, 100);
    ui.MessageBox(0, "\n電話帳データの書込が正常に終了しました。\n", "電話帳データの書込の終了",
                  MessageStyle::Information);
    return true;
}

bool ReadHistoryCommand(const MainUnitArguments& arguments, const std::string& folder,
                        const std::string& password, CMainUnitLink& link, UiPort& ui,
                        Clock& clock) {
    PostProgress(ui, 0);
    const int result = ReadCallHistoryFromMainUnit(link, folder, password);
    if (result == -1) return Refuse(ui, kCommunicationError);
    if (result == kCallHistoryFileMissing) return Refuse(ui, "\nファイルがありません。\n");
    PostProgress(ui, 100);
    ui.MessageBox(0, "\n内線着信履歴データの読込が正常に終了しました。\n",
                  "内線着信履歴データの読込の終了", MessageStyle::Information);
    if (!arguments.CsvFile.empty()) return SaveCallHistoryCsv(arguments.CsvFile, ui, clock) == 1;
    return true;
}

}  // namespace

bool RunMainUnitCommand(const MainUnitArguments& arguments,
                        const std::optional<std::string>& password, CConsoleUiPort& ui,
                        Clock& clock, CCipher* cipher) {
    std::string host;
    const HostCheck check = CheckHostText(arguments.Host, host);
    if (check != HostCheck::Ok) return Refuse(ui, HostCheckMessage(check));
    if (!password || !IsValidPassword(*password)) return Refuse(ui, kPasswordMessage);
    const std::optional<std::string> folder = WorkFolderOf(arguments.Folder, ui);
    if (!folder) return false;

    // The tables to write are loaded before any connection: a file that cannot be loaded ends
    // the command with the main unit untouched.
    if (arguments.Command == MainUnitCommand::WritePhoneBook) {
        const bool blocks = std::any_of(arguments.Selection.begin(),
                                        arguments.Selection.begin() + kWriteSelCount - 1,
                                        [](int entry) { return entry != 0; });
        if (blocks && !LoadTable(arguments.SpeedDialFile, kLocalFileSpeedDial, ui)) return false;
        if (arguments.Selection[kWriteSelCount - 1] != 0 &&
            !LoadTable(arguments.ExtensionFile, kLocalFileExtension, ui)) {
            return false;
        }
        ResetWorkingBanks();
    }

    CPassThroughCipher passThrough;
    CMainUnitLink link(ui, clock, cipher != nullptr ? *cipher : passThrough);
    link.SetHost(host, arguments.Port);
    switch (arguments.Command) {
        case MainUnitCommand::ReadPhoneBook:
            return ReadPhoneBookCommand(arguments, *folder, *password, link, ui, clock);
        case MainUnitCommand::WritePhoneBook:
            return WritePhoneBookCommand(arguments, *folder, *password, link, ui, clock);
        case MainUnitCommand::ReadHistory:
            return ReadHistoryCommand(arguments, *folder, *password, link, ui, clock);
    }
    return false;
}
