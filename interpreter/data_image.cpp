/*
 * Brings the shared globals to their starting state by calling the resets in a fixed order; the
 * start folder, annotation and duplicate switch are assigned directly.
 */
#include "interpreter/data_image.h"

#include <filesystem>
#include <system_error>

#include "interpreter/terminal_record.h"
#include "phonebook/edit_check.h"
#include "phonebook/header_record.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/usage_group_list.h"

std::string g_szStartDir;

void InitialiseInterpreterAreas() { ResetTerminals(); }

void InitialiseDataImage() {
    std::error_code ec;
    // Failure arrives in ec rather than as an exception, so the later steps still run.
    std::filesystem::path current = std::filesystem::current_path(ec);
    g_szStartDir = ec ? std::string() : current.string();

    SetStartUpPhoneBook();
    g_HeaderAnnotation = HeaderAnnotation::Blank();
    ClearUsageError();
    ClearDuplicates();
    InitialiseInterpreterAreas();

    DuplicateCheck = 1;
    EmptyUsageGroupList();
}
