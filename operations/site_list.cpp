/*
 * Parses the TOML text, then checks it site by site, collecting faults instead of stopping at the
 * first, so one run can report several mistakes. Problems with the document's overall shape end
 * the work early, because there are no usable tables to check. CSiteReader fills one entry and
 * adds its faults to the shared list; entries without a fault are then compared with the accepted
 * names and hosts. Callers must look at the faults, since the list may still hold the good sites
 * beside them.
 */
#include "operations/site_list.h"

#include <toml++/toml.h>

#include <algorithm>
#include <map>
#include <set>

#include "operations/main_unit_input.h"
#include "platform/file_bytes.h"

namespace {

constexpr std::size_t kMaxSites = 1000;

int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// A name becomes a folder of the backup: no separator, no "." or ".." and nothing hidden.
std::string NameProblem(std::string_view name) {
    if (name.empty()) return "name is empty";
    if (name.size() > kMaxSiteName) {
        return std::string("name is longer than ") + std::to_string(kMaxSiteName) + " characters";
    }
    if (name.front() == '.' || name.front() == '-') return "name must not begin with '.' or '-'";
    if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) {
        return "name may hold only letters, digits, '.', '_' and '-'";
    }
    return {};
}

// Accepts ASCII letters, digits and '_' with no leading digit: "SITE_1" passes, "1_SITE" does not.
bool IsVariableName(std::string_view name) {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// Holds references to the base folder and the fault list, so both must outlive the reader. One
// reader serves all the sites of a file.
class CSiteReader {
  public:
    CSiteReader(const std::filesystem::path& base, std::vector<SiteFault>& faults)
        : m_base(base), m_faults(faults) {}

    // One [[site]] table; false when it has a fault (each one recorded).
    bool Read(const toml::table& table, int line, SiteEntry& site) {
        // The fault count on entry is the yardstick for the result: the list already holds faults
        // of earlier sites, so only growth during this call makes the site bad.
        const std::size_t before = m_faults.size();
        site.line = line;
        for (auto&& [key, value] : table) {
            const std::string_view name = key.str();
            if (name == "name") {
                if (Text(value, "name", site.name)) {
                    if (std::string problem = NameProblem(site.name); !problem.empty()) {
                        Fault(value, problem);
                    }
                }
            } else if (name == "host") {
                if (Text(value, "host", site.host)) CheckHost(value, site.host);
            } else if (name == "port") {
                // value_exact does no conversion, so 9000.0 or "9000" is a fault and not a port.
                // The range is checked on 64 bits, before the narrowing to int.
                const auto port = value.value_exact<std::int64_t>();
                if (!value.is_integer() || !port || *port < 1 || *port > 65535) {
                    Fault(value, "port must be a whole number from 1 to 65535");
                } else {
                    site.port = static_cast<int>(*port);
                }
            } else if (name == "password_file") {
                std::string path;
                if (Text(value, "password_file", path)) {
                    if (path.empty()) {
                        Fault(value, "password_file is empty");
                    } else {
                        // A relative path is joined to the base: "../keys/a" under /etc/vornex
                        // gives /etc/keys/a. An absolute path replaces the base. The normalising
                        // works on the text alone and does not touch the disk.
                        site.passwordFile = (m_base / path).lexically_normal();
                    }
                }
            } else if (name == "password_env") {
                if (Text(value, "password_env", site.passwordVariable) &&
                    !IsVariableName(site.passwordVariable)) {
                    Fault(value, "password_env must be an environment variable's name");
                }
            } else if (name == "read") {
                ReadParts(value, site);
            } else if (name == "cipher_library") {
                if (Text(value, "cipher_library", site.cipherLibrary) &&
                    site.cipherLibrary.empty()) {
                    Fault(value, "cipher_library is empty");
                }
            } else {
                // Unknown keys are faults, so a misspelt optional key such as "prot" is reported
                // and does not silently leave the default in force.
                Fault(value, std::string("unknown key '") + std::string(name) + "'");
            }
        }
        // Missing keys have no node of their own, so these faults carry the line of the site's
        // table.
        if (!table.contains("name")) Fault(line, "the site has no name");
        if (!table.contains("host")) Fault(line, "the site has no host");
        const bool file = table.contains("password_file");
        const bool variable = table.contains("password_env");
        // Equal flags mean both keys or neither. Presence is what counts here, so a key with a bad
        // value gets its own fault but not this one as well.
        if (file == variable) {
            Fault(line, "the site needs exactly one of password_file and password_env");
        }
        return m_faults.size() == before;
    }

  private:
    void Fault(int line, std::string text) { m_faults.push_back({line, std::move(text)}); }
    void Fault(const toml::node& node, std::string text) { Fault(LineOf(node), std::move(text)); }

    // Writes to out only on success; on failure the fault is already recorded, and callers skip
    // their further checks.
    bool Text(const toml::node& node, std::string_view key, std::string& out) {
        const auto text = node.value<std::string>();
        if (!node.is_string() || !text) {
            Fault(node, std::string(key) + " must be a text in quotes");
            return false;
        }
        // TOML can write a zero character as an escape, but C functions that take the text, such
        // as getenv and open, would stop at it and use a shorter name than the one checked.
        if (text->find('\0') != std::string::npos) {
            Fault(node, std::string(key) + " must not hold a zero character");
            return false;
        }
        out = *text;
        return true;
    }

    void CheckHost(const toml::node& node, const std::string& host) {
        std::string bytes;
        // Only the verdict is used here; the bytes are dropped.
        const HostCheck check = CheckHostText(host, bytes);
        if (check == HostCheck::Empty) {
            Fault(node, "host is empty");
        } else if (check != HostCheck::Ok) {
            Fault(node,
                  "host must be a host name or IPv4 address of at most 64 half-width "
                  "characters");
        } else if (host.front() == '-' || !std::all_of(host.begin(), host.end(), IsNameCharacter)) {
            Fault(node, "host may hold only letters, digits, '.', '_' and '-'");
        }
    }

    void ReadParts(const toml::node& node, SiteEntry& site) {
        const toml::array* parts = node.as_array();
        if (parts == nullptr || parts->empty()) {
            Fault(node, "read must be a list of \"phone-book\" and \"call-history\"");
            return;
        }
        // A list replaces the default of reading both parts, so both are switched off first:
        // ["call-history"] leaves the phone book unread. An empty list was refused above, and
        // naming a part twice changes nothing.
        site.readPhoneBook = false;
        site.readCallHistory = false;
        for (const toml::node& part : *parts) {
            const auto text = part.value<std::string>();
            if (part.is_string() && text == "phone-book") {
                site.readPhoneBook = true;
            } else if (part.is_string() && text == "call-history") {
                site.readCallHistory = true;
            } else {
                Fault(part, "read takes \"phone-book\" and \"call-history\" only");
            }
        }
    }

    const std::filesystem::path& m_base;
    std::vector<SiteFault>& m_faults;
};

}  // namespace

SiteList ParseSiteList(std::string_view bytes, const std::filesystem::path& baseFolder) {
    SiteList list;
    toml::table root;
    try {
        // The parser throws at the first syntax error, so a malformed file yields a single fault.
        root = toml::parse(bytes);
    } catch (const toml::parse_error& error) {
        list.faults.push_back(
            {static_cast<int>(error.source().begin.line), std::string(error.description())});
        return list;
    }
    for (auto&& [key, value] : root) {
        if (key.str() != "site") {
            list.faults.push_back({LineOf(value), std::string("unknown key '") +
                                                      std::string(key.str()) +
                                                      "' (sites are [[site]] tables)"});
        }
    }
    const toml::node_view<toml::node> sites = root["site"];
    const toml::array* array = sites.as_array();
    // A missing key makes the view false and falls through to the "no [[site]] table" fault; this
    // branch is for a key that is present in another form, such as site = "a".
    if (sites && (array == nullptr || !array->is_array_of_tables())) {
        list.faults.push_back({LineOf(*sites.node()), "site must be written as [[site]] tables"});
        return list;
    }
    if (array == nullptr || array->empty()) {
        list.faults.push_back({0, "no [[site]] table"});
        return list;
    }
    if (array->size() > kMaxSites) {
        list.faults.push_back(
            {0, std::string("more than ") + std::to_string(kMaxSites) + " sites"});
        return list;
    }
    CSiteReader reader(baseFolder, list.faults);
    // The line of each accepted name and the owner of each host and port pair, kept for the
    // duplicate messages. The same host with two different ports counts as two sites.
    std::map<std::string, int> names;
    std::map<std::pair<std::string, int>, std::string> hosts;
    for (const toml::node& node : *array) {
        // as_table cannot give null here, because the array was checked to hold tables only.
        const toml::table& table = *node.as_table();
        const int line = LineOf(table);
        SiteEntry site;
        // A site with a fault of its own is entered in neither map, so later sites are not
        // compared with it.
        if (!reader.Read(table, line, site)) continue;
        if (auto [at, fresh] = names.emplace(site.name, line); !fresh) {
            list.faults.push_back({line, "name '" + site.name + "' is already the site's at line " +
                                             std::to_string(at->second)});
            continue;
        }
        if (auto [at, fresh] = hosts.emplace(std::pair(site.host, site.port), site.name); !fresh) {
            list.faults.push_back({line, "host " + site.host + " port " +
                                             std::to_string(site.port) + " is already site '" +
                                             at->second + "'"});
            continue;
        }
        list.sites.push_back(std::move(site));
    }
    std::stable_sort(list.faults.begin(), list.faults.end(),
                     [](const SiteFault& a, const SiteFault& b) { return a.line < b.line; });
    return list;
}

SiteList ReadSiteListFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return {{}, {{0, "not a regular file that can be read"}}};
    }
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return {{}, {{0, "cannot be read"}}};
    // Made absolute first, because the parent of a bare "sites.toml" is empty and relative
    // password files would then depend on the working directory at the time they are opened.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return ParseSiteList(*bytes, absolute.parent_path());
}

std::string FormatSiteFaults(const std::filesystem::path& path,
                             const std::vector<SiteFault>& faults) {
    std::string text;
    for (const SiteFault& fault : faults) {
        text += path.string();
        if (fault.line > 0) {
            text += ':';
            text += std::to_string(fault.line);
        }
        text += ": ";
        text += fault.text;
        text += '\n';
    }
    return text;
}
