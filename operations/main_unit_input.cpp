#include "operations/main_unit_input.h"

#include <algorithm>
#include <optional>

#include "platform/text_encoding.h"

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Characters of UTF-8 text: every byte that does not continue a sequence starts one.
std::size_t Utf8Length(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

HostCheck CheckHostText(std::string_view utf8, std::string& cp932) {
    if (utf8.empty()) return HostCheck::Empty;
    // Text without a CP932 form holds a character beyond the half-width ones as well.
    const std::optional<std::string> bytes = Utf8ToCp932(utf8);
    if (!bytes) return HostCheck::DoubleByte;
    for (unsigned char byte : *bytes) {
        if (IsSjisLeadByte(byte)) return HostCheck::DoubleByte;
    }
    if (Utf8Length(utf8) > static_cast<std::size_t>(kMaxHostChars)) return HostCheck::TooLong;
    cp932 = *bytes;
    return HostCheck::Ok;
}

std::string_view HostCheckMessage(HostCheck check) {
    switch (check) {
        case HostCheck::Empty:
            return "\nホスト名または、IPアドレスを入力してください。\n";
        case HostCheck::DoubleByte:
            return "\nホスト名は半角英数字で入力してください。\n";
        case HostCheck::TooLong:
            return "\nホスト名は64文字以内で入力してください。\n";
        case HostCheck::Ok:
            break;
    }
    return {};
}

bool IsValidPassword(std::string_view text) {
    return text.size() == static_cast<std::size_t>(kPasswordDigits) &&
           std::all_of(text.begin(), text.end(), IsAsciiDigit);
}
