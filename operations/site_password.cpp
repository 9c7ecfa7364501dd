/*
 * Fetches a site's password from its environment variable or its file and returns either the
 * password or a reason. Both sources end in the same format check. The file's type, permissions
 * and size are examined on the open descriptor before its content is read.
 */
#include "operations/site_password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "operations/main_unit_input.h"

namespace {

constexpr std::size_t kMaxPasswordFile = 4096;

std::string OctalMode(mode_t mode) {
    // Keeps the permission bits without the file type: mode 0100640 gives "0640", which fits the
    // buffer with its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

SitePassword Fault(const std::string& subject, const std::string& reason) {
    return {std::nullopt, subject + ": " + reason};
}

SitePassword Checked(std::string text, const std::string& subject) {
    if (!IsValidPassword(text)) {
        // The reason names the variable or file but not the rejected text, so a mistyped password
        // does not end up in a message.
        return Fault(subject, "the password must be four digits");
    }
    return {std::move(text), {}};
}

}  // namespace

SitePassword ReadSitePassword(const SiteEntry& site) {
    if (!site.passwordVariable.empty()) {
        const char* value = std::getenv(site.passwordVariable.c_str());
        if (value == nullptr) return Fault(site.passwordVariable, "not set");
        return Checked(value, site.passwordVariable);
    }
    const std::string subject = site.passwordFile.string();
    // Opened without following a last symbolic link and checked on the open file, so that
    // what is checked is what is read.
    const int fd = open(subject.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return Fault(subject, std::strerror(errno));
    struct stat info {};
    std::string text;
    std::string problem;
    if (fstat(fd, &info) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        // O_NONBLOCK lets the open of a FIFO return without waiting for a writer, so it reaches
        // this branch.
        problem = "not a regular file";
    } else if ((info.st_mode & 077) != 0) {
        // Any group or other bit is refused: 0640 & 077 is 040, while 0600 and 0400 give 0.
        problem = std::string("permissions ") + OctalMode(info.st_mode) +
                  " are too open: a password file must be readable by its owner only "
                  "(chmod 600)";
    } else if (info.st_size > static_cast<off_t>(kMaxPasswordFile)) {
        problem = "too large for a password file";
    } else {
        char buffer[kMaxPasswordFile];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0) {
            problem = std::strerror(errno);
        } else {
            text.assign(buffer, static_cast<std::size_t>(count));
            std::memset(buffer, 0, sizeof buffer);
        }
    }
    // Failures are kept in problem and not returned at once, so this one close serves each path;
    // their errno text was copied before close could change it.
    close(fd);
    if (!problem.empty()) return Fault(subject, problem);
    // Only the first line counts: "1234\r\n" becomes "1234".
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    return Checked(std::move(text), subject);
}
