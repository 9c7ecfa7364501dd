// UTF-8 text made CP932 for a field that can hold nothing else (an imported name): a character
// CP932 has no code for becomes its nearest form that it has, else one '?'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CharacterReplacement {
    std::string Character;  // UTF-8, as it stood
    std::string Nearest;    // UTF-8, what took its place ("ss", "e", "?")
};

// The text in CP932: each character CP932 cannot hold becomes its compatibility form (ICU's
// NFKC) when CP932 holds that, else its Latin-to-ASCII transliteration (ß as "ss", é as "e"),
// else one '?' (never one a byte). `replaced` gets each such character once, in order. Text that
// is not valid UTF-8 gives '?' for each byte that begins no character.
std::string Utf8ToNearestCp932(std::string_view utf8, std::vector<CharacterReplacement>& replaced);
