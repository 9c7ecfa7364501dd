// A sites file of the fleet backup: TOML parsed by the library, then every site's keys checked
// and the faults formatted.
#include "fuzz/fuzz_input.h"
#include "operations/site_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SiteList list = ParseSiteList(FuzzText(data, size), "/etc/vornex");
    (void)FormatSiteFaults("sites.toml", list.faults);
    for (const SiteEntry& site : list.sites) {
        if (site.name.empty() || site.host.empty() || site.name.find('/') != std::string::npos) {
            __builtin_trap();  // a site the reader let through without its checks
        }
    }
    return 0;
}
