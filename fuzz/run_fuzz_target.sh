#!/usr/bin/env bash
# Runs one fuzz target for a bounded time: run_fuzz_target.sh BINARY SECONDS SEEDS WORK
# New inputs go to WORK/corpus (the seeds in the source tree are only read), a finding to
# WORK/crash-*, leak-*, timeout-* or oom-*. Ends with the target's status (0: nothing found) and
# prints libFuzzer's final statistics. One input may run for VORNEX_FUZZ_UNIT_TIMEOUT seconds
# (default 120: on a loaded computer a process at the lowest priority can stand still for tens of
# seconds, which a shorter limit reports as a hang of an input that takes microseconds).
set -euo pipefail
binary=$1 seconds=$2 seeds=$3 work=$4
mkdir -p "$work/corpus"
[ -d "$seeds" ] || seeds=
exec "$binary" -max_total_time="$seconds" -print_final_stats=1 \
    -timeout="${VORNEX_FUZZ_UNIT_TIMEOUT:-120}" -rss_limit_mb=2048 -artifact_prefix="$work/" \
    "$work/corpus" ${seeds:+"$seeds"}
