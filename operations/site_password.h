// The maintenance password of a site of the fleet backup: from its own file, which only its
// owner may read (as a private key of a remote shell), or from an environment variable. The
// password is never part of a message: a fault names the file or the variable alone.
#pragma once

#include <optional>
#include <string>

#include "operations/site_list.h"

struct SitePassword {
    std::optional<std::string> password;
    std::string fault;  // "FILE: reason" or "VARIABLE: reason" when password is empty
};

// Reads the site's password. A file must be a regular file without any permission for its group
// or others; its first line (without CR LF) is the password, which must be four digits.
SitePassword ReadSitePassword(const SiteEntry& site);
