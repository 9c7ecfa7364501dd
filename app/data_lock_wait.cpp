#include "app/data_lock_wait.h"

#include <wx/app.h>
#include <wx/utils.h>

#include "app/wx_ui_port.h"

namespace {

// Events handled between two attempts, and the pause when none was pending.
constexpr int kPumpCount = 10;
constexpr unsigned long kPauseMilliseconds = 5;

}  // namespace

std::unique_lock<std::mutex> LockDataHandlingEvents(std::mutex& csData) {
    std::unique_lock<std::mutex> lock(csData, std::try_to_lock);
    while (!lock.owns_lock()) {
        PumpUiEvents(kPumpCount);
        if (wxTheApp != nullptr) wxTheApp->ProcessPendingEvents();
        wxMilliSleep(kPauseMilliseconds);
        lock.try_lock();
    }
    return lock;
}
