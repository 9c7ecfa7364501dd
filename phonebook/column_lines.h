// The column lines that follow the header record in the phone book record files. UTF-8 here;
// they are converted to CP932 where a file is written.
#pragma once

#include <string_view>

inline constexpr std::string_view kSpeedDialColumnLine =
    "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G";
inline constexpr std::string_view kExtensionColumnLine = "収容位置,内線番号,内線名称,ヨミガナ";
