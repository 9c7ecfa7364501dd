// A field of the phone book as it is printed to a terminal: no byte of it may move the cursor,
// end a line, shift a TAB-separated column or start an escape sequence.
#pragma once

#include <string>
#include <string_view>

// The CP932 field with every control byte (below 0x20, 0x7F, and a lone 0x80, which converts to
// a C1 control) as a blank; the trail bytes of double-byte characters are left as they are.
std::string TerminalField(std::string_view cp932);
