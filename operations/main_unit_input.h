// The checks of what a user types before an operation against the main unit: the main unit's
// host name or IP address and the four-digit maintenance password. The desktop tool's dialogs
// and the command-line tool refuse the same texts with the same messages.
#pragma once

#include <string>
#include <string_view>

// Longest host text accepted, in characters.
constexpr int kMaxHostChars = 64;
// Digits of the maintenance password.
constexpr int kPasswordDigits = 4;

enum class HostCheck {
    Ok,
    Empty,       // nothing typed
    DoubleByte,  // a character beyond the half-width ones
    TooLong,     // more than kMaxHostChars characters
};

// Checks the host text (UTF-8). With Ok, cp932 receives the text as CP932 bytes for the link.
HostCheck CheckHostText(std::string_view utf8, std::string& cp932);

// The error message for a refused host (caption "エラー"); empty for Ok.
std::string_view HostCheckMessage(HostCheck check);

// True for exactly four ASCII digits.
bool IsValidPassword(std::string_view text);

// The error message for a refused password (caption "エラー").
inline constexpr std::string_view kPasswordMessage = "パスワードを入力してください。";
