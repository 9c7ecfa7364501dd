#!/bin/bash
# Whole-process cost of vornex-cli convert on a full speed-dial table (10,000 lines), each
# figure beside a plain copy of the same bytes (cp) and the ratio, measured in one run.
# Wall time and CPU time (user + system of the child) are the median of N runs; the two
# commands of a pair run in turn, so that a busy machine slows both alike.
#
#   scripts/convert_bench.sh [BUILD_FOLDER] [RUNS]     (default: build, 9)
set -euo pipefail
build=${1:-build}
runs=${2:-9}
cli="$build/cli/vornex-cli"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-convert-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The full table: distinct phone numbers, names with double-byte characters, a reading in
# half-width kana, usage 1, group 05 and a trunk group, as the benchmarks' full phone book.
awk 'BEGIN {
    printf "number,phone,name,reading,usage,group,trunk\r\n";
    for (n = 0; n < 10000; n++)
        printf "%04d,0312%08d,\207\100NAME%04d\207\212,\266\262\274\254\322\262,1,05,%d\r\n",
            n, n, n, n % 7;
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
    return wall * 1000, cpu * 1000

goal = 3.0
print(f"{'work':<44}{'wall ms':>9}{'cpu ms':>9}{'cp wall':>9}{'cp cpu':>9}"
      f"{'ratio wall':>12}{'ratio cpu':>11}   goal (wall)")
for ext in ("csv", "dat3"):
    src, out, copy = (os.path.join(work, n) for n in (f"full.{ext}", f"out.{ext}", f"copy.{ext}"))
    tool, plain = [], []
    for _ in range(runs):
        tool.append(run([cli, "convert", "--kind", "speed-dial", src, out]))
        plain.append(run(["cp", src, copy]))
    tw, tc = (statistics.median(v) for v in zip(*tool))
    pw, pc = (statistics.median(v) for v in zip(*plain))
    name = f"convert full.{ext} -> out.{ext} ({os.path.getsize(src) // 1024} KB)"
    verdict = "reached" if tw <= goal * pw else "not reached"
    print(f"{name:<44}{tw:9.1f}{tc:9.1f}{pw:9.1f}{pc:9.1f}{tw / pw:11.1f}x{tc / max(pc, 0.001):10.1f}x"
          f"   <= {goal:.0f}x cp: {verdict}")
PY
