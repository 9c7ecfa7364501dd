/*
 * Escapes CP932 text for a double-quoted JavaScript string in one pass from left to right.
 * AppendScriptString decides whether a byte stands alone or leads a pair: single bytes go through
 * AppendSingle, accepted pairs are copied unescaped. Nothing is remembered between calls, so a
 * character split over two calls loses its lead byte to "?".
 */
#include "web/script_string.h"

#include <cstdio>

#include "platform/text_encoding.h"

namespace {

bool IsTrailByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// A pair whose trail byte is 0x5C is a character only when CP932 maps it; otherwise the browser
// reads the lead byte as a stray and the 0x5C as a backslash.
bool IsCharacter(unsigned char lead, unsigned char trail) {
    if (!IsTrailByte(trail)) return false;
    if (trail != 0x5C) return true;
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    return Cp932ToUtf8(std::string_view(pair, 2)).has_value();
}

void AppendSingle(std::string& out, unsigned char byte) {
    switch (byte) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\n':
            out += "\\n";
            return;
        case '<':
            out += "\\x3C";
            return;
        default:
            break;
    }
    // The escape has exactly two hex digits, so a digit that follows is not drawn into it: 0x01
    // before "2" gives \x012, read as 0x01 and then "2".
    if (byte < 0x20 || byte == 0x7F) {
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        out += escape;
        return;
    }
    out += static_cast<char>(byte);
}

}  // namespace

void AppendScriptString(std::string& out, std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto byte = static_cast<unsigned char>(value[i]);
        if (!IsSjisLeadByte(byte)) {
            AppendSingle(out, byte);
            continue;
        }
        if (i + 1 < value.size() && IsCharacter(byte, static_cast<unsigned char>(value[i + 1]))) {
            out += value.substr(i, 2);
            ++i;
            continue;
        }
        // Only the lead byte is consumed; the next byte takes its own turn, so 0x81 before a
        // double quote gives "?" and an escaped quote.
        out += '?';
    }
}

std::string ScriptString(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    AppendScriptString(out, value);
    return out;
}
