/*
 * Builds its message from the edit-check globals, which it only reads, so repeated calls give the
 * same text until another step changes them.
 */
#include "web/edit_result.h"

#include <cstdio>

#include "phonebook/edit_check.h"

std::optional<std::string> EditResultText() {
    char text[256];
    if (g_bUsageError) {
        std::snprintf(text, sizeof text,
                      "短縮番号 %04d の用途が「0」または範囲外に設定されています。",
                      g_nUsageErrorNumber);
        return std::string(text);
    }
    // Reached only when no usage error is pending, so a usage error hides any duplicates counted
    // at the same time.
    if (g_nDuplicateCount > 0) {
        std::snprintf(text, sizeof text,
                      "短縮番号%04d番と%04d番が重複して登録されています。\n"
                      "このままファイルの保存やダウンロードも可能ですが確認してください。",
                      g_DuplicatePair.Lower, g_DuplicatePair.Higher);
        return std::string(text);
    }
    return std::nullopt;
}

void ShowEditResult(UiPort& ui, WindowHandle owner) {
    if (std::optional<std::string> text = EditResultText()) {
        ui.MessageBox(owner, *text, "エラー", MessageStyle::Error);
    }
}
