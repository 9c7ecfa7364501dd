#include "contacts/contact_import.h"

#include <cstdio>

#include "contacts/contact_text.h"
#include "platform/file_bytes.h"

namespace {

std::string RangeText(SpeedDialRange range) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%04d", range.First, range.Last);
    return text;
}

}  // namespace

ContactImport PlanContactImportFile(const std::filesystem::path& path,
                                    std::optional<TextCharset> encoding,
                                    const ContactImportOptions& options) {
    ContactImport import;
    std::error_code ec;
    std::optional<std::string> bytes;
    if (std::filesystem::is_regular_file(path, ec)) bytes = ReadWholeFile(path);
    if (!bytes) {
        import.Error = path.string() + ": cannot be read";
        return import;
    }
    import.Read = ReadAddressBook(*bytes, path, encoding);
    if (!import.Read.Error.empty()) {
        import.Error = path.string() + ": " + import.Read.Error;
        return import;
    }
    if (import.Read.Book.Contacts.empty()) {
        import.Error = path.string() + ": no contact found";
        return import;
    }
    import.Plan = PlanContactImport(CommittedBank, import.Read.Book.Contacts, options);
    const std::vector<int>& lines = import.Read.Book.SourceLines;
    for (std::size_t i = 0; i < import.Plan.Records.size() && i < lines.size(); ++i) {
        import.Plan.Records[i].SourceLine = lines[i];
    }
    if (const int shortfall = import.Plan.Shortfall(); shortfall > 0) {
        import.Error = "too few free numbers in " + RangeText(options.Into) + ": " +
                       std::to_string(import.Plan.NeededNumbers) + " needed, " +
                       std::to_string(import.Plan.FreeNumbers) + " free (" +
                       std::to_string(shortfall) + " short); nothing stored";
    }
    return import;
}

std::vector<std::string> ContactImportReport(const ContactImport& import) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < import.Plan.Records.size(); ++i) {
        const RecordPlacement& record = import.Plan.Records[i];
        lines.push_back(
            PrintableText(std::to_string(i + 1) + " " + record.Name + ": " + record.Report()));
    }
    return lines;
}

std::string ContactImportSummary(const ImportPlan& plan) {
    return std::to_string(plan.Count(EntryOutcome::Imported)) + " imported, " +
           std::to_string(plan.Count(EntryOutcome::Updated)) + " updated, " +
           std::to_string(plan.Count(EntryOutcome::Duplicate)) + " skipped, " +
           std::to_string(plan.RefusedRecords()) + " refused";
}
