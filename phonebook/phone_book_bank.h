// The phone book block: 12,048 records of 79 bytes, laid out as the main unit lays them out.
// Records 0 to 9999 are the speed-dial entries of those numbers; the rest is the extension area,
// whose slots are chosen by the position map (extension_directory.h).
//
// Three copies of the block live in static storage for the whole process:
//   CommittedBank  what was read from the main unit or loaded from a file, and what is written;
//   WorkingBank    the browser editor's checked edits while duplicate registration is refused;
//   StagingBank    the browser editor's submitted edits before they are checked.
#pragma once

#include <array>
#include <cstddef>

constexpr std::size_t kPhoneBookRecordSize = 79;
constexpr std::size_t kPhoneBookRecordCount = 12048;
constexpr int kSpeedDialCount = 10000;  // numbers 0000 to 9999
constexpr int kExtensionAreaRecords = 2048;

// One speed-dial entry as stored in a bank.
struct SpeedDialEntry {
    std::array<char, 25> PhoneNumber;  // up to 24 DialCodes, two per byte, in bytes 0-11
    std::array<char, 21> Reading;      // single-byte characters, zero-terminated or zero-filled
    std::array<char, 21> Name;         // CP932 text, zero-terminated or zero-filled
    std::array<char, 4> Reserved;
    std::array<char, 4> Usage;           // "", "0", "1", "2" or "101" to "120"
    std::array<char, 3> SpeedDialGroup;  // "01" to "15"
    unsigned char TrunkGroup;            // binary 0 to 6
};
static_assert(sizeof(SpeedDialEntry) == kPhoneBookRecordSize);
static_assert(offsetof(SpeedDialEntry, PhoneNumber) == 0);
static_assert(offsetof(SpeedDialEntry, Reading) == 25);
static_assert(offsetof(SpeedDialEntry, Name) == 46);
static_assert(offsetof(SpeedDialEntry, Reserved) == 67);
static_assert(offsetof(SpeedDialEntry, Usage) == 71);
static_assert(offsetof(SpeedDialEntry, SpeedDialGroup) == 75);
static_assert(offsetof(SpeedDialEntry, TrunkGroup) == 78);

// One extension-directory slot: the same places, three of them used.
struct ExtensionEntry {
    std::array<char, 25> ExtensionNumber;  // up to 4 characters, zero-padded
    std::array<char, 21> Reading;          // up to 10 single-byte characters
    std::array<char, 21> ExtensionName;    // up to 10 bytes of CP932 text
    std::array<char, 12> Unused;
};
static_assert(sizeof(ExtensionEntry) == kPhoneBookRecordSize);
static_assert(offsetof(ExtensionEntry, ExtensionNumber) == 0);
static_assert(offsetof(ExtensionEntry, Reading) == 25);
static_assert(offsetof(ExtensionEntry, ExtensionName) == 46);

// How an entry travels between the model and its users: the places of SpeedDialEntry, with the
// phone number as text. The trunk group is a binary 0-6 when handed to a put operation and an
// ASCII digit when a get operation returns it. For the extension directory the extension number
// sits at the phone number's place.
struct ExchangeRecord {
    std::array<char, 25> PhoneNumber;  // up to 24 characters, zero-terminated
    std::array<char, 21> Reading;
    std::array<char, 21> Name;
    std::array<char, 4> Reserved;
    std::array<char, 4> Usage;
    std::array<char, 3> SpeedDialGroup;
    unsigned char TrunkGroup;

    // A record with every byte zero.
    static ExchangeRecord Empty() { return ExchangeRecord{}; }
    bool operator==(const ExchangeRecord&) const = default;
};
static_assert(sizeof(ExchangeRecord) == kPhoneBookRecordSize);
static_assert(offsetof(ExchangeRecord, Reading) == 25);
static_assert(offsetof(ExchangeRecord, Name) == 46);
static_assert(offsetof(ExchangeRecord, Usage) == 71);
static_assert(offsetof(ExchangeRecord, SpeedDialGroup) == 75);
static_assert(offsetof(ExchangeRecord, TrunkGroup) == 78);

struct PhoneBookBank {
    std::array<SpeedDialEntry, kSpeedDialCount> SpeedDial;
    std::array<ExtensionEntry, kExtensionAreaRecords> Extension;
};
static_assert(sizeof(PhoneBookBank) == kPhoneBookRecordCount * kPhoneBookRecordSize);
static_assert(offsetof(PhoneBookBank, Extension) == kSpeedDialCount * kPhoneBookRecordSize);

extern PhoneBookBank CommittedBank;
extern PhoneBookBank WorkingBank;
extern PhoneBookBank StagingBank;

// The start-up content: all three banks zero, then the extension numbers of positions 101-120
// and 301-312 set to the position's own three digits in CommittedBank and WorkingBank.
void SetStartUpPhoneBook();

// Copies CommittedBank into WorkingBank and StagingBank (after a read or a load).
void ResetWorkingBanks();

// Copies the speed-dial table of WorkingBank into CommittedBank. The extension area of
// CommittedBank is kept: extension-directory edits are stored there directly and would
// otherwise be lost by the commit.
void CommitWorkingBank();
