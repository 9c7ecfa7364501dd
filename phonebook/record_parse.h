// The two parses of record-file text (the part after the header record): every line is put
// into CommittedBank through the put operations and their field rules. Both give the number of
// lines stored, so that a file that holds no table can be told from one that does.
#pragma once

#include <string_view>

// Speed-dial text: a column line, then lines "number,phone,name,reading,usage,group,trunk" in
// any order. Nothing is stored unless the first data line begins with "0," or "000".
// With mainUnitMode 1 names are taken as they are and the trunk group is the line's last
// character; with 0 a name is not cut inside a double-byte character and the trunk group is the
// seventh field when that is one character.
// The text replaces the entries it has lines for: they are emptied before the first put, and
// the usage lists are rebuilt from the bank, so that no entry is refused for a list place held
// by data this text replaces (a 31st member of a list within the text is still refused).
int ParseSpeedDialText(std::string_view text, int mainUnitMode);

// Extension text: a column line, then at most 278 lines "position,number,name,reading". Lines
// for positions 121-299 store nothing and are not counted.
int ParseExtensionText(std::string_view text);
