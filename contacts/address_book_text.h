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
};

// A byte-order mark decides (UTF-8, UTF-16LE, UTF-16BE); without one, bytes that are valid UTF-8
// are UTF-8 and anything else is read as CP932. With `forced`, the bytes are read in that charset
// (a mark of that charset is dropped). Error when the bytes are not valid in the charset.
AddressBookText DecodeAddressBookText(std::string_view bytes,
                                      std::optional<TextCharset> forced = std::nullopt);
