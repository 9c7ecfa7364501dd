// MakeScriptFile: the script answer for a request path of the editor, produced in memory. Before
// generating it settles the editing banks: the first script after a submitted form commits the
// checked edits, any other one reloads the editing banks from what is committed.
//
// The search scripts (web/search_script.h) settle nothing: they read the banks as the pages show
// them.
//
// Touches the banks and the edit-check state: the caller holds the data lock.
#pragma once

#include <string>
#include <string_view>

// The page name of a request path: every "\hoshu\" and "\system\" removed, then every remaining
// backslash ("\hoshu\16tansyuku_01m.js" gives "16tansyuku_01m.js").
std::string ScriptPageName(std::string_view path);

// With DuplicateCheck on: when `modified` is 1 (a form was posted to the speed dial or the
// extension directory since the last script) WorkingBank is committed and `modified` becomes 0;
// otherwise the editing banks are reloaded from CommittedBank and the usage error is cleared.
// Then the page's script (limit 12000; `query` empty for none) goes into `script`. False, with
// `script` empty, when nothing is produced (the server answers 404).
bool MakeScriptFile(std::string_view path, std::string_view query, int& modified,
                    std::string& script);
