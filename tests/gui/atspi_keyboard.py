"""Working the desktop tool through the accessibility bus (AT-SPI) by the keyboard, as a user
would: finding the tool and its windows, waiting for them, pressing keys and typing text."""
import sys
import time

import pyatspi

KEYSYMS = {"Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B}


def wait_for(find, what, timeout, detail=lambda: ""):
    """The first true result of find() within timeout seconds; ends the program otherwise,
    naming what it waited for and detail()."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # an object may vanish while it is read
            found = None
        if found:
            return found
        time.sleep(0.1)
    sys.exit("gave up waiting for " + what + detail())


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def tool_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def window(app, caption):
    """The showing top-level window of the tool with this caption."""
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is not None and top.name == caption and showing(top):
            return top
    return None


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def press(key):
    pyatspi.Registry.generateKeyboardEvent(KEYSYMS[key], None, pyatspi.KEY_SYM)
    time.sleep(0.15)


def type_text(text):
    for ch in text:
        pyatspi.Registry.generateKeyboardEvent(ord(ch), None, pyatspi.KEY_SYM)
        time.sleep(0.05)


def point_at(dlg):
    """The pointer over the dialog gives it the keyboard on a screen without a window
    manager."""
    box = dlg.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + 5, "abs")


def focus_button(owner, text):
    """Moves the keyboard focus by Tab to the one button with this text; None when there is
    no such button or Tab never reaches it, else the button."""
    buttons = [n for n in descendants(owner)
               if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == text]
    if len(buttons) != 1:
        return None
    for _ in range(20):
        if focused(buttons[0]):
            return buttons[0]
        press("Tab")
    return None
