#!/usr/bin/env bash
# A fuzz campaign: scripts/fuzz.sh [-s SECONDS] [-j PARALLEL] [TARGET...]
# Builds the fuzz targets in build-fuzz (clang, ASan + UBSan, libFuzzer) and runs each named
# target (all when none is named; a name is fuzz/<name>_fuzz.cpp without _fuzz.cpp) for SECONDS
# (default 600), PARALLEL at a time (default 1), at the lowest CPU priority. Each target's corpus
# grows in build-fuzz/campaign/<name>/corpus and is kept for the next campaign; its log and any
# finding (crash-*, leak-*, timeout-*, oom-*) lie beside it. Ends with one line per target:
# seconds run, executions, findings; the exit status is 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
vornex_install_packages "${VORNEX_FUZZ_PACKAGES[@]}"

seconds=600
parallel=1
while getopts "s:j:" opt; do
    case $opt in
        s) seconds=$OPTARG ;;
        j) parallel=$OPTARG ;;
        *) sed -n '2,8p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in fuzz/*_fuzz.cpp; do
        name=$(basename "$src" _fuzz.cpp)
        targets+=("$name")
    done
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNEX_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
nice -n 19 cmake --build build-fuzz -j "$parallel" --target "${targets[@]/%/_fuzz}"

campaign=build-fuzz/campaign
run_one() {
    local name=$1 work="$campaign/$1"
    mkdir -p "$work"
    rm -f "$work/run.status"
    local start=$SECONDS status=0
    nice -n 19 fuzz/run_fuzz_target.sh "build-fuzz/fuzz/${name}_fuzz" "$seconds" \
        "fuzz/corpus/$name" "$work" >"$work/run.log" 2>&1 || status=$?
    echo "$status $((SECONDS - start))" >"$work/run.status"
}

running=0
for name in "${targets[@]}"; do
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    echo "fuzzing $name for $seconds s"
    run_one "$name" &
    running=$((running + 1))
done
wait || true

found=0
printf '%-24s %8s %12s  %s\n' target seconds executions findings
for name in "${targets[@]}"; do
    work="$campaign/$name"
    read -r status took <"$work/run.status"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/run.log" | tail -1)
    findings=$(cd "$work" && ls -1 crash-* leak-* timeout-* oom-* 2>/dev/null | tr '\n' ' ' || true)
    [ "$status" -ne 0 ] && found=1 && findings=${findings:-"exit status $status, see $work/run.log"}
    printf '%-24s %8s %12s  %s\n' "$name" "$took" "${execs:-?}" "${findings:-none}"
done
exit $found
