// A tool's link and a simulated main unit on loopback, both on free ports, for the end-to-end
// tests. The main unit runs on a thread of its own; both sides share one fake clock, so the
// protocol's pauses cost nothing.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "link/cipher.h"
#include "link/main_unit_link.h"
#include "phonebook/transfer_documents.h"
#include "platform/clock.h"
#include "sim/main_unit_sim.h"
#include "support/fake_clock.h"
#include "support/free_port.h"
#include "support/recording_ui_port.h"
#include "support/temp_dir.h"

// The open descriptors of this process.
inline std::set<int> OpenDescriptors() {
    std::set<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return fds;
    int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        int fd = std::atoi(entry->d_name);
        if (fd != own) fds.insert(fd);
    }
    closedir(dir);
    return fds;
}

// The data lines of a work file, each without the trailing comma a received last line keeps.
inline std::vector<std::string> DataLines(const std::filesystem::path& path) {
    std::string bytes = ReadFileBytes(path);
    std::vector<std::string> lines;
    for (std::string_view line : RecordFileDataLines(bytes)) {
        if (line.ends_with(',')) line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

// Compares line lists and names the lines that differ (whole lists are too long to print).
inline ::testing::AssertionResult SameLines(const std::vector<std::string>& actual,
                                            const std::vector<std::string>& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << actual.size() << " lines, expected " << expected.size() << ";";
    int shown = 0;
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()) && shown < 5; ++i) {
        std::string a = i < actual.size() ? actual[i] : "(none)";
        std::string e = i < expected.size() ? expected[i] : "(none)";
        if (a == e) continue;
        failure << "\n line " << i << ": \"" << a << "\" expected \"" << e << "\"";
        ++shown;
    }
    return failure;
}

// Replaces the data line that starts with the number (and a comma) in a work file.
inline bool ReplaceDataLine(const std::filesystem::path& path, const std::string& number,
                            const std::string& line) {
    std::string bytes = ReadFileBytes(path);
    std::size_t at = bytes.find("\r\n" + number + ",");
    if (at == std::string::npos) return false;
    std::size_t end = bytes.find("\r\n", at + 2);
    bytes.replace(at + 2, end - at - 2, line);
    WriteFileBytes(path, bytes);
    return true;
}

class SimTransferTest : public ::testing::Test {
  protected:
    static constexpr const char* kPassword = "90817263";

    SimTransferTest() : m_progress(m_ui.AddWindow(std::string(kCommProgressCaption))) {}

    ~SimTransferTest() override {
        if (m_sim) m_sim->Stop();
    }

    SimOptions Options() {
        SimOptions options;
        options.listenAddress = "127.0.0.1";
        options.listenPort = 0;
        options.password = kPassword;
        options.callbackPort = static_cast<std::uint16_t>(m_toolPort);
        options.dataFolder = m_simDir.Path();
        options.waitSeconds = 20;
        return options;
    }

    void StartSim(const SimOptions& options) {
        m_sim = std::make_unique<CMainUnitSim>(options, m_clock, [this](std::string_view line) {
            std::lock_guard lock(m_logMutex);
            m_log.emplace_back(line);
        });
        std::string error;
        ASSERT_EQ(m_sim->Start(&error), 1) << error;
        m_sim->StartThread();
    }

    // A link to the running main unit (or the one on mainUnitPort), with the given cipher
    // (pass-through when null).
    std::unique_ptr<CMainUnitLink> MakeLink(CCipher* cipher = nullptr,
                                            const std::filesystem::path& folder = {},
                                            int mainUnitPort = 0) {
        auto link = cipher ? std::make_unique<CMainUnitLink>(m_ui, m_clock, *cipher)
                           : std::make_unique<CMainUnitLink>(m_ui, m_clock);
        if (mainUnitPort == 0) mainUnitPort = m_sim ? m_sim->Port() : FreePort();
        link->SetHost("127.0.0.1", mainUnitPort);
        link->SetListenPort(m_toolPort);
        link->SetPassword(kPassword);
        link->SetWorkFolder((folder.empty() ? m_toolDir.Path() : folder).string());
        link->SetHelperStarter([](const std::vector<std::string>&) { return true; });
        LinkTimeouts timeouts;
        timeouts.connectionAnswerLine = 1;
        timeouts.acceptConnection = 2;
        timeouts.untimedLine = 2;
        timeouts.firstFileStatus = 5;
        timeouts.authorisedFileStatus = 5;
        timeouts.fileBody = 5;
        link->SetTimeouts(timeouts);
        return link;
    }

    // Waits for the main unit to finish its part (it may still be storing an upload when the
    // tool's operation returns).
    void WaitForSessions(std::size_t count) {
        ASSERT_TRUE(m_sim->WaitForSessions(count, std::chrono::seconds(30)));
    }

    std::vector<long> PostedValues(unsigned message) const {
        std::vector<long> values;
        for (const auto& post : m_ui.PostsTo(m_progress)) {
            if (post.message == message) values.push_back(post.argument);
        }
        return values;
    }

    std::vector<std::string> Log() {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }

    TempDir m_toolDir;
    TempDir m_simDir;
    FakeClock m_clock;
    CRecordingUiPort m_ui;
    WindowHandle m_progress;
    int m_toolPort = FreePort();
    std::unique_ptr<CMainUnitSim> m_sim;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};
