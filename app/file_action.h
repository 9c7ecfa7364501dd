// The frame of every local file action of the menus: the window's controls inert and the data
// lock held while the banks or the call-history table are touched, the messages after both were
// given back.
#pragma once

#include <functional>

#include "app/tool_context.h"

class UiPort;

// setBusy(true) makes the window's controls inert; action runs under the data lock (taken while
// the GUI keeps handling events) and reports through the port it is given; setBusy(false) gives
// the controls back; then the action's messages are shown.
void RunFileAction(ToolContext& context, const std::function<void(bool busy)>& setBusy,
                   const std::function<void(UiPort& ui)>& action);
