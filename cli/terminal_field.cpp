/*
 * Blanks control bytes one for one, so the field keeps its length.
 */
#include "cli/terminal_field.h"

#include "platform/text_encoding.h"

std::string TerminalField(std::string_view cp932) {
    std::string field(cp932);
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        // A trail below 0x40 is not skipped: after 0x81 0x0A the line feed is still blanked.
        if (IsSjisLeadByte(byte) && i + 1 < field.size() &&
            static_cast<unsigned char>(field[i + 1]) >= 0x40) {
            ++i;
        } else if (byte < 0x20 || byte == 0x7F || byte == 0x80) {
            field[i] = ' ';
        }
    }
    return field;
}
