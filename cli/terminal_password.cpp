/*
 * Takes the password from the environment, else prompts on the controlling terminal itself, so
 * that redirected standard input and output do not matter. The terminal's settings are saved
 * before the prompt and put back after the read loop, whichever way it ended.
 */
#include "cli/terminal_password.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace {

// The controlling terminal, closed on scope exit.
class CTerminal {
  public:
    CTerminal() : m_fd(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~CTerminal() {
        if (m_fd >= 0) close(m_fd);
    }
    CTerminal(const CTerminal&) = delete;
    CTerminal& operator=(const CTerminal&) = delete;
    int Fd() const { return m_fd; }

  private:
    int m_fd;
};

void WriteText(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        // write may take only part of the text, so the loop sends the rest; an error just ends it.
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

std::optional<std::string> ReadMaintenancePassword() {
    if (const char* fromEnvironment = std::getenv("VORNEX_PASSWORD")) {
        // A variable that is set but empty gives an empty password, not nullopt.
        return std::string(fromEnvironment);
    }
    CTerminal terminal;
    if (terminal.Fd() < 0 || !isatty(terminal.Fd())) return std::nullopt;
    termios saved{};
    if (tcgetattr(terminal.Fd(), &saved) != 0) return std::nullopt;
    // No echo, and the interrupt key read as a character, so that it ends the program only
    // after the terminal has its echo back.
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ISIG);
    quiet.c_lflag |= ICANON;
    WriteText(terminal.Fd(), "Password: ");
    if (tcsetattr(terminal.Fd(), TCSAFLUSH, &quiet) != 0) return std::nullopt;
    std::string password;
    bool complete = false;
    bool interrupted = false;
    char c = 0;
    while (read(terminal.Fd(), &c, 1) == 1) {
        if (c == '\n' || c == '\r') {
            complete = true;
            break;
        }
        if (c == static_cast<char>(saved.c_cc[VINTR])) {
            interrupted = true;
            break;
        }
        if (password.size() < 256) password += c;
    }
    // Must come before the raise, since SIGINT by default ends the process at once.
    tcsetattr(terminal.Fd(), TCSAFLUSH, &saved);
    WriteText(terminal.Fd(), "\n");
    if (interrupted) raise(SIGINT);
    // End of input with nothing typed gives nullopt; an empty line is an empty password.
    if (!complete && password.empty()) return std::nullopt;
    return password;
}
