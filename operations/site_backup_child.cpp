/*
 * Runs one site's backup from start to result over a single channel descriptor. The job packet
 * sets up the link, the reads fill process-wide tables, and the saves write those tables to the
 * output folder. While a read is running, the same channel carries the request for the main unit's
 * connection and the descriptor that answers it. The first step that fails ends the work, and its
 * text, with the collected error messages, becomes the result.
 */
#include "operations/site_backup_child.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <vector>

#include "callhistory/call_history_csv.h"
#include "link/main_unit_link.h"
#include "operations/backup_channel.h"
#include "operations/main_unit_operations.h"
#include "operations/site_backup_job.h"
#include "phonebook/local_files.h"
#include "platform/failure_reason.h"
#include "platform/silent_ui_port.h"
#include "platform/system_info.h"

namespace {

constexpr int kJobWaitMilliseconds = 10000;

// Keeps the texts of the error messages, the reasons a site's report gives.
class CErrorCollectingUiPort : public CSilentUiPort {
  public:
    MessageResult MessageBox(WindowHandle, std::string_view text, std::string_view,
                             MessageStyle style) override {
        if (style == MessageStyle::Error) {
            std::string line(text);
            while (!line.empty() && (line.front() == '\n' || line.front() == ' ')) {
                line.erase(0, 1);
            }
            while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
            // Inner line breaks become spaces, so each message takes exactly one line in the log
            // and in the result.
            for (char& c : line) {
                if (c == '\n') c = ' ';
            }
            if (!line.empty()) {
                // The process's log (the site's log file) gets every message as well.
                std::cerr << line << '\n';
                m_errors.push_back(line);
            }
        }
        return MessageResult::Ok;
    }

    // The messages, then the system's reason for the last failure, joined by "; ".
    std::string Failure() {
        std::string text;
        for (const std::string& error : m_errors) {
            if (!text.empty()) text += "; ";
            text += error;
        }
        if (std::optional<FailureReason> reason = TakeFailureReason()) {
            if (!text.empty()) text += ": ";
            text += reason->subject;
            text += ": ";
            text += reason->reason;
        }
        return text;
    }

  private:
    std::vector<std::string> m_errors;
};

// Puts the failed step in front, as in "phone book not read: ...". Without any collected reason
// the step stands alone, with no trailing colon.
std::string Describe(std::string_view what, CErrorCollectingUiPort& ui) {
    std::string failure = ui.Failure();
    std::string text(what);
    if (!failure.empty()) {
        text += ": ";
        text += failure;
    }
    return text;
}

}  // namespace

int CChannelCallbackSource::Expect(const std::string& address) {
    // Remembered for Take, which names this address when the wait runs out.
    m_strAddress = address;
    return SendChannelPacket(m_nChannel, "expect\n" + address) ? 1 : 0;
}

// Returns 1 with the connection in out, otherwise 0. The descriptor belongs to this method until
// Attach succeeds; on every other path it is closed here, also when it came with an unexpected
// packet.
int CChannelCallbackSource::Take(CTcpSocket& out, int seconds) {
    std::string packet;
    int fd = -1;
    const int received =
        ReceiveChannelPacket(m_nChannel, packet, &fd, seconds > 0 ? seconds * 1000 : -1);
    if (received == 1 && packet == "connection" && fd != -1 && out.Attach(fd) == 1) return 1;
    if (fd != -1) close(fd);
    // Only -1 is reported as a missing connection. A closed channel or an unexpected packet also
    // ends in 0, but without this text.
    if (received == -1) {
        NoteFailureText(m_strAddress, "the main unit did not connect back within " +
                                          std::to_string(seconds) + " seconds");
    }
    // The wait is over: the backup hands this address nothing more.
    SendChannelPacket(m_nChannel, "gave-up");
    return 0;
}

int RunSiteBackupChild(int channelFd, Clock& clock, CCipher* cipher) {
    std::string packet;
    if (ReceiveChannelPacket(channelFd, packet, nullptr, kJobWaitMilliseconds) != 1) return 2;
    std::optional<SiteBackupJob> job = DecodeSiteBackupJob(packet);
    // The packet contains the password as text, so it is overwritten as soon as it is decoded. The
    // job's own copy is still needed and is overwritten after the last read.
    std::fill(packet.begin(), packet.end(), '\0');
    // An undecodable job is still answered, so the exit code is 0 when that answer was sent.
    if (!job) return SendChannelPacket(channelFd, EncodeSiteResult(false, "bad job")) ? 0 : 2;

    // The link is given references to ui and the cipher, so both are declared before it and
    // outlive it.
    CErrorCollectingUiPort ui;
    CPassThroughCipher passThrough;
    CMainUnitLink link(ui, clock, cipher != nullptr ? *cipher : passThrough);
    CChannelCallbackSource source(channelFd);
    link.SetHost(job->host, job->port);
    link.SetTimeouts(job->timeouts);
    link.SetCallbackSource(&source);
    const std::filesystem::path output(job->outputFolder);
    std::string failure;
    if (job->readPhoneBook) {
        if (ReadPhoneBookFromMainUnit(link, job->workFolder, job->password, clock) != 0) {
            // The saves write what the read left in the process-wide banks, so they come only
            // after a successful read. The chain stops at the first save that does not return 1;
            // files already written stay in the output folder.
            failure = Describe("phone book not read", ui);
        } else if (SaveLocalFile(output / kBackupSpeedDialDocument, kLocalFileSpeedDial, ui, clock,
                                 FreeDiskBytes) != 1 ||
                   SaveLocalFile(output / kBackupSpeedDialCsv, kLocalFileSpeedDial, ui, clock,
                                 FreeDiskBytes) != 1 ||
                   SaveLocalFile(output / kBackupExtensionDocument, kLocalFileExtension, ui, clock,
                                 FreeDiskBytes) != 1 ||
                   SaveLocalFile(output / kBackupExtensionCsv, kLocalFileExtension, ui, clock,
                                 FreeDiskBytes) != 1) {
            failure = Describe("phone book not saved", ui);
        }
    }
    // Skipped when the phone book failed, so a result names one failed step. It still runs when no
    // phone book was asked for, because failure is then empty.
    if (failure.empty() && job->readCallHistory) {
        const int result = ReadCallHistoryFromMainUnit(link, job->workFolder, job->password, clock);
        if (result != 0) {
            failure = Describe("call history not read", ui);
        } else if (SaveCallHistoryCsv(output / kBackupCallHistoryCsv, ui, clock) != 1) {
            failure = Describe("call history not saved", ui);
        }
    }
    std::fill(job->password.begin(), job->password.end(), '\0');
    if (!SendChannelPacket(channelFd, EncodeSiteResult(failure.empty(), failure))) return 2;
    // The backup closes the channel once it has the result; a connection it passed meanwhile
    // is dropped. Ending first could make the result unreadable to it.
    for (int i = 0; i < 100; ++i) {
        // Reset on each pass, so a descriptor from an earlier packet is not closed twice. With 100
        // passes of up to 100 ms the wait ends after about ten seconds, even if the channel stays
        // open.
        int fd = -1;
        const int received = ReceiveChannelPacket(channelFd, packet, &fd, 100);
        if (fd != -1) close(fd);
        if (received == 0) break;
    }
    return 0;
}
