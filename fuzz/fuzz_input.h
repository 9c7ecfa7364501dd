// The input of a fuzz target as the text the parsers take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline std::string_view FuzzText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
