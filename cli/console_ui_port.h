// CConsoleUiPort: the UiPort of the command-line tool. Every message box becomes one line on the
// given stream (standard error in vornex-cli): "vornex-cli: CAPTION: TEXT", with the text's line
// breaks folded into blanks; an error or warning that follows a noted system failure
// (platform/failure_reason.h) goes on with ": SUBJECT: REASON". Nobody answers at a console, so a question is answered Cancel or
// No. There is no cursor, and no window to find or post to unless the progress bar is on: then
// the communication progress window "データ通信実行中" is a bar drawn on the stream
// ("\r[#####     ]  50%"), ended by a line feed before the next message.
//
// The port counts the error and warning messages it was given, which tells the command-line
// tool whether the command failed. MessageBox, Note, FindWindow and PostMessage may be called
// from any thread (the editor's server workers show messages); their lines never interleave.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/failure_reason.h"
#include "platform/ui_port.h"

class CConsoleUiPort : public UiPort {
  public:
    // A failure noted before the port existed belongs to no message of it.
    explicit CConsoleUiPort(std::ostream& messages) : m_messages(messages) {
        ClearFailureReason();
    }

    MessageResult MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             MessageStyle style) override;
    WindowHandle FindWindow(std::string_view caption) override;
    bool PostMessage(WindowHandle window, unsigned message, long argument) override;
    void PumpMessages(int maxCount) override;
    void ShowWaitCursor(bool on) override;

    // One line of the tool's own on the stream: "vornex-cli: TEXT".
    void Note(std::string_view text);

    // Draws the progress of a transfer (normally only when the stream is a terminal).
    void EnableProgressBar(bool on) {
        std::lock_guard lock(m_mutex);
        m_bProgressBar = on;
    }
    // The percent the bar shows; -1 before anything was drawn.
    int ProgressPercent() const {
        std::lock_guard lock(m_mutex);
        return m_nPercent;
    }

    // Error and warning messages shown so far.
    int FailureCount() const {
        std::lock_guard lock(m_mutex);
        return m_nFailures;
    }

    // The one-line form of a message text: every run of line breaks (CR, LF) and blanks becomes
    // one blank, and none is left at either end.
    static std::string OneLine(std::string_view text);

    // The handle FindWindow gives for the progress bar.
    static constexpr WindowHandle kProgressWindow = 1;

  private:
    void DrawBar(int percent);
    // Ends a drawn bar's line so that the next text starts on a line of its own.
    void EndBarLine();

    mutable std::mutex m_mutex;
    std::ostream& m_messages;
    int m_nFailures = 0;
    bool m_bProgressBar = false;
    bool m_bBarOnLine = false;
    int m_nPercent = -1;
    int m_nStartPos = 0;
    int m_nEndPos = 0;
    int m_nRange = 0;
};
