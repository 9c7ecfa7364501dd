/*
 * Looks a window up by caption and posts to it; no window means false.
 */
#include "platform/ui_port.h"

bool PostToWindowByCaption(UiPort& ui, std::string_view caption, unsigned message,
                           long argument) {
    WindowHandle window = ui.FindWindow(caption);
    if (window == 0) return false;
    return ui.PostMessage(window, message, argument);
}
