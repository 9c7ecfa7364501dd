/*
 * Turns the command line of the simulated main unit into a SimOptions and holds the help text.
 * ParseSimOptions walks the arguments once, writes each accepted value straight into options and
 * stops at the first bad one with a text in error. Fault texts go on to ApplySimFault, which sets
 * fields in options.faults, so repeated --fault options add up. Numeric settings pass through
 * ParseNumber, which takes plain digits within a given range. After a false return, options may
 * already hold the values read up to that point.
 */
#include "sim/sim_options.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace {

// An empty text does not count as digits, so an empty --password and a fault such as "cut-body="
// are refused through this check.
bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Both limits are included: with 1 and 3600, "3600" gives 3600, while "0", "3601", "-5" and "5s"
// give nullopt.
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high) {
    // The digit check comes first because from_chars alone would accept a leading minus sign. The
    // limit of 12 characters counts leading zeros too and keeps the value far inside the range of
    // long long.
    if (!AllDigits(text) || text.size() > 12) return std::nullopt;
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Port 0 passes here because --listen gives it a meaning; --callback-port turns it away itself.
// The range check makes the narrowing cast lossless.
std::optional<std::uint16_t> ParsePort(std::string_view text) {
    std::optional<long long> value = ParseNumber(text, 0, 65535);
    if (!value) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

// "N" or "N:NAME"; the name goes to faults.faultFile.
std::optional<long long> ParseFaultValue(std::string_view text, long long low, long long high,
                                         SimFaults& faults) {
    // For "403:naisen.txt" the colon is at 3: faultFile becomes "naisen.txt" and "403" goes on to
    // ParseNumber. Without a colon, faultFile stays as it was.
    std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        // "403:" is refused, because an empty name would mean every file, and that is written
        // without the colon.
        if (colon + 1 == text.size()) return std::nullopt;
        faults.faultFile = std::string(text.substr(colon + 1));
        text = text.substr(0, colon);
    }
    return ParseNumber(text, low, high);
}

}  // namespace

// The text is cut at the first '=', and whether there is one picks the group of names it is looked
// up in, so "busy=1" and a bare "cut-body" both return false. The file faults share the one
// faultFile: a later name replaces an earlier one for all of them.
bool ApplySimFault(const std::string& text, SimFaults& faults) {
    // The views point into text, so a file name that must outlast this call is copied into a
    // std::string.
    std::string_view fault = text;
    std::string_view value;
    std::size_t equals = fault.find('=');
    if (equals != std::string_view::npos) {
        value = fault.substr(equals + 1);
        fault = fault.substr(0, equals);
    }
    // An '=' with nothing after it still counts as a value, so "file-status=" reaches the number
    // check and fails there.
    bool hasValue = equals != std::string_view::npos;

    if (!hasValue) {
        if (fault == "busy") {
            // This is the field that connection-status=N also sets; when both are given, the later
            // one holds.
            faults.connectionStatus = 404;
        } else if (fault == "no-length") {
            faults.connectionWithoutLength = true;
        } else if (fault == "bad-status-line") {
            faults.badStatusLine = true;
        } else if (fault == "bad-xml") {
            faults.badConnectionDocument = true;
        } else if (fault == "drop") {
            faults.dropConnection = true;
        } else if (fault == "stall") {
            faults.stall = true;
        } else if (fault == "no-callback") {
            faults.noCallback = true;
        } else if (fault == "stall-callback") {
            faults.stallAfterCallback = true;
        } else if (fault == "file-no-length") {
            faults.fileWithoutLength = true;
        } else if (fault.starts_with("file-no-length:") && fault.size() > 15) {
            // 15 is the length of "file-no-length:", so the size test asks for at least one
            // character of name, and substr(15) below is exactly that name.
            faults.fileWithoutLength = true;
            faults.faultFile = std::string(fault.substr(15));
        } else if (fault == "store-other") {
            faults.storeOther = true;
        } else if (fault.starts_with("store-other:") && fault.size() > 12) {
            faults.storeOther = true;
            // The same cut with 12, the length of "store-other:".
            faults.faultFile = std::string(fault.substr(12));
        } else {
            return false;
        }
        return true;
    }

    if (fault == "connection-status") {
        // This fault takes no file name: a colon fails the digit check, so
        // "connection-status=503:x" is refused.
        std::optional<long long> status = ParseNumber(value, 100, 999);
        if (!status) return false;
        faults.connectionStatus = static_cast<int>(*status);
    } else if (fault == "file-status") {
        std::optional<long long> status = ParseFaultValue(value, 100, 999, faults);
        if (!status) return false;
        faults.fileStatus = static_cast<int>(*status);
    } else if (fault == "auth-file-status") {
        std::optional<long long> status = ParseFaultValue(value, 100, 999, faults);
        if (!status) return false;
        faults.authorisedFileStatus = static_cast<int>(*status);
    } else if (fault == "cut-body") {
        std::optional<long long> bytes = ParseFaultValue(value, 0, 1LL << 40, faults);
        if (!bytes) return false;
        // 0 is a valid count and means that no body byte is sent, so "no cut" has to be a value
        // outside the range, the -1 in SimFaults.
        faults.cutBodyAfter = *bytes;
    } else {
        return false;
    }
    return true;
}

bool ParseSimOptions(const std::vector<std::string>& arguments, SimOptions& options,
                     std::string& error) {
    bool havePassword = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // --help does not end the walk, so a bad option after it still gives an error. It does
        // lift the need for --password at the end.
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--log") {
            options.log = true;
            continue;
        }
        // The options from here on take a value. The name has not been checked yet, so the error
        // text goes by the leading dashes alone.
        if (i + 1 >= arguments.size()) {
            error =
                option.starts_with("--") ? option + " needs a value" : "unknown option " + option;
            return false;
        }
        // The increment keeps the loop from reading the value as an option. The next argument is
        // taken whatever it looks like: "--data --log" sets the folder to "--log".
        const std::string& value = arguments[++i];
        if (option == "--listen") {
            std::size_t colon = value.rfind(':');
            std::optional<std::uint16_t> port;
            if (colon != std::string::npos && colon > 0) port = ParsePort(value.substr(colon + 1));
            if (!port) {
                error = "--listen needs ADDRESS:PORT, not " + value;
                return false;
            }
            options.listenAddress = value.substr(0, colon);
            options.listenPort = *port;
        } else if (option == "--password") {
            // The password stays text, so leading zeros count: "0012" and "12" are different
            // passwords. The error text leaves the value out, as the password must not be printed.
            if (!AllDigits(value) || value.size() > 16) {
                error = "--password needs 1 to 16 digits";
                return false;
            }
            options.password = value;
            havePassword = true;
        } else if (option == "--device-type") {
            options.deviceType = value;
        } else if (option == "--fw-ver") {
            options.firmwareVersion = value;
        } else if (option == "--callback-port") {
            std::optional<std::uint16_t> port = ParsePort(value);
            if (!port || *port == 0) {
                error = "--callback-port needs a port number from 1 to 65535, not " + value;
                return false;
            }
            options.callbackPort = *port;
        } else if (option == "--data") {
            if (value.empty()) {
                error = "--data needs a folder";
                return false;
            }
            options.dataFolder = value;
        } else if (option == "--cipher") {
            if (value == "passthrough") {
                options.cipher = SimCipherKind::PassThrough;
            } else if (value == "keystream") {
                options.cipher = SimCipherKind::Keystream;
            } else {
                error = "--cipher needs passthrough or keystream, not " + value;
                return false;
            }
        } else if (option == "--fault") {
            if (!ApplySimFault(value, options.faults)) {
                error = "unknown fault " + value;
                return false;
            }
        } else if (option == "--wait") {
            std::optional<long long> seconds = ParseNumber(value, 1, 3600);
            if (!seconds) {
                error = "--wait needs seconds from 1 to 3600, not " + value;
                return false;
            }
            options.waitSeconds = static_cast<int>(*seconds);
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    if (!havePassword && !options.help) {
        error = "--password is required";
        return false;
    }
    return true;
}

// The defaults and fault names are written out by hand, so a change to the initial values in
// SimOptions or to the names in ApplySimFault needs the same change here.
std::string SimUsageText() {
    return R"(Usage: vornex-mainunit-sim --password DIGITS [options]

Plays the main unit's side of the maintenance exchange: answers connection.xml, connects
back to the tool, fetches file_list.xml, then serves the tool's downloads or fetches its
uploads and stores them.

  --listen ADDR:PORT     where the tool connects (default 127.0.0.1:9000; port 0: any free
                         port, printed at start)
  --password DIGITS      the maintenance password (required; never printed)
  --device-type TEXT     reported device type (default QX/S)
  --fw-ver TEXT          reported firmware version (default 5.00)
  --callback-port N      the tool's listening port to connect back to (default 9000; the
                         address is the one the tool's connection came from, and the
                         connection back leaves from the --listen address unless it is 0.0.0.0)
  --data DIR             phone book, extension directory and call history as work files
                         (default ./mainunit-data; filled with sample data when empty)
  --cipher KIND          passthrough (default) or keystream (the position-dependent test cipher)
  --wait SECONDS         longest wait for any line or body from the tool (default 60)
  --log                  print the exchange (without password, credentials or key)
  --fault FAULT          misbehave on purpose (may be repeated):
      busy                     404 to connection.xml
      connection-status=N      status N to connection.xml
      no-length                connection.xml answer without Content-Length
      bad-status-line          status line without reason text
      bad-xml                  connection.xml body that is not XML
      drop                     close the tool's connection without an answer
      stall                    no answer at all after the tool's request
      no-callback              never connect back to the tool
      stall-callback           connect back, then request nothing
      file-status=N[:NAME]     status N to the first request of a file
      auth-file-status=N[:NAME] status N to the authorised request of a file
      file-no-length[:NAME]    file answers without Content-Length
      cut-body=N[:NAME]        file body cut after N bytes, then the connection closed
      store-other[:NAME]       an upload is stored with the name of its first line changed
                               (the write reports success; a read-back shows the change)

Note: the tool listens on port 9000 unless VORNEX_LISTEN_PORT says otherwise; on one computer
give the simulated main unit another --listen port or the tool another listening port.
)";
}
