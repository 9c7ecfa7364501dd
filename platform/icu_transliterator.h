// ICU's transliterators the text rules use, one instance a thread: building one reads ICU's rule
// data (slow), and an instance has state of its own, so each thread gets a copy of one built once.
#pragma once

#include <unicode/translit.h>

enum class IcuTransliteration {
    HiraganaToKatakana,    // "Hiragana-Katakana"
    FullwidthToHalfwidth,  // "Fullwidth-Halfwidth": katakana, letters and digits to half width
    LatinToAscii,          // "Latin-ASCII": ß to ss, accented letters to their base, and the like
};

// This thread's instance; nullptr when ICU cannot build it.
const icu::Transliterator* ThreadTransliterator(IcuTransliteration which);
