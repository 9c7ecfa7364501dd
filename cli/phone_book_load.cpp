/*
 * Runs the file check before the load in both functions, so that a file the check refuses never
 * reaches LoadLocalFile; they differ in what follows a success or a failure.
 */
#include "cli/phone_book_load.h"

#include "cli/console_ui_port.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "platform/chosen_file_check.h"

bool LoadPhoneBook(const std::filesystem::path& path, int kind, UiPort& ui) {
    if (!CheckChosenFileForLoad(path, ui)) return false;
    if (!LoadLocalFile(path, kind, ui)) return false;
    // Reached only after a successful load, so a refused file leaves the working banks as they
    // were.
    ResetWorkingBanks();
    return true;
}

bool LoadNamedPhoneBook(const std::filesystem::path& path, int kind, CConsoleUiPort& ui) {
    // Convert and dump read CommittedBank alone: the editor's banks are left untouched.
    if (CheckChosenFileForLoad(path, ui) && LoadLocalFile(path, kind, ui)) return true;
    ui.Note("nothing loaded from " + path.string());
    return false;
}
