// The values behind one generated field name: the phone book banks, the call-history table or
// the data-setting interpreter, chosen by the name's kind. Reads the banks as they stand; the
// caller holds the data lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "phonebook/phone_book_bank.h"

// The bank the speed-dial pages show: CommittedBank when DuplicateCheck is off, StagingBank while
// a usage error is pending, else WorkingBank.
PhoneBookBank& SpeedDialSourceBank();

struct ValueList {
    std::vector<std::string> values;  // CP932 bytes, not yet escaped
    // True when the source gave nothing usable: every index then reads as an empty value, so
    // that the array keeps its length.
    bool failed = false;
};

// The key of a name: the name up to, not including, its first "n".
std::string_view ValueKeyOf(std::string_view name);

// The values of the key to which `name` belongs:
//  m070_NNNN  the speed-dial entry (phone number, name, reading, usage, group, trunk digit) from
//             CommittedBank when DuplicateCheck is off, StagingBank while a usage error is pending,
//             else WorkingBank;
//  m072_PPP   the extension directory position (extension number, name, reading);
//  m073_NNNN  the call-history record (its fifteen values);
//  m1.., h..  typed into the interpreter; i92/i14 entries of the interpreter's image;
//  w..        no values.
ValueList FetchValueList(std::string_view name);

// The index of a name's value in its list: for m073 names the two digits after a third-last "n",
// minus 1; for the others the digit after a second-last "n", minus 1; else 0. -1 when that is not
// a digit.
int ValueIndexOf(std::string_view name);
