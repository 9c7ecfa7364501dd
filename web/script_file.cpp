/*
 * Maps a request path to a script text. Search scripts branch off before the banks are settled and
 * leave modified alone; for the other pages the settling has to come before GenerateScript, so
 * that values are not read from unsettled banks.
 */
#include "web/script_file.h"

#include "phonebook/edit_check.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/text_replace.h"
#include "web/script_generator.h"
#include "web/search_script.h"

std::string ScriptPageName(std::string_view path) {
    std::string name = ReplaceAll(path, "\\hoshu\\", "");
    name = ReplaceAll(name, "\\system\\", "");
    return ReplaceAll(name, "\\", "");
}

bool MakeScriptFile(std::string_view path, std::string_view query, int& modified,
                    std::string& script) {
    // The search scripts read the banks as the pages show them and settle nothing.
    if (const std::string name = ScriptPageName(path); IsSearchScriptName(name)) {
        return MakeSearchScript(name, query, script);
    }
    if (DuplicateCheck != 0) {
        if (modified == 1) {
            CommitWorkingBank();
            modified = 0;
        } else {
            ResetWorkingBanks();
            ClearUsageError();
        }
    }
    GenerateScript(ScriptPageName(path), script, kScriptLimit,
                   query.empty() ? std::nullopt : std::optional<std::string_view>(query));
    // The result of GenerateScript is not used: a script cut short at the limit is still an
    // answer, and only an empty one counts as not produced.
    return !script.empty();
}
