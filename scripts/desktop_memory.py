#!/usr/bin/python3
"""Peak resident size of the desktop tool after a whole phone book read.

Started by desktop_memory.sh (a virtual screen and a session bus of its own). It starts the
simulated main unit with its sample data on 127.0.0.1:9000 (the port the tool always connects
to), starts the tool, works it by the keyboard through the accessibility bus as a user would
(read button, host, password, confirmation) and waits for the closing message of the read. It
prints the tool's resident size just after start and after the read (VmRSS, peak VmHWM), the
data image apart (the tool's static block: the anonymous mapping that follows the executable),
and the largest other parts of the resident size from /proc/PID/smaps.

    desktop_memory.py VORNEX_EXECUTABLE SIM_EXECUTABLE
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "gui"))
import atspi_keyboard  # noqa: E402
from atspi_keyboard import descendants, press, tool_application, type_text, window  # noqa: E402

TIMEOUT = 120.0
PASSWORD = "1234"
MAIN_UNIT_PORT = 9000
CALLBACK_PORT = int(os.environ.get("VORNEX_MEMORY_CALLBACK_PORT", "9001"))


def shown_windows(app):
    tops = (app.getChildAtIndex(i) for i in range(app.childCount))
    return "; showing: " + ", ".join(t.name + "/" + t.getRoleName() for t in tops if t)


def wait_for(find, what, app=None):
    return atspi_keyboard.wait_for(find, what, TIMEOUT,
                                   lambda: shown_windows(app) if app is not None else "")


def open_dialog(app, caption):
    dlg = wait_for(lambda: window(app, caption), "the window " + caption, app)
    atspi_keyboard.point_at(dlg)
    time.sleep(0.2)
    return dlg


def press_button(owner, text):
    if atspi_keyboard.focus_button(owner, text) is None:
        sys.exit("the keyboard does not reach the button " + text)
    press("Return")


def status_kb(pid):
    values = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM", "RssAnon", "RssFile", "RssShmem"):
                values[key] = int(rest.split()[0])
    return values


def smaps(pid):
    """(start, end, name, rss_kb) per mapping."""
    entries = []
    with open("/proc/%d/smaps" % pid) as lines:
        current = None
        for line in lines:
            fields = line.split()
            if "-" in fields[0] and not fields[0].endswith(":"):
                start, end = (int(x, 16) for x in fields[0].split("-"))
                name = fields[5] if len(fields) > 5 else ""
                current = [start, end, name, 0]
                entries.append(current)
            elif fields[0] == "Rss:" and current is not None:
                current[3] = int(fields[1])
    return entries


def data_image(entries, executable):
    """The static block of the tool: the anonymous mapping right after the executable's own."""
    own = [e for e in entries if e[2] == executable]
    if not own:
        return None
    last_end = max(e[1] for e in own)
    for e in entries:
        if e[0] == last_end and e[2] == "":
            return e
    return None


def report(label, pid, executable):
    status = status_kb(pid)
    entries = smaps(pid)
    image = data_image(entries, executable)
    print("%s: VmRSS %.1f MB, peak VmHWM %.1f MB (anonymous %.1f MB, file-backed %.1f MB, "
          "shared memory %.1f MB)" % (label, status["VmRSS"] / 1024, status["VmHWM"] / 1024,
                                      status["RssAnon"] / 1024, status["RssFile"] / 1024,
                                      status["RssShmem"] / 1024))
    if image is not None:
        print("  data image (static block after the executable): size %.1f MB, resident %.1f MB"
              % ((image[1] - image[0]) / 1048576, image[3] / 1024))
    groups = {}
    for start, end, name, rss in entries:
        if image is not None and start == image[0]:
            continue
        groups[name or "[anonymous]"] = groups.get(name or "[anonymous]", 0) + rss
    print("  largest other parts (resident):")
    for name, rss in sorted(groups.items(), key=lambda item: -item[1])[:12]:
        print("    %7.1f MB  %s" % (rss / 1024, name))
    return status


def port_free(port):
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def fill_speed_dial_table(path):
    """Fills every unused speed-dial number of the simulator's sample table (it reads the file
    for each request), so that the read carries a full table."""
    with open(path, "rb") as table:
        lines = table.read().split(b"\r\n")
    for i, line in enumerate(lines):
        number, _, rest = line.partition(b",")
        if rest == b",,,0,01,0":
            n = int(number)
            lines[i] = b"%s,03-%04d-%04d,%s%04d,%s,1,05,%d" % (
                number, n, 9999 - n, "試験商事".encode("cp932"), n,
                "ｼｹﾝｼｮｳｼﾞ".encode("cp932"), n % 7)
    with open(path, "wb") as table:
        table.write(b"\r\n".join(lines))


def main():
    executable = os.path.realpath(sys.argv[1])
    simulator = os.path.realpath(sys.argv[2])
    for port in (MAIN_UNIT_PORT, CALLBACK_PORT):
        if not port_free(port):
            sys.exit("port %d on 127.0.0.1 is taken; the measurement needs it" % port)
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(work + "/sim")
        os.makedirs(work + "/tool")
        sim_log = open(work + "/sim.log", "w")
        sim = subprocess.Popen([simulator, "--listen", "127.0.0.1:%d" % MAIN_UNIT_PORT,
                                "--password", PASSWORD, "--callback-port", str(CALLBACK_PORT),
                                "--data", work + "/sim"], stdout=sim_log, stderr=sim_log)
        tool = None
        try:
            wait_for(lambda: "listening on" in open(work + "/sim.log").read(),
                     "the simulated main unit")
            fill_speed_dial_table(work + "/sim/sys-tan.txt")
            env = dict(os.environ, VORNEX_LISTEN_PORT=str(CALLBACK_PORT))
            tool = subprocess.Popen([executable], cwd=work + "/tool", env=env)
            run(tool.pid, executable, work + "/tool")
        finally:
            if tool is not None:
                tool.terminate()
                tool.wait(timeout=10)
            sim.terminate()
            sim.wait(timeout=10)


def run(pid, executable, tool_folder):
    app = wait_for(lambda: tool_application(pid), "the tool on the accessibility bus")
    main_window = open_dialog(app, "VORNEX")
    time.sleep(1.0)
    report("just after start", pid, executable)

    press_button(main_window, "電話帳データの読込")
    open_dialog(app, "ホスト名/IPアドレス入力")
    type_text("127.0.0.1")
    press("Return")
    open_dialog(app, "パスワード入力")
    type_text(PASSWORD)
    press("Return")
    # Message boxes show on the bus as alerts named after their kind, not their caption.
    open_dialog(app, "Question")
    press("Return")
    started = time.monotonic()
    closing = wait_for(lambda: window(app, "Information") or window(app, "Error"),
                       "the closing message of the read", app)
    texts = [n.name for n in descendants(closing) if n.getRole() == pyatspi.ROLE_LABEL]
    if closing.name != "Information" or not any("正常に終了" in t for t in texts):
        sys.exit("the read failed: " + " ".join(texts))
    size = os.path.getsize(os.path.join(tool_folder, "sys-tan.txt"))
    with open(os.path.join(tool_folder, "sys-tan.txt"), "rb") as table:
        used = sum(1 for line in table.read().split(b"\r\n")[2:]
                   if line.count(b",") == 6 and line.split(b",")[1] != b"")
    print("read done in %.1f s (designed pauses included); sys-tan.txt %d bytes, %d numbers "
          "in use" % (time.monotonic() - started, size, used))
    report("after a whole phone book read", pid, executable)


if __name__ == "__main__":
    main()
