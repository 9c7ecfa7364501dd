// The column lines that follow the header record in the record files and work files. UTF-8 here;
// they are converted to CP932 where a file is written.
#pragma once

#include <string_view>

inline constexpr std::string_view kSpeedDialColumnLine =
    "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G";
inline constexpr std::string_view kExtensionColumnLine = "収容位置,内線番号,内線名称,ヨミガナ";
// The column line of the call-history work file (naityaklog.txt), with ASCII slashes.
inline constexpr std::string_view kCallHistoryWorkColumnLine =
    "項番,発信日付,発信時刻,呼出終了時刻,発信者内線番号,発信者名称,発信者種別,呼出先名称/"
    "内線番号,応答種別,折り返し発信者名称/内線番号,応答者名称/内線番号,応答者種別,終話時刻,"
    "通話時間,電話機グループ番号,理由コード";
