// UiPort: the one door from the core to the person in front of the tool.
//
// The core never opens a window. It asks the port for a message box, finds a progress window by
// its caption and posts it messages, pumps pending messages while it waits, and switches the
// wait cursor. Texts are UTF-8. The desktop tool, the command-line tool and the tests each have
// their own implementation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// An opaque window handle; 0 means "no window" (a message box then has no owner).
using WindowHandle = std::uintptr_t;

enum class MessageStyle {
    Error,             // exclamation icon, OK
    Warning,           // warning icon, OK
    QuestionOkCancel,  // question icon, OK and Cancel
    QuestionYesNo,     // question icon, Yes and No
    Information,       // information icon, OK
};

enum class MessageResult { Ok, Cancel, Yes, No };

// Messages understood by the progress windows, posted with one integer argument.
constexpr unsigned kWmUser = 0x0400;
constexpr unsigned WM_PRG_UPDATE = kWmUser + 100;    // show the argument as absolute percent
constexpr unsigned WM_PRG_STARTPOS = kWmUser + 101;  // percent where the current phase starts
constexpr unsigned WM_PRG_ENDPOS = kWmUser + 102;    // percent where the current phase ends
constexpr unsigned WM_PRG_RANGE = kWmUser + 103;     // count that fills the current phase
constexpr unsigned WM_PRG_STEP = kWmUser + 104;      // count reached in the current phase

// Captions of the two progress windows.
inline constexpr std::string_view kCommProgressCaption = "データ通信実行中";
inline constexpr std::string_view kFileProgressCaption = "ファイル作成中";

// Threads: MessageBox, FindWindow and PostMessage may be called from any thread (a worker of the
// editor's server shows its validation message this way); PumpMessages and ShowWaitCursor only
// from the user-interface thread. A worker's message box is shown by the user-interface thread
// while the worker waits for the answer, so a worker must not hold a lock that the
// user-interface thread may wait for (the data lock) while it asks.
class UiPort {
  public:
    virtual ~UiPort() = default;

    // Shows a modal message box and returns the button pressed. Any thread.
    virtual MessageResult MessageBox(WindowHandle owner, std::string_view text,
                                     std::string_view caption, MessageStyle style) = 0;
    // The top-level window whose caption is exactly the given text; 0 when there is none. Any
    // thread (off the user-interface thread only windows that take posted messages are found).
    virtual WindowHandle FindWindow(std::string_view caption) = 0;
    // Queues a message for the window; any thread. False when the window is gone.
    virtual bool PostMessage(WindowHandle window, unsigned message, long argument) = 0;
    // Handles at most maxCount pending messages of the calling (user-interface) thread.
    virtual void PumpMessages(int maxCount) = 0;
    // The wait cursor on (true) or the normal cursor back (false). User-interface thread.
    virtual void ShowWaitCursor(bool on) = 0;
};

// A port that passes every call on to another one. A port that changes one or two of the calls
// derives from it and overrides just those.
class CForwardingUiPort : public UiPort {
  public:
    explicit CForwardingUiPort(UiPort& inner) : m_inner(inner) {}

    MessageResult MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                             MessageStyle style) override {
        return m_inner.MessageBox(owner, text, caption, style);
    }
    WindowHandle FindWindow(std::string_view caption) override {
        return m_inner.FindWindow(caption);
    }
    bool PostMessage(WindowHandle window, unsigned message, long argument) override {
        return m_inner.PostMessage(window, message, argument);
    }
    void PumpMessages(int maxCount) override { m_inner.PumpMessages(maxCount); }
    void ShowWaitCursor(bool on) override { m_inner.ShowWaitCursor(on); }

  protected:
    UiPort& Inner() const { return m_inner; }

  private:
    UiPort& m_inner;
};

// Posts a message to the window with the given caption, if it exists. True when posted.
bool PostToWindowByCaption(UiPort& ui, std::string_view caption, unsigned message, long argument);
