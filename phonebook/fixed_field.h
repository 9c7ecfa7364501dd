// Helpers for the zero-terminated or zero-filled byte fields of the fixed-width records.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// The field's text: its bytes up to the first zero byte, or all of them when none is zero.
template <std::size_t N>
std::string_view FieldText(const std::array<char, N>& field) {
    std::size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return std::string_view(field.data(), length);
}

// Zero-fills the field and copies as much of the text as fits.
template <std::size_t N>
void SetFieldText(std::array<char, N>& field, std::string_view text) {
    field.fill('\0');
    std::copy_n(text.data(), std::min(N, text.size()), field.data());
}

// Zero-fills the field and copies at most N - 1 bytes of the text, so that the field always
// ends in a zero byte.
template <std::size_t N>
void SetTerminatedFieldText(std::array<char, N>& field, std::string_view text) {
    field.fill('\0');
    std::copy_n(text.data(), std::min(N - 1, text.size()), field.data());
}
