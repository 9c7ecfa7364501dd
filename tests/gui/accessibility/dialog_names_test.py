#!/usr/bin/python3
"""The desktop tool as a screen reader sees it on the accessibility bus (AT-SPI).

Started on a virtual screen inside its own session bus (see CMakeLists.txt beside this file), it
starts the tool, works it by the keyboard alone and checks what the bus shows: each dialog is
announced as a dialog with its caption, each text field is found by the name of the label beside
it, and no button, check box or field is left without a name. It goes from the main window
through the connection and password dialogs to the write range dialog, and through the phone
book menu to the file kind dialog and its import (取り込み): the file chooser answered by typing
a path, then the import dialog's fields found by their labels.

    dialog_names_test.py VORNEX_EXECUTABLE
"""
import os
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi
except ImportError:
    sys.exit("pyatspi is missing: install Debian's python3-pyatspi (./test.sh does)")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import atspi_keyboard  # noqa: E402
from atspi_keyboard import descendants, focused, press, showing, tool_application, type_text, \
    window  # noqa: E402

TIMEOUT = 40.0  # generous: the sanitizer builds and a loaded machine are slow
NAMED_ROLES = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
               pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY)
FIELD_ROLES = (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


def wait_for(find, what):
    return atspi_keyboard.wait_for(find, what, TIMEOUT, lambda: "\n" + "\n".join(failures))


def open_dialog(app, caption):
    """Waits for the dialog; checks that the bus announces it as a dialog with its caption and
    that none of its buttons, check boxes and fields is left without a name."""
    dlg = wait_for(lambda: window(app, caption), "the window " + caption)
    check(dlg.getRole() == pyatspi.ROLE_DIALOG,
          caption + " is announced as " + dlg.getRoleName() + ", not as a dialog")
    for node in descendants(dlg):
        if node.getRole() in NAMED_ROLES and showing(node):
            check(node.name.strip() != "",
                  "a " + node.getRoleName() + " of " + caption + " has no accessible name")
    atspi_keyboard.point_at(dlg)
    return dlg


def field_by_label(dlg, label, caption):
    """The text field named after the label, related to it, holding the keyboard focus."""
    fields = [n for n in descendants(dlg) if n.getRole() in FIELD_ROLES and n.name == label]
    if not check(len(fields) == 1,
                 caption + ": " + str(len(fields)) + " text fields named " + label):
        return None
    field = fields[0]
    labels = [target.name
              for relation in field.getRelationSet()
              if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
    check(label in labels, caption + ": the field " + label + " is labelled by " + str(labels))
    wait_for(lambda: focused(field), "the keyboard focus in " + label)
    return field


def open_by_button(app, owner, owner_caption, text, caption):
    """Moves the keyboard focus by Tab to the button with this text, presses Return and waits
    for the dialog it opens."""
    buttons = [n for n in descendants(owner)
               if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == text]
    if not check(len(buttons) == 1, owner_caption + ": no button " + text):
        sys.exit("\n".join(failures))
    if atspi_keyboard.focus_button(owner, text) is None:
        sys.exit(owner_caption + ": Tab never reaches the button " + text)
    press("Return")
    return open_dialog(app, caption)


def main():
    executable = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        tool = subprocess.Popen([executable], cwd=work)
        try:
            run(tool.pid, work)
        finally:
            tool.terminate()
            tool.wait(timeout=10)
    if failures:
        sys.exit("%d failures" % len(failures))
    print("dialogs and fields named on the accessibility bus")


def choice_by_label(dlg, label, caption):
    """The drop-down list named after the label beside it and related to it."""
    choices = [n for n in descendants(dlg) if n.getRole() == pyatspi.ROLE_COMBO_BOX
               and n.name == label]
    if not check(len(choices) == 1,
                 caption + ": " + str(len(choices)) + " drop-down lists named " + label):
        return None
    labels = [target.name
              for relation in choices[0].getRelationSet()
              if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
    check(label in labels, caption + ": the list " + label + " is labelled by " + str(labels))
    return choices[0]


def run(pid, work):
    app = wait_for(lambda: tool_application(pid), "the tool on the accessibility bus")
    main_window = open_dialog(app, "VORNEX")

    # Write: host, password, then the write range; cancelled there, nothing is sent.
    connect = open_by_button(app, main_window, "VORNEX", "電話帳データの書込",
                             "ホスト名/IPアドレス入力")
    host = field_by_label(connect, "主装置ホスト名/IPアドレス", "ホスト名/IPアドレス入力")
    type_text("127.0.0.1")
    if host is not None:
        wait_for(lambda: host.queryText().getText(0, -1) == "127.0.0.1", "the typed host")
    press("Return")
    password = open_dialog(app, "パスワード入力")
    field_by_label(password, "パスワード", "パスワード入力")
    type_text("1234")
    press("Return")
    open_dialog(app, "電話帳データの書込確認")
    press("Escape")
    wait_for(lambda: window(app, "電話帳データの書込確認") is None, "the write range to close")

    # The phone book menu and its file kind choice.
    main_window = open_dialog(app, "VORNEX")
    menu = open_by_button(app, main_window, "VORNEX", "電話帳データの編集", "メニュー選択")
    kind = open_by_button(app, menu, "メニュー選択", "ファイルデータ読込", "ファイル選択")

    # 取り込み: the chooser takes a typed path; the import dialog names its fields by their labels.
    book = os.path.join(work, "book.vcf")
    with open(book, "w", encoding="utf-8") as f:
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Alpha\r\nTEL:0311111111\r\nEND:VCARD\r\n")
    if atspi_keyboard.focus_button(kind, "取り込み") is None:
        sys.exit("ファイル選択: Tab never reaches the button 取り込み")
    press("Return")
    chooser = wait_for(lambda: window(app, "ファイルの選択"), "the file chooser")
    atspi_keyboard.point_at(chooser)
    # A typed "/" opens the chooser's location field; the path is put in whole, since the
    # field's completion would add to a path typed key by key.
    time.sleep(1.0)
    type_text("/")
    location = wait_for(lambda: next((n for n in descendants(chooser)
                                      if n.getRole() in FIELD_ROLES and focused(n)), None),
                        "the chooser's location field")
    location.queryEditableText().setTextContents(book)
    time.sleep(0.5)
    press("Return")
    imported = open_dialog(app, "取り込み")
    range_field = field_by_label(imported, "取り込み先の範囲", "取り込み")
    if range_field is not None:
        check(range_field.queryText().getText(0, -1) == "0000-0499",
              "取り込み: the range is prefilled with " + range_field.queryText().getText(0, -1))
    choice_by_label(imported, "登録する番号", "取り込み")
    choice_by_label(imported, "用途", "取り込み")
    boxes = [n for n in descendants(imported) if n.getRole() == pyatspi.ROLE_CHECK_BOX]
    check([b.name for b in boxes] == ["既存の登録を更新する"],
          "取り込み: check boxes " + str([b.name for b in boxes]))
    lists = [n for n in descendants(imported) if n.name == "取り込みの結果"]
    check(len(lists) == 1, "取り込み: no list named 取り込みの結果")
    press("Escape")
    wait_for(lambda: window(app, "取り込み") is None, "the import dialog to close")
    kind = open_dialog(app, "ファイル選択")
    press("Escape")
    wait_for(lambda: window(app, "ファイル選択") is None, "the file kind dialog to close")


if __name__ == "__main__":
    main()
