/*
 * Holds the byte rules that decide what a field may contain and how its digits are read. The
 * cleaning functions change fixed fields in place, while the number and cut functions only look at
 * a text and return a value.
 */
#include "phonebook/field_rules.h"

#include "platform/text_encoding.h"

void CleanName(std::array<char, 21>& name) {
    for (std::size_t i = 0; i < 20 && name[i] != '\0'; ++i) {
        auto byte = static_cast<unsigned char>(name[i]);
        // The second byte may have the value of a backslash, and blanking it would destroy the
        // character. A second byte below 0x20 is not skipped, so the next round blanks it.
        if (((byte >= 0x80 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFE)) && i + 1 < 20 &&
            static_cast<unsigned char>(name[i + 1]) >= 0x20) {
            ++i;  // the second byte of a double-byte character stays as it is
        } else if (IsBlankedCharacter(name[i])) {
            name[i] = ' ';
        }
    }
}

bool CheckReading(std::array<char, 21>& reading, std::size_t scanLength) {
    for (std::size_t i = 0; i < scanLength && i < reading.size() && reading[i] != '\0'; ++i) {
        auto byte = static_cast<unsigned char>(reading[i]);
        // Earlier bytes may already be blanks at this point, so the array must not be used after
        // false.
        if (byte >= 0x80 && byte <= 0xA0) return false;
        if (IsBlankedCharacter(reading[i])) reading[i] = ' ';
    }
    return true;
}

namespace {

bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

int UsageValue(std::string_view usage) {
    if (usage.size() != 1 && usage.size() != 3) return 0;
    if (!AllDigits(usage)) return -1;
    int value = 0;
    for (char c : usage) value = value * 10 + (c - '0');
    return value;
}

bool IsValidUsage(int usage) { return usage == 1 || usage == 2 || (usage >= 101 && usage <= 120); }

// The default of nine digits keeps the value at 999999999 or less, which fits a 32-bit int.
int LeadingNumber(std::string_view text, std::size_t maxDigits) {
    int value = 0;
    std::size_t digits = 0;
    while (digits < maxDigits && digits < text.size() && text[digits] >= '0' &&
           text[digits] <= '9') {
        value = value * 10 + (text[digits] - '0');
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

int NumericUsage(std::string_view usage) {
    int value = LeadingNumber(usage);
    return value < 0 ? 0 : value;
}

std::size_t SjisCutLength(std::string_view text, std::size_t width) {
    if (width == 0) return 0;
    if (text.size() < width) return text.size();
    std::size_t leads = 0;
    // Second bytes can lie in the lead range too, so the run before the cut is counted: one such
    // byte at width 10 gives 9, two give 10.
    for (std::size_t i = width; i > 0 && IsSjisLeadByte(static_cast<unsigned char>(text[i - 1]));
         --i) {
        ++leads;
    }
    return leads % 2 == 1 ? width - 1 : width;
}

std::string FilterFileReading(std::string_view reading) {
    std::string result;
    for (char c : reading) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte >= 0xE0) break;
        // A comma passes here and becomes a blank in CheckReading.
        result += (c != ',' && IsBlankedCharacter(c)) ? ' ' : c;
    }
    return result;
}
