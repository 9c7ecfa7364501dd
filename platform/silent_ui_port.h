// CSilentUiPort: the UiPort of programs with no person in front of them (the simulated main
// unit, benchmarks, fuzz targets): every message box answers OK, no window is ever found.
#pragma once

#include "platform/ui_port.h"

class CSilentUiPort : public UiPort {
  public:
    MessageResult MessageBox(WindowHandle, std::string_view, std::string_view,
                             MessageStyle) override {
        return MessageResult::Ok;
    }
    WindowHandle FindWindow(std::string_view) override { return 0; }
    bool PostMessage(WindowHandle, unsigned, long) override { return false; }
    void PumpMessages(int) override {}
    void ShowWaitCursor(bool) override {}
};
