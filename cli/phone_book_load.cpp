#include "cli/phone_book_load.h"

#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "platform/chosen_file_check.h"

bool LoadPhoneBook(const std::filesystem::path& path, int kind, UiPort& ui) {
    if (!CheckChosenFileForLoad(path, ui)) return false;
    if (!LoadLocalFile(path, kind, ui)) return false;
    ResetWorkingBanks();
    return true;
}
