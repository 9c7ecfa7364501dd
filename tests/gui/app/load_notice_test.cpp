// The file load's notice in the desktop tool: after a load that stored less than the file holds
// or changed something, an information message says how many lines, and that vornex-cli check
// lists them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include <string>

#include "app/wx_ui_port.h"
#include "gui_test_support.h"
#include "interpreter/data_image.h"
#include "phonebook/column_lines.h"
#include "phonebook/load_check.h"
#include "phonebook/local_files.h"
#include "platform/text_encoding.h"
#include "support/temp_dir.h"

namespace {

// The notice, answered OK.
class ExpectNotice : public wxExpectModalBase<wxMessageDialog, ExpectNotice> {
  public:
    explicit ExpectNotice(std::string* text) : m_text(text) {}

  protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *m_text = dialog->GetMessage().utf8_string();
        EXPECT_EQ(dialog->GetCaption().utf8_string(), kLoadNoticeCaption);
        EXPECT_TRUE(dialog->GetMessageDialogStyle() & wxICON_INFORMATION);
        return wxID_OK;
    }
    wxString GetDefaultDescription() const override { return "load notice"; }

  private:
    std::string* m_text;
};

// While the native message box is up: the part of the test screen it covers is saved as
// NAME.png, then the box is answered OK. The box is the toolkit's own window (no wxWindow), so it
// is found among GTK's top-level windows and taken from the screen.
class CCaptureThenAnswer : public wxTimer {
  public:
    explicit CCaptureThenAnswer(std::string name) : m_name(std::move(name)) {}
    void Notify() override {
        void* box = FindMessageBox();
        if (box == nullptr) {
            StartOnce(100);  // not mapped yet
            return;
        }
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        Gtk<void (*)(void*, int*, int*)>("gtk_window_get_position")(box, &x, &y);
        Gtk<void (*)(void*, int*, int*)>("gtk_window_get_size")(box, &width, &height);
        wxScreenDC screen;
        wxBitmap bitmap(width, height);
        {
            wxMemoryDC memory(bitmap);
            memory.Blit(0, 0, width, height, &screen, x, y);
        }
        wxFileName::Mkdir(VORNEX_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        m_saved = bitmap.ConvertToImage().SaveFile(
            wxString(VORNEX_SCREENSHOT_DIR) + "/" + wxString::FromUTF8(m_name) + ".png",
            wxBITMAP_TYPE_PNG);
        constexpr int kResponseOk = -5;
        Gtk<void (*)(void*, int)>("gtk_dialog_response")(box, kResponseOk);
    }
    bool Saved() const { return m_saved; }

  private:
    template <typename F>
    static F Gtk(const char* name) {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    // The first visible GtkMessageDialog among the top-level windows; null when none is shown.
    static void* FindMessageBox() {
        struct List {
            void* data;
            List* next;
            List* prev;
        };
        auto* toplevels = Gtk<List* (*)()>("gtk_window_list_toplevels")();
        const auto type = Gtk<unsigned long (*)()>("gtk_message_dialog_get_type")();
        void* found = nullptr;
        for (List* item = toplevels; item != nullptr; item = item->next) {
            if (Gtk<int (*)(void*, unsigned long)>("g_type_check_instance_is_a")(item->data,
                                                                                 type) &&
                Gtk<int (*)(void*)>("gtk_widget_get_mapped")(item->data)) {
                found = item->data;
            }
        }
        Gtk<void (*)(List*)>("g_list_free")(toplevels);
        return found;
    }

    std::string m_name;
    bool m_saved = false;
};

TEST(LoadNotice, ALoadThatDroppedLinesSaysSo) {
    InitialiseDataImage();
    TempDir dir;
    std::string text = std::string("202612140900,") + std::string(177, ' ') + "\r\n" +
                       Utf8ToCp932Lossy(kSpeedDialColumnLine) + "\r\n" +
                       "0000,0312345678,Kept,,1,01,0\r\n" + "0001,03-ABC,Bad phone,,1,01,0\r\n" +
                       "0002,0311112222,Bad usage,,7,01,0\r\n" + "X003,0311,No number,,1,01,0\r\n";
    WriteFileBytes(dir / "book.csv", text);
    WxUiPort ui;
    std::string notice;
    int loaded = 0;
    wxTEST_DIALOG(loaded = LoadLocalFile(dir / "book.csv", kLocalFileSpeedDial, ui),
                  ExpectNotice(&notice));
    EXPECT_EQ(loaded, 1);
    EXPECT_NE(notice.find("3 行が読み込まれなかったか、内容を変えて読み込まれました。"),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find("vornex-cli check --kind speed-dial book.csv"), std::string::npos);

    // The same load with the real box on the screen.
    CCaptureThenAnswer capture("load_notice");
    capture.StartOnce(300);
    g_bModalDialogsShow = true;
    EXPECT_EQ(LoadLocalFile(dir / "book.csv", kLocalFileSpeedDial, ui), 1);
    g_bModalDialogsShow = false;
    EXPECT_TRUE(capture.Saved());
}

}  // namespace
