/*
 * Runs an action with the controls inert and its messages kept back, so that none is shown while
 * the data lock is held.
 */
#include "app/file_action.h"

#include "app/data_lock_wait.h"
#include "app/deferred_message_port.h"

void RunFileAction(ToolContext& context, const std::function<void(bool busy)>& setBusy,
                   const std::function<void(UiPort& ui)>& action) {
    CDeferredMessagePort messages(context.ui);
    setBusy(true);
    {
        std::unique_lock<std::mutex> lock = LockDataHandlingEvents(context.csData);
        action(messages);
    }
    setBusy(false);
    messages.ShowKeptMessages();
}
