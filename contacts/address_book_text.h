// The text of an address book file: its encoding found (or given) and the bytes turned into UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text_encoding.h"

struct AddressBookText {
    std::string Utf8;     // without a byte-order mark
    TextCharset Charset;  // what the file was written in
    std::string Error;    // why the bytes cannot be read; empty when they can
    std::string Note;     // how the charset was chosen when the bytes allowed two; else empty
};

// A byte-order mark decides (UTF-8, UTF-16LE, UTF-16BE); without one, bytes that are valid UTF-8
// are UTF-8 and anything else is read as CP932. Bytes valid in both are UTF-8 unless read so
// they give characters no address book of this system holds (Cyrillic, Greek and the like, as
// CP932's half-width kana pairs do: "ﾐｷ" is UTF-8's "з") while CP932 gives Japanese text; when
// neither reads well, Error asks for the encoding. With `forced`, the bytes are read in that
// charset (a mark of that charset is dropped). Error when the bytes are not valid in the charset.
AddressBookText DecodeAddressBookText(std::string_view bytes,
                                      std::optional<TextCharset> forced = std::nullopt);
