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
    // Call-history records new to the archive of the site's main unit; -1 when the run added
    // none to an archive (no archive of that main unit, or its call history not read).
    int archivedCallRecords = -1;
};

// "NAME: failed: ...", "NAME: unchanged", "NAME: first backup" or "NAME: N changes" followed by
// one indented line per entry ("  0012 changed: OLD NAME (OLD NUMBER) -> NEW NAME (NEW
// NUMBER)", "  E101 added: ..."), and the count of new call-history records; then, when the call
// history went into an archive, "  call-history archive: N new records".
std::string FormatSiteReportText(const SiteReport& report);
// One JSON object on one line: {"site":..., "status":"ok"|"failed", ...}.
std::string FormatSiteReportJson(const SiteReport& report);
