// The settings of the simulated main unit and the parsing of its command line.
//
//   SimOptions options;
//   std::string error;
//   if (!ParseSimOptions(arguments, options, error)) { print error and SimUsageText(); }
//
// Faults make the simulated main unit misbehave on purpose, one way per fault, so that the
// tool's handling of a failing main unit can be shown and tested.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class SimCipherKind {
    PassThrough,  // data unchanged
    Keystream,    // the position-dependent test cipher, keyed by the tool's CryptoKey
};

struct SimFaults {
    // Status of the answer to connection.xml; 200 unless "busy" (404) or "connection-status=N".
    int connectionStatus = 200;
    // The connection.xml answer without Content-Length ("no-length").
    bool connectionWithoutLength = false;
    // A status line without reason text ("bad-status-line").
    bool badStatusLine = false;
    // A connection.xml body that is not XML ("bad-xml").
    bool badConnectionDocument = false;
    // Closing the tool's connection without any answer ("drop").
    bool dropConnection = false;
    // Not answering at all after the tool's request, until the tool gives up ("stall").
    bool stall = false;
    // Never connecting back to the tool ("no-callback").
    bool noCallback = false;
    // Connecting back, then not requesting anything until the tool gives up ("stall-callback").
    bool stallAfterCallback = false;
    // Status for the first (unauthorised) request of a file; 0: the normal 401
    // ("file-status=N[:NAME]").
    int fileStatus = 0;
    // Status for the authorised request of a file; 0: the normal 200
    // ("auth-file-status=N[:NAME]").
    int authorisedFileStatus = 0;
    // File answers without Content-Length ("file-no-length[:NAME]").
    bool fileWithoutLength = false;
    // File bodies cut after this many bytes, then the connection closed; -1: whole bodies
    // ("cut-body=N[:NAME]").
    long long cutBodyAfter = -1;
    // Uploads stored with the name of their first line changed to kStoredOtherName
    // ("store-other[:NAME]").
    bool storeOther = false;
    // The file the file faults apply to; empty: every file.
    std::string faultFile;
};

struct SimOptions {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t listenPort = 9000;  // 0: the system chooses (see CMainUnitSim::Port)
    std::string password;             // required, digits
    std::string deviceType = "QX/S";
    std::string firmwareVersion = "5.00";
    std::uint16_t callbackPort = 9000;
    std::filesystem::path dataFolder = "mainunit-data";
    bool log = false;
    SimCipherKind cipher = SimCipherKind::PassThrough;
    SimFaults faults;
    // Seconds the main unit waits for any one line or body piece from the tool.
    int waitSeconds = 60;
    bool help = false;
};

// Parses the arguments (without the program name). False with a one-line error text when an
// option is unknown, lacks its value or has a bad value, or when --password is missing (unless
// --help was given).
bool ParseSimOptions(const std::vector<std::string>& arguments, SimOptions& options,
                     std::string& error);

// Applies one fault text ("busy", "file-status=403:naisen.txt", ...). False when unknown.
bool ApplySimFault(const std::string& text, SimFaults& faults);

// The --help text.
std::string SimUsageText();
