/*
 * Holds the three static copies of the phone book block and moves data between them: start-up
 * clears all three, a reset copies the committed block outward, and a commit brings only the
 * speed-dial table back.
 */
#include "phonebook/phone_book_bank.h"

#include <cstdio>

#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "platform/cleared_memory.h"

PhoneBookBank CommittedBank;
PhoneBookBank WorkingBank;
PhoneBookBank StagingBank;

void SetStartUpPhoneBook() {
    // Cleared without writing their pages: a bank costs memory once it is written.
    for (PhoneBookBank* bank : {&CommittedBank, &WorkingBank, &StagingBank}) {
        ClearMemory(bank, sizeof *bank);
    }
    for (int position : ExtensionPositions()) {
        if (position > 312) continue;  // 601-604 start empty
        char digits[12];
        std::snprintf(digits, sizeof digits, "%03d", position);
        auto slot = static_cast<std::size_t>(ExtensionSlot(position));
        // StagingBank gets no numbers here; ResetWorkingBanks is what copies them into it.
        SetFieldText(CommittedBank.Extension[slot].ExtensionNumber, digits);
        SetFieldText(WorkingBank.Extension[slot].ExtensionNumber, digits);
    }
}

void ResetWorkingBanks() {
    WorkingBank = CommittedBank;
    StagingBank = CommittedBank;
}

void CommitWorkingBank() { CommittedBank.SpeedDial = WorkingBank.SpeedDial; }
