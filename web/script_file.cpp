#include "web/script_file.h"

#include "phonebook/edit_check.h"
#include "phonebook/phone_book_bank.h"
#include "web/script_generator.h"

namespace {

void RemoveAll(std::string& text, std::string_view part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
}

}  // namespace

std::string ScriptPageName(std::string_view path) {
    std::string name(path);
    RemoveAll(name, "\\hoshu\\");
    RemoveAll(name, "\\system\\");
    RemoveAll(name, "\\");
    return name;
}

bool MakeScriptFile(std::string_view path, std::string_view query, int& modified,
                    std::string& script) {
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
    return !script.empty();
}
