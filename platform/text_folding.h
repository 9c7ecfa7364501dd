// The one folding of text for matching, shared by every search of the phone book.
//
// Two texts that differ only in width (full-width and half-width ASCII and katakana), in kana
// script (hiragana and katakana), in the form of a voiced mark (ﾀﾞ, ダ and だ) or in letter case
// fold to the same UTF-8 string, so that a search is a plain substring test on folded texts.
// Folding reads the stored CP932 bytes and gives a new string: what is stored is never changed.
// A phone number matches by its dial digits alone: DialDigitsForMatching.
#pragma once

#include <string>
#include <string_view>

// The folded form of CP932 bytes (a name or reading of the banks). Bytes that CP932 does not
// define, or codes Unicode would change, are carried as they are (see Cp932ToCarriedUtf8) and
// match only themselves.
std::string FoldCp932ForMatching(std::string_view cp932);

// The folded form of UTF-8 text (what a user typed on a terminal). Invalid bytes become U+FFFD.
std::string FoldUtf8ForMatching(std::string_view utf8);

// The digits, "*" and "#" of a text, in order, after width folding (０３ gives "03"): the form
// in which phone numbers are compared, so that 03-1234-5678 matches 0312345678.
std::string DialDigitsForMatching(std::string_view utf8);

// The digits, "*" and "#" of ASCII text (a stored phone number), in order, nothing folded.
std::string DialDigitsOf(std::string_view ascii);
