/*
 * Checks how the simulator's command line becomes a SimOptions object and how one fault text
 * changes a SimFaults object. Both functions write into an object the caller supplies and return
 * whether the text was accepted; the command line parser also gives a reason when it refuses.
 * Since they write into what they are given, each case starts with fresh objects, so that nothing
 * set by one case can make the next one pass. The argument lists begin with the first option,
 * without a program name.
 */
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SimOptions, DefaultsNeedOnlyThePassword) {
    SimOptions options;
    std::string error;
    ASSERT_TRUE(ParseSimOptions({"--password", "1234"}, options, error)) << error;
    // The loopback address by default: other machines can reach the simulator only if --listen
    // names another address.
    EXPECT_EQ(options.listenAddress, "127.0.0.1");
    EXPECT_EQ(options.listenPort, 9000);
    EXPECT_EQ(options.callbackPort, 9000);
    EXPECT_EQ(options.deviceType, "QX/S");
    EXPECT_EQ(options.firmwareVersion, "5.00");
    EXPECT_EQ(options.password, "1234");
    EXPECT_FALSE(options.log);
    EXPECT_EQ(options.cipher, SimCipherKind::PassThrough);
    EXPECT_EQ(options.faults.connectionStatus, 200);
    // -1 stands for no cut. 0 cannot, as it is a valid setting that cuts the body before its first
    // byte.
    EXPECT_EQ(options.faults.cutBodyAfter, -1);
}

TEST(SimOptions, EveryOptionIsTaken) {
    SimOptions options;
    std::string error;
    // Options with a value take the next argument, while --log takes none and is followed directly
    // by --cipher. --fault may be repeated, and the faults add up in the one SimFaults of the
    // options.
    ASSERT_TRUE(ParseSimOptions({"--listen",
                                 "0.0.0.0:0",
                                 "--password",
                                 "0042",
                                 "--device-type",
                                 "QX-1.01",
                                 "--fw-ver",
                                 "0.90",
                                 "--callback-port",
                                 "19000",
                                 "--data",
                                 "/tmp/mu",
                                 "--log",
                                 "--cipher",
                                 "keystream",
                                 "--wait",
                                 "5",
                                 "--fault",
                                 "no-callback",
                                 "--fault",
                                 "cut-body=100"},
                                options, error))
        << error;
    EXPECT_EQ(options.listenAddress, "0.0.0.0");
    // Port 0 is allowed for listening, where the system then picks a free port. For the callback
    // port it is refused, because a connection needs a real port to go to.
    EXPECT_EQ(options.listenPort, 0);
    // The password stays a text, so its leading zeros survive; as a number "0042" would become 42.
    EXPECT_EQ(options.password, "0042");
    EXPECT_EQ(options.deviceType, "QX-1.01");
    EXPECT_EQ(options.firmwareVersion, "0.90");
    EXPECT_EQ(options.callbackPort, 19000);
    EXPECT_EQ(options.dataFolder, "/tmp/mu");
    EXPECT_TRUE(options.log);
    EXPECT_EQ(options.cipher, SimCipherKind::Keystream);
    EXPECT_EQ(options.waitSeconds, 5);
    EXPECT_TRUE(options.faults.noCallback);
    EXPECT_EQ(options.faults.cutBodyAfter, 100);
}

TEST(SimOptions, BadCommandLinesAreRefusedWithAReason) {
    // The cases after the missing password each carry one mistake beside a valid password, so the
    // refusal can be put down to that mistake. The port case uses 65536, the first number that no
    // longer fits into 16 bits.
    const std::vector<std::vector<std::string>> cases = {
        {},                                                   // password missing
        {"--log"},                                            // password missing
        {"--password"},                                       // no value
        {"--password", "12a4"},                               // not digits
        {"--password", ""},                                   // empty
        {"--password", "1234", "--listen", "127.0.0.1"},      // no port
        {"--password", "1234", "--listen", ":9000"},          // no address
        {"--password", "1234", "--listen", "1.2.3.4:65536"},  // port too large
        {"--password", "1234", "--callback-port", "0"},
        {"--password", "1234", "--callback-port", "x"},
        {"--password", "1234", "--cipher", "rot13"},
        {"--password", "1234", "--fault", "explode"},
        {"--password", "1234", "--fault", "file-status=abc"},
        {"--password", "1234", "--fault", "cut-body=-1"},
        {"--password", "1234", "--wait", "0"},
        {"--password", "1234", "--bogus", "1"},
        {"--password", "1234", "stray"},
    };
    for (const auto& arguments : cases) {
        SimOptions options;
        std::string error;
        std::string joined;
        // The joined arguments name the failing case in the test output. The first case has none,
        // so its text is empty.
        for (const auto& a : arguments) joined += a + " ";
        EXPECT_FALSE(ParseSimOptions(arguments, options, error)) << joined;
        // A refusal without a reason would leave the user with nothing to go by, so the error text
        // is checked for each case as well.
        EXPECT_FALSE(error.empty()) << joined;
    }
}

TEST(SimOptions, HelpNeedsNoPassword) {
    SimOptions options;
    std::string error;
    // Help counts as success although no password was given. A caller therefore has to look at
    // `help` before it uses the other options.
    EXPECT_TRUE(ParseSimOptions({"--help"}, options, error));
    EXPECT_TRUE(options.help);
    EXPECT_NE(SimUsageText().find("--callback-port"), std::string::npos);
}

TEST(SimFaults, EachFaultSetsItsField) {
    struct Case {
        std::string text;
        // A plain function pointer is enough, because the lambdas below capture nothing and
        // convert to it.
        bool (*check)(const SimFaults&);
    };
    // A fault is a name, for some followed by "=" and a value, and for the file faults optionally
    // by ":" and a file name. "busy" is a short form for connection status 404. The file name of
    // all these faults lands in the one field faultFile, which stays empty when none is given.
    const std::vector<Case> cases = {
        {"busy", [](const SimFaults& f) { return f.connectionStatus == 404; }},
        {"connection-status=503", [](const SimFaults& f) { return f.connectionStatus == 503; }},
        {"no-length", [](const SimFaults& f) { return f.connectionWithoutLength; }},
        {"bad-status-line", [](const SimFaults& f) { return f.badStatusLine; }},
        {"bad-xml", [](const SimFaults& f) { return f.badConnectionDocument; }},
        {"drop", [](const SimFaults& f) { return f.dropConnection; }},
        {"stall", [](const SimFaults& f) { return f.stall; }},
        {"stall-callback", [](const SimFaults& f) { return f.stallAfterCallback; }},
        {"no-callback", [](const SimFaults& f) { return f.noCallback; }},
        {"file-status=403",
         [](const SimFaults& f) { return f.fileStatus == 403 && f.faultFile.empty(); }},
        {"file-status=500:sys-tan.txt",
         [](const SimFaults& f) { return f.fileStatus == 500 && f.faultFile == "sys-tan.txt"; }},
        {"auth-file-status=404", [](const SimFaults& f) { return f.authorisedFileStatus == 404; }},
        {"file-no-length", [](const SimFaults& f) { return f.fileWithoutLength; }},
        {"file-no-length:naisen.txt",
         [](const SimFaults& f) { return f.fileWithoutLength && f.faultFile == "naisen.txt"; }},
        {"cut-body=0:naisen.txt",
         [](const SimFaults& f) { return f.cutBodyAfter == 0 && f.faultFile == "naisen.txt"; }},
        {"store-other", [](const SimFaults& f) { return f.storeOther && f.faultFile.empty(); }},
        {"store-other:sys-tan0500.txt",
         [](const SimFaults& f) { return f.storeOther && f.faultFile == "sys-tan0500.txt"; }},
    };
    for (const Case& c : cases) {
        SimFaults faults;
        // Stops the test at a refused text, since the check on an unchanged object would say
        // nothing about the field.
        ASSERT_TRUE(ApplySimFault(c.text, faults)) << c.text;
        EXPECT_TRUE(c.check(faults)) << c.text;
    }
    // Refused are a value where none belongs, a missing or empty value, one that is no number, a
    // status below three digits, and a colon with no file name behind it. An empty name must not
    // pass for "no file given".
    for (const char* bad :
         {"", "busy=1", "file-status", "file-status=", "file-status=200:", "connection-status=99",
          "cut-body=x", "file-no-length:", "store-other:"}) {
        SimFaults faults;
        EXPECT_FALSE(ApplySimFault(bad, faults)) << bad;
    }
}

}  // namespace
