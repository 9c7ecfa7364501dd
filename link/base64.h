// Base64 with the standard alphabet (A-Z a-z 0-9 + /) and "=" as fill character, as the
// Authorization values of the main-unit exchange use it.
#pragma once

#include <string>
#include <string_view>

// Encodes with "=" fill to a multiple of four characters.
std::string Base64Encode(std::string_view bytes);

// Decodes groups of four characters: the first two give one byte, the third (unless "=" or
// missing) a second, the fourth (unless "=" or missing) a third. Decoding stops at the first
// "=" or at the end. Characters outside the alphabet are not refused: they count as 63.
std::string Base64Decode(std::string_view text);
