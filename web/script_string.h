// Text placed between the double quotes of a JavaScript string in a generated script, so that a
// value from a main unit or a file can never end the string or start markup.
#pragma once

#include <string>
#include <string_view>

// Appends the value (CP932 bytes) escaped for a double-quoted JavaScript string: a double quote,
// a backslash, CR, LF, "<" and the other control bytes get escapes. A double-byte character is
// copied whole, so the trail byte 0x5C of ソ or 表 stays as it is. A lead byte that does not
// begin a character the browser would read as one becomes "?", so that the byte after it is
// escaped as what the browser will see. Ordinary values come out unchanged.
void AppendScriptString(std::string& out, std::string_view value);

std::string ScriptString(std::string_view value);
