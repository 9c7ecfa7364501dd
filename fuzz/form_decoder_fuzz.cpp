// A submitted editor form: any body decodes without harm, and the usage lists stay consistent
// (each count matches its members, a number is in at most one list). The banks carry over from
// one input to the next, as they do between a user's submissions.
#include <cstdlib>
#include <set>

#include "fuzz/fuzz_input.h"
#include "interpreter/data_image.h"
#include "phonebook/edit_check.h"
#include "phonebook/usage_group_list.h"
#include "web/form_decoder.h"

namespace {

void CheckUsageLists() {
    std::set<int> seen;
    for (const UsageGroup& group : UsageGroupList) {
        int members = 0;
        for (std::int32_t number : group.Members) {
            if (number == -1) continue;
            if (number < 0 || number > 9999 || !seen.insert(number).second) std::abort();
            ++members;
        }
        if (members != group.Count) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        InitialiseDataImage();
        return true;
    }();
    (void)started;
    std::string_view body = FuzzText(data, size);
    // A leading "!" submits with duplicate registration allowed.
    DuplicateCheck = 1;
    if (body.starts_with("!")) {
        DuplicateCheck = 0;
        body.remove_prefix(1);
    }
    ClearUsageError();
    DecodeForm(body);
    if (g_bUsageError && (g_nUsageErrorNumber < 0 || g_nUsageErrorNumber > 9999)) std::abort();
    CheckUsageLists();
    return 0;
}
