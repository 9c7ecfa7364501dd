#!/usr/bin/python3
"""Peak resident size of `vornex-cli import` on two large address books, beside the goal.

Generates, in a temporary folder, an address-book CSV of 1,000,000 rows (about 20 MB) and a
vCard file of 467,000 cards (about 50 MB), then runs `vornex-cli import` on each three times
under /usr/bin/time -v: with --dry-run, writing --out and --rejects, and writing them with
--update (each repeat of a number then updates its entry). Each row gives its maximum
resident size beside the goal: four times the file's size plus 40 MiB.

Both books hold more records than the speed-dial table has numbers, as a real import into a
range does: their numbers repeat (a repeat is skipped as a duplicate), and every tenth record
has no number (refused, so the rejects file is written).

    import_memory.py [BUILD_FOLDER]     (default: build; run it under nice -n 10)
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MIB = 1024 * 1024
DISTINCT_NUMBERS = 9000


def write_csv(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("Name,Phone\r\n")
        for i in range(rows):
            phone = "" if i % 10 == 9 else "03%08d" % (i % DISTINCT_NUMBERS)
            f.write("S%06d,%s\r\n" % (i, phone))


def write_vcards(path, cards):
    with open(path, "w", encoding="utf-8", newline="") as f:
        for i in range(cards):
            tel = "" if i % 10 == 9 else "TEL;TYPE=CELL:090-%04d-%04d\r\n" % (
                i % DISTINCT_NUMBERS // 100, i % 100)
            f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎 %06d\r\nN:山田;太郎;;;\r\n"
                    "%sEND:VCARD\r\n" % (i, tel))


def peak_rss(command):
    """Runs the command under /usr/bin/time -v; its exit status and maximum RSS in bytes."""
    with open(os.devnull, "wb") as devnull:
        done = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=devnull,
                              stderr=subprocess.PIPE, check=False)
    found = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
    if not found:
        sys.exit("import_memory.py: no figure from /usr/bin/time:\n" + done.stderr.decode())
    return done.returncode, int(found.group(1)) * 1024


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    cli = os.path.join(build, "cli", "vornex-cli")
    if not os.access(cli, os.X_OK):
        sys.exit("import_memory.py: %s is not built" % cli)
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("import_memory.py: /usr/bin/time is missing (Debian package time)")
    failed = False
    with tempfile.TemporaryDirectory(prefix="vornex-import-memory-") as folder:
        books = [("csv", os.path.join(folder, "book.csv"), write_csv, 1_000_000),
                 ("vcard", os.path.join(folder, "book.vcf"), write_vcards, 467_000)]
        print("%-6s %-8s %10s %10s %10s %6s  %s" %
              ("book", "run", "file MB", "peak MiB", "goal MiB", "exit", "reached"))
        for kind, path, write, records in books:
            write(path, records)
            size = os.path.getsize(path)
            goal = 4 * size + 40 * MIB
            written = ["--out", os.path.join(folder, "out.csv"),
                       "--rejects", os.path.join(folder, "rejects.csv")]
            runs = [("dry-run", ["--dry-run"]), ("written", written),
                    ("update", written + ["--update"])]
            for run, options in runs:
                status, peak = peak_rss([cli, "import", "--from", path, "--into", "0000-9999"] +
                                        options)
                reached = peak <= goal and status in (0, 1)
                failed = failed or not reached
                print("%-6s %-8s %10.1f %10.1f %10.1f %6d  %s" %
                      (kind, run, size / 1e6, peak / MIB, goal / MIB, status,
                       "yes" if reached else "NO"))
            os.remove(path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
