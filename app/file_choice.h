// The platform's open and save dialogs for the local files, with the re-prompts of a choice
// that cannot be used.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <optional>

class UiPort;
class wxWindow;

// Titles of the two file dialogs.
inline constexpr const char* kLoadDialogTitle = "ファイルの選択";
inline constexpr const char* kSaveDialogTitle = "ファイルの保存";

// The open dialog ("ファイルの選択", no file name, the filter in "description|pattern|..." form)
// until the user cancels (nullopt) or chooses a file that can be loaded: a missing file or one
// that cannot be read gets its message and the dialog again.
std::optional<std::filesystem::path> ChooseFileToLoad(wxWindow* parent, UiPort& ui,
                                                      const wxString& filter);

// The save dialog ("ファイルの保存", no file name, overwrite prompt) until the user cancels
// (nullopt) or chooses a name that can be written. A name without an extension gets the one of
// the chosen filter (the first filter's for "*.*"), with the overwrite question when that file
// exists; a folder chosen as the file gets the message of an unreadable file and the dialog
// again.
std::optional<std::filesystem::path> ChooseFileToSave(wxWindow* parent, UiPort& ui,
                                                      const wxString& filter);
