// The report of a fleet backup run: per site what changed since its previous backup, or why it
// failed; as text for a person and as one JSON line per site for monitoring. UTF-8.
#pragma once

#include <string>
#include <vector>

#include "operations/site_changes.h"

struct SiteReport {
    std::string name;
    bool read = false;    // the main unit was read and its backup saved
    std::string failure;  // why not, when not read
    SiteChanges changes;  // when read
};

// "NAME: failed: ...", "NAME: unchanged", "NAME: first backup" or "NAME: N changes" followed by
// one indented line per entry ("  0012 changed: OLD NAME (OLD NUMBER) -> NEW NAME (NEW
// NUMBER)", "  E101 added: ..."), and the count of new call-history records.
std::string FormatSiteReportText(const SiteReport& report);
// One JSON object on one line: {"site":..., "status":"ok"|"failed", ...}.
std::string FormatSiteReportJson(const SiteReport& report);
