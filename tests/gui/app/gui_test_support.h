// Helpers of the GUI tests: running the event loop for a while, answering message boxes,
// simulated typing and clicking, and screenshots.
//
// Modal dialogs are answered with wxTEST_DIALOG; a failed expectation is a test failure.
//   wxTEST_DIALOG(dlg.ClickOk(), ExpectMessage("\nホスト名…\n", "エラー", wxICON_EXCLAMATION));
#pragma once

#define wxTEST_DIALOG_HOOK_CLASS CGTestModalHook

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <chrono>
#include <functional>
#include <string>

class wxWindow;
class wxRect;

// Reports unmet or unexpected dialogs as test failures instead of wx assertions.
class CGTestModalHook : public wxTestingModalHook {
  public:
    using wxTestingModalHook::wxTestingModalHook;

  protected:
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};

// A message box with this text, caption and icon, answered with the button id.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
  public:
    ExpectMessage(std::string text, std::string caption, long icon, int answer = wxID_OK)
        : m_text(std::move(text)), m_caption(std::move(caption)), m_icon(icon), m_answer(answer) {}

  protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        EXPECT_EQ(dialog->GetMessage().utf8_string(), m_text);
        EXPECT_EQ(dialog->GetCaption().utf8_string(), m_caption);
        EXPECT_TRUE(dialog->GetMessageDialogStyle() & m_icon) << "icon of " << m_text;
        return m_answer;
    }
    wxString GetDefaultDescription() const override {
        return wxString::FromUTF8("message box \"" + m_text + "\"");
    }

  private:
    std::string m_text;
    std::string m_caption;
    long m_icon;
    int m_answer;
};

// While true, a modal dialog that no wxTEST_DIALOG expects is shown for real (a test that takes
// a screenshot of a toolkit's own box and then answers it itself); false otherwise, and then such
// a dialog fails the test.
extern bool g_bModalDialogsShow;

// A modal dialog of class T: the function acts on it (clicks, nested dialogs) and returns the
// code it ends with.
template <class T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
  public:
    ExpectDialog(std::string description, std::function<int(T*)> act)
        : m_description(std::move(description)), m_act(std::move(act)) {}

  protected:
    int OnInvoked(T* dialog) const override { return m_act(dialog); }
    wxString GetDefaultDescription() const override { return wxString::FromUTF8(m_description); }

  private:
    std::string m_description;
    std::function<int(T*)> m_act;
};

// The platform's file dialog with this title and filter, an open dialog or a save dialog with
// the overwrite prompt; answered with the path (OK) or with Cancel when the path is empty.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog> {
  public:
    ExpectFileDialog(std::string title, std::string filter, bool save, std::string path)
        : m_title(std::move(title)),
          m_filter(std::move(filter)),
          m_save(save),
          m_path(std::move(path)) {}

  protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        EXPECT_EQ(dialog->GetMessage().utf8_string(), m_title);
        EXPECT_EQ(dialog->GetWildcard().utf8_string(), m_filter);
        EXPECT_EQ(dialog->HasFlag(wxFD_SAVE), m_save);
        EXPECT_EQ(dialog->HasFlag(wxFD_OVERWRITE_PROMPT), m_save);
        EXPECT_TRUE(dialog->GetPath().empty()) << "no initial file name";
        if (m_path.empty()) return wxID_CANCEL;
        dialog->SetPath(wxString::FromUTF8(m_path));
        return wxID_OK;
    }
    wxString GetDefaultDescription() const override {
        return wxString::FromUTF8("file dialog \"" + m_title + "\"");
    }

  private:
    std::string m_title;
    std::string m_filter;
    bool m_save;
    std::string m_path;
};

// Runs the event loop for the given time.
void RunEventsFor(std::chrono::milliseconds duration);
// Runs the event loop until the condition holds; false when it did not within the time-out.
bool RunEventsUntil(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Shows the window, raises it and waits until it is on screen with the keyboard focus.
void ShowAndSettle(wxWindow* window);
// Types the text into the window with the focus, key by key, as a user would.
void TypeText(wxWindow* focus, const std::string& text);
// Presses one key in the window.
void PressKey(wxWindow* focus, int keyCode);
// Clicks the middle of the window with the left mouse button.
void ClickOn(wxWindow* window);

// Saves what the window shows as build-tree/screenshots/NAME.png (drawn by the toolkit off
// screen, so other windows on the test screen never spoil it). True when it was written.
bool SaveScreenshot(wxWindow* window, const std::string& name);

// Saves what the screen shows in the rectangle (screen coordinates) as
// build-tree/screenshots/NAME.png: the windows as they lie over one another. True when written.
bool SaveScreenArea(const wxRect& area, const std::string& name);
// The window that the window system keeps this top-level window above (its transient parent, a
// toolkit handle to compare with GetHandle()); null when there is none.
void* KeptAboveHandle(wxWindow* window);

// Sends a click of the button with the id to the dialog, as a mouse click would.
void ClickButton(wxWindow* dialog, int id);
// Checks that the text of every label, button and check box of the window fits its control.
void ExpectTextsFit(wxWindow* window);
