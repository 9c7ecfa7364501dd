// CConsoleUiPort: the UiPort of the command-line tool. Every message box becomes one line on the
// given stream (standard error in vornex-cli): "vornex-cli: CAPTION: TEXT", with the text's line
// breaks folded into blanks. Nobody answers at a console, so a question is answered Cancel or
// No. There are no windows to find or post to, and no cursor.
//
// The port counts the error and warning messages it was given, which tells the command-line
// tool whether the command failed.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/ui_port.h"

class CConsoleUiPort : public UiPort {
  public:
    explicit CConsoleUiPort(std::ostream& messages) : m_messages(messages) {}

    MessageResult MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             MessageStyle style) override;
    WindowHandle FindWindow(std::string_view caption) override;
    bool PostMessage(WindowHandle window, unsigned message, long argument) override;
    void PumpMessages(int maxCount) override;
    void ShowWaitCursor(bool on) override;

    // Error and warning messages shown so far.
    int FailureCount() const { return m_nFailures; }

    // The one-line form of a message text: every run of line breaks (CR, LF) and blanks becomes
    // one blank, and none is left at either end.
    static std::string OneLine(std::string_view text);

  private:
    std::ostream& m_messages;
    int m_nFailures = 0;
};
