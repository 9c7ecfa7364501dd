#!/bin/bash
# Whole-process cost of vornex-cli convert on a full speed-dial table (10,000 lines, every usage
# list full), measured in one run beside a plain copy of the same bytes (cp) and beside a copy
# made durable (dd conv=fsync), as the tool's save is. CPU time (user + system of the child),
# wall time and minor page faults are the medians of N pairs; the commands of a pair run in
# turn, so that a busy machine slows them alike. Goals: CPU <= 3x cp's, wall <= 2x the durable
# copy's.
#
#   scripts/convert_bench.sh [BUILD_FOLDER] [RUNS]     (default: build, 11)
set -euo pipefail
build=${1:-build}
runs=${2:-11}
cli="$build/cli/vornex-cli"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-convert-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The full table: distinct phone numbers, names with double-byte characters, a reading in
# half-width kana, group 05 and a trunk group; numbers 0-599 fill the usage lists 101-120 (30
# each, group 01 and trunk 0 as those entries are stored), the rest have usage 1.
awk 'BEGIN {
    printf "number,phone,name,reading,usage,group,trunk\r\n";
    for (n = 0; n < 10000; n++) {
        if (n < 600) { usage = 101 + int(n / 30); group = "01"; trunk = 0 }
        else { usage = 1; group = "05"; trunk = n % 7 }
        printf "%04d,0312%08d,\207\100NAME%04d\207\212,\266\262\274\254\322\262,%d,%s,%d\r\n",
            n, n, n, usage, group, trunk;
    }
}' > "$work/full.csv"
"$cli" convert --kind speed-dial "$work/full.csv" "$work/full.dat3" 2>/dev/null
"$cli" convert --kind speed-dial "$work/full.dat3" "$work/full.csv" 2>/dev/null

python3 - "$cli" "$work" "$runs" <<'PY'
import os, resource, statistics, subprocess, sys, time
cli, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def run(argv):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall * 1000, cpu * 1000, after.ru_minflt - before.ru_minflt

def medians(samples):
    return [statistics.median(v) for v in zip(*samples)]

print(f"medians of {runs} runs each; wall ms / cpu ms / minor page faults")
print(f"{'work':<40}{'tool':>24}{'cp':>22}{'dd conv=fsync':>22}{'cpu/cp':>9}{'wall/dd':>9}")
for ext in ("csv", "dat3"):
    src = os.path.join(work, f"full.{ext}")
    out, copy, durable = (os.path.join(work, n) for n in (f"out.{ext}", f"copy.{ext}", f"dd.{ext}"))
    tool, plain, synced = [], [], []
    for _ in range(runs):
        tool.append(run([cli, "convert", "--kind", "speed-dial", src, out]))
        plain.append(run(["cp", src, copy]))
        synced.append(run(["dd", f"if={src}", f"of={durable}", "bs=1M", "conv=fsync", "status=none"]))
    t, p, d = medians(tool), medians(plain), medians(synced)
    name = f"convert full.{ext} -> out.{ext} ({os.path.getsize(src) // 1024} KB)"
    cells = lambda m: f"{m[0]:8.1f}/{m[1]:6.1f}/{m[2]:6.0f}"
    cpu_ratio, wall_ratio = t[1] / max(p[1], 0.001), t[0] / max(d[0], 0.001)
    print(f"{name:<40}{cells(t):>24}{cells(p):>22}{cells(d):>22}{cpu_ratio:8.1f}x{wall_ratio:8.1f}x")
    print(f"{'':<40}goals: cpu <= 3x cp: {'reached' if cpu_ratio <= 3 else 'not reached'}; "
          f"wall <= 2x dd conv=fsync: {'reached' if wall_ratio <= 2 else 'not reached'}")
PY
