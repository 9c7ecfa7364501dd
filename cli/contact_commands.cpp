/*
 * Moves contacts between address book files and the speed-dial table held in the process's data
 * image. The command line is first split into option texts, then checked and converted, and only
 * then is a phone book loaded. An import plans the records against the loaded table and prints a
 * line for each, then applies the plan, resets the working banks and saves the table; the refused
 * records are written last. An export loads the table, collects its contacts and writes them as
 * one text. Messages go through a console port, while the import's record lines go to the output
 * stream.
 */
#include "cli/contact_commands.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "cli/command_usage.h"
#include "cli/console_ui_port.h"
#include "cli/option_value.h"
#include "cli/phone_book_load.h"
#include "contacts/address_book_writer.h"
#include "contacts/contact_import.h"
#include "contacts/import_rejects.h"
#include "interpreter/data_image.h"
#include "phonebook/field_rules.h"
#include "phonebook/local_files.h"
#include "platform/file_bytes.h"
#include "platform/same_file.h"

namespace {

// The ranges and names in this text repeat the checks in EntryOptionsOf and ImportOptionsOf, so a
// change to one needs the same change in the other.
constexpr const char* kImportHelp =
    R"(Usage: vornex-cli import [--speed-dial IN] --from FILE --into A-B --out OUT [options]

Imports the contacts of an address book FILE (vCard 2.1, 3.0 or 4.0 as .vcf, or CSV with a
column line) into the free speed-dial numbers A to B (for example 0100-0499), in the order of
the file, and writes the speed-dial table to OUT (.csv or .dat3, the format of IN). Without
--speed-dial the table starts empty. Prints one line a record: imported at NNNN, skipped
(duplicate of NNNN) or refused (reason).

  --dry-run          print what would happen, write nothing
  --rejects FILE     write the refused records as CSV (their own columns and 理由) to FILE
  --encoding E       read FILE as UTF-8, UTF-16LE, UTF-16BE, CP932, EUC-JP or ISO-2022-JP
                     (default: detected)
  --usage U          usage of the new entries: 1, 2 or 101-120 (default 1)
  --group G          speed-dial group 1-15 (default 1)
  --trunk T          trunk group 0-6 (default 0)
  --phones P         first, all, work or mobile numbers of each contact (default first)
  --update           a number already in the table takes the contact's name and reading

Exit status: 0 every record imported or skipped, 1 some refused, 2 nothing could be done.
)";

constexpr const char* kExportHelp =
    R"(Usage: vornex-cli export --speed-dial IN --format vcard|csv --out FILE [--range A-B]

Writes the entries of the speed-dial table IN (.csv or .dat3) that have a phone number as an
address book: vCard 3.0 (UTF-8; the reading as X-PHONETIC-LAST-NAME, X-PHONETIC-FIRST-NAME
and SORT-STRING) or a UTF-8 CSV with a column line. --range limits it to the numbers A to B.
)";

// The option texts as given, not yet checked for meaning. Parsing stops once Help or Error is set,
// so the other fields then hold just what came before that argument.
struct ContactArguments {
    std::map<std::string, std::string> Values;  // option -> value
    bool DryRun = false;
    bool Update = false;
    bool Help = false;
    std::string Error;
};

// Reads from left to right and stops at the first help request or error, so whichever comes first
// decides the outcome. The option list depends on the command, which makes an option of the other
// command an unknown argument.
ContactArguments ParseContactArguments(std::string_view command,
                                       const std::vector<std::string>& arguments) {
    const bool import = command == "import";
    const std::vector<std::string> valued =
        import
            ? std::vector<std::string>{"--speed-dial", "--from",  "--into",  "--out",   "--rejects",
                                       "--encoding",   "--usage", "--group", "--trunk", "--phones"}
            : std::vector<std::string>{"--speed-dial", "--format", "--out", "--range"};
    ContactArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        if (option == "--help" || option == "-h") {
            parsed.Help = true;
            return parsed;
        }
        if (import && option == "--dry-run") {
            parsed.DryRun = true;
            continue;
        }
        if (import && option == "--update") {
            parsed.Update = true;
            continue;
        }
        // Compares just the part before '=', so "--out=a.csv" is found as "--out"; without '=' the
        // whole argument is the name. A flag written with a value, such as "--dry-run=1", matches
        // neither the flags above nor this list and is refused.
        const std::string name = option.substr(0, option.find('='));
        if (!option.starts_with("--") ||
            std::find(valued.begin(), valued.end(), name) == valued.end()) {
            parsed.Error = "unknown argument '" + option + "' for " + std::string(command);
            return parsed;
        }
        std::string value;
        if (!TakeOptionValue(arguments, i, option, value)) {
            parsed.Error = option + " needs a value";
            return parsed;
        }
        // ValueOf looks up the bare option name, so the key must not carry an "=value" part. When
        // an option is repeated, the last value replaces the earlier ones.
        parsed.Values[option] = value;
    }
    return parsed;
}

// Returns an empty string for a missing option, so callers treat an option with an empty value as
// not given.
std::string ValueOf(const ContactArguments& parsed, const std::string& option) {
    const auto found = parsed.Values.find(option);
    return found == parsed.Values.end() ? std::string() : found->second;
}

// The entry options from --usage, --group, --trunk, --phones; false with the reason.
bool EntryOptionsOf(const ContactArguments& parsed, ContactEntryOptions& options,
                    std::string& error) {
    // Each option is optional: an empty text leaves the default already in options. On a failure
    // the fields set by earlier options stay changed, so the caller must not use options after
    // false.
    if (std::string usage = ValueOf(parsed, "--usage"); !usage.empty()) {
        if (!IsValidUsage(UsageValue(usage))) {
            error = "bad usage '" + usage + "' (use 1, 2 or 101-120)";
            return false;
        }
        options.Usage = usage;
    }
    if (std::string group = ValueOf(parsed, "--group"); !group.empty()) {
        // Takes one or two characters, digits only: "7" gives 7, while "007" fails on its length
        // and "1a" on its letter. Both become -1, which the range check below refuses along with 0
        // and 16.
        const int value = group.size() <= 2 && LeadingNumber(group, 2) >= 0 &&
                                  group.find_first_not_of("0123456789") == std::string::npos
                              ? LeadingNumber(group, 2)
                              : -1;
        if (value < 1 || value > 15) {
            error = "bad group '" + group + "' (use 1-15)";
            return false;
        }
        // The group is stored as two digits, with a leading zero where needed: 5 becomes "05" and
        // 12 becomes "12".
        options.Group = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    }
    if (std::string trunk = ValueOf(parsed, "--trunk"); !trunk.empty()) {
        // Exactly one character is accepted, so "06" is refused although its number is in range.
        if (trunk.size() != 1 || trunk[0] < '0' || trunk[0] > '6') {
            error = "bad trunk group '" + trunk + "' (use 0-6)";
            return false;
        }
        options.TrunkGroup = trunk[0] - '0';
    }
    if (std::string phones = ValueOf(parsed, "--phones"); !phones.empty()) {
        std::optional<PhoneChoice> choice = PhoneChoiceNamed(phones);
        if (!choice) {
            error = "bad --phones '" + phones + "' (use first, all, work or mobile)";
            return false;
        }
        options.Phones = *choice;
    }
    return true;
}

// The import's options from its command line; false with the reason.
bool ImportOptionsOf(const ContactArguments& parsed, ContactImportOptions& options,
                     std::optional<TextCharset>& encoding, std::string& error) {
    for (const char* required : {"--from", "--into"}) {
        if (ValueOf(parsed, required).empty()) {
            error = std::string("import needs ") + required;
            return false;
        }
    }
    // A dry run writes no table, so it is the one case where the output name may be left out.
    if (!parsed.DryRun && ValueOf(parsed, "--out").empty()) {
        error = "import needs --out (or --dry-run)";
        return false;
    }
    const std::string in = ValueOf(parsed, "--speed-dial");
    const std::string out = ValueOf(parsed, "--out");
    // Checked only when both names are given: a table that starts empty has no input format to
    // keep, so its output may be of either kind.
    if (!in.empty() && !out.empty() && IsCsvFileName(in) != IsCsvFileName(out)) {
        error = "--out must be of the format of --speed-dial (.csv or .dat3)";
        return false;
    }
    std::optional<SpeedDialRange> into = SpeedDialRangeNamed(ValueOf(parsed, "--into"));
    // Last belongs to the range itself, so it must be below kSpeedDialCount; a text that is no
    // range gives no value and is refused with the same message.
    if (!into || into->Last >= kSpeedDialCount) {
        error = "bad range '" + ValueOf(parsed, "--into") + "' (use A-B within 0000-9999)";
        return false;
    }
    options.Into = *into;
    options.Update = parsed.Update;
    if (std::string name = ValueOf(parsed, "--encoding"); !name.empty()) {
        encoding = CharsetByName(name);
        // An empty encoding asks for detection, so an unknown name has to stop here; passed on, it
        // would silently turn into detection.
        if (!encoding) {
            error = "unknown encoding '" + name +
                    "' (use UTF-8, UTF-16LE, UTF-16BE, CP932, EUC-JP or ISO-2022-JP)";
            return false;
        }
    }
    return EntryOptionsOf(parsed, options.Entry, error);
}

// The first output that is the same file as an input or as another output (through symbolic
// links): "--out a.csv is the same file as --speed-dial b.csv"; empty when there is none.
std::string FileClash(const ContactArguments& parsed, const std::vector<const char*>& inputs,
                      const std::vector<const char*>& outputs) {
    // Built by append: GCC's optimiser warns falsely of an overlap in "literal" + a temporary.
    auto named = [&parsed](const char* option) {
        std::string text = option;
        text += ' ';
        text += ValueOf(parsed, option);
        return text;
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string output = ValueOf(parsed, outputs[i]);
        if (output.empty()) continue;
        std::vector<const char*> others(inputs);
        // Adds just the outputs before this one, so no output is compared with itself and each
        // pair is tested once. For an import, --rejects is compared with --speed-dial, --from and
        // --out.
        others.insert(others.end(), outputs.begin(), outputs.begin() + static_cast<long>(i));
        for (const char* other : others) {
            const std::string path = ValueOf(parsed, other);
            if (!path.empty() && IsSameFile(output, path)) {
                return named(outputs[i]) + " is the same file as " + named(other) +
                       "; nothing written";
            }
        }
    }
    return {};
}

// Returns kImportNothingDone on each failure up to and including the saving of the table. Once the
// table is saved, a failure can only lower the result to kImportSomeRefused.
int RunImport(const ContactArguments& parsed, std::ostream& out, CConsoleUiPort& ui) {
    ContactImportOptions options;
    std::optional<TextCharset> encoding;
    std::string error;
    if (!ImportOptionsOf(parsed, options, encoding, error)) {
        ui.Note(error);
        return kImportNothingDone;
    }
    // A dry run writes no file, so names that clash do no harm and are let through.
    if (!parsed.DryRun) {
        if (std::string clash =
                FileClash(parsed, {"--speed-dial", "--from"}, {"--out", "--rejects"});
            !clash.empty()) {
            ui.Note(clash);
            return kImportNothingDone;
        }
    }
    const std::string in = ValueOf(parsed, "--speed-dial");
    // Without --speed-dial nothing is loaded and the records are planned against the table as
    // InitialiseDataImage left it.
    if (!in.empty() && !LoadNamedPhoneBook(in, kLocalFileSpeedDial, ui)) {
        return kImportNothingDone;
    }
    // Each record's line is printed as it is planned: a large book is never held whole.
    const StreamedContactImport streamed =
        StreamContactImportFile(ValueOf(parsed, "--from"), encoding, options,
                                [&out](const std::string& line) { out << line << '\n'; });
    const ContactImport& import = streamed.Import;
    // Sends the record lines out before the summary goes to the other stream, so that they appear
    // in this order when both reach the same terminal.
    out.flush();
    if (import.Read.Error.empty() && streamed.Contacts > 0) {
        // The encoding used, so that a wrong guess can be told and given with --encoding.
        std::string read = ValueOf(parsed, "--from") + ": read as " +
                           std::string(CharsetName(import.Read.Charset));
        if (!import.Read.Note.empty()) read += " (" + import.Read.Note + ")";
        ui.Note(read);
    }
    // Tested after the note on the encoding, so that a wrong guess can still be seen when the
    // import itself fails.
    if (!import.Error.empty()) {
        ui.Note(import.Error);
        return kImportNothingDone;
    }
    ui.Note(ContactImportSummary(streamed.Tally) +
            (parsed.DryRun ? " (dry run: nothing written)" : ""));
    if (!parsed.DryRun) {
        // The record lines have already been printed from the plan at this point. A failure
        // returns before SaveLocalFile, so the output file is not touched.
        if (!ApplyContactImport(import.Plan)) {
            ui.Note("an entry could not be stored; nothing written");
            return kImportNothingDone;
        }
        ResetWorkingBanks();
        // Only 1 counts as success. The refused records are written after this, so a failed save
        // leaves no new rejects file behind.
        if (SaveLocalFile(ValueOf(parsed, "--out"), kLocalFileSpeedDial, ui) != 1) {
            return kImportNothingDone;
        }
        if (std::string rejects = ValueOf(parsed, "--rejects"); !rejects.empty()) {
            if (!WriteWholeFile(rejects, StreamedImportRejectsCsv(streamed))) {
                ui.Note("the refused records could not be written to " + rejects);
                // The table is already on disk here, so "nothing done" would be untrue even when
                // this file fails.
                return kImportSomeRefused;
            }
        }
    }
    // Skipped duplicates do not affect the status; a single refused record does.
    return streamed.Tally.Refused == 0 ? kImportDone : kImportSomeRefused;
}

int RunExport(const ContactArguments& parsed, CConsoleUiPort& ui) {
    const std::string in = ValueOf(parsed, "--speed-dial");
    const std::string format = ValueOf(parsed, "--format");
    const std::string out = ValueOf(parsed, "--out");
    // The format name must match exactly, in lower case; a missing one is an empty text and fails
    // the same test.
    if (in.empty() || out.empty() || (format != "vcard" && format != "csv")) {
        ui.Note("export needs --speed-dial IN, --format vcard|csv and --out FILE");
        return 1;
    }
    // Without --range this default value is passed on unchanged.
    SpeedDialRange range;
    if (std::string text = ValueOf(parsed, "--range"); !text.empty()) {
        std::optional<SpeedDialRange> parsedRange = SpeedDialRangeNamed(text);
        if (!parsedRange || parsedRange->Last >= kSpeedDialCount) {
            ui.Note("bad range '" + text + "' (use A-B within 0000-9999)");
            return 1;
        }
        range = *parsedRange;
    }
    if (std::string clash = FileClash(parsed, {"--speed-dial"}, {"--out"}); !clash.empty()) {
        ui.Note(clash);
        return kImportNothingDone;  // a wrong command line, as for import
    }
    if (!LoadNamedPhoneBook(in, kLocalFileSpeedDial, ui)) {
        return 1;
    }
    // Reads the committed bank, so the load above must have succeeded first. The whole address
    // book is built in memory and written in one call.
    const std::vector<Contact> contacts = SpeedDialContacts(CommittedBank, range);
    const std::string text = format == "vcard" ? VCardText(contacts) : AddressBookCsvText(contacts);
    if (!WriteWholeFile(out, text)) {
        ui.Note(out + ": cannot be written");
        return 1;
    }
    ui.Note(std::to_string(contacts.size()) + " entries written to " + out);
    return 0;
}

}  // namespace

bool IsContactCommand(std::string_view name) { return name == "import" || name == "export"; }

// The command line is judged before the data image is touched, so help and parse errors need no
// set-up. A command other than "import" is handled as an export, so callers should ask
// IsContactCommand first.
int RunContactCommand(std::string_view command, const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err) {
    const ContactArguments parsed = ParseContactArguments(command, arguments);
    const bool import = command == "import";
    int status = 0;
    if (!CommandShouldRun(command, parsed.Help, import ? kImportHelp : kExportHelp, parsed.Error,
                          out, err, status)) {
        // CommandShouldRun reports a bad command line as 1, but for an import 1 means that some
        // records were refused, so it is changed to kImportNothingDone.
        return status == 0 ? 0 : (import ? kImportNothingDone : 1);
    }
    // Must come before either command runs, since both load into this image and an import may
    // start from its empty table.
    InitialiseDataImage();
    CConsoleUiPort ui(err);
    return import ? RunImport(parsed, out, ui) : RunExport(parsed, ui);
}
