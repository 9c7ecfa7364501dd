#!/usr/bin/env bash
# Installs what the build and the tests need, builds the tool twice (normal, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both builds, builds the
# Release configuration users get (warnings as errors in every build here), builds the
# fuzz targets with clang and runs each briefly, and runs the threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
# shellcheck disable=SC2046 # the node package names are single words
vornex_install_packages "${VORNEX_TEST_PACKAGES[@]}" $(vornex_node_packages)
vornex_install_browser_test_modules

jobs=$(nproc 2>/dev/null || echo 2)

# Every build compiles through ccache (CMakeLists.txt); paths inside this tree hash relative to
# the build folder, so a fresh clone elsewhere (CI right after a session) reuses the objects.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-40G}

# Each phase's wall time, printed at the end whether the run passed or not.
phase_names=()
phase_seconds=()
phase_started=$SECONDS
phase_name="install"
next_phase() {
    phase_names+=("$phase_name")
    phase_seconds+=($((SECONDS - phase_started)))
    phase_name=$1
    phase_started=$SECONDS
}
print_phases() {
    local status=$?
    next_phase ""
    echo "== phase times"
    local i
    for i in "${!phase_names[@]}"; do
        printf '%-28s %4d min %02d s\n' "${phase_names[$i]}" $((phase_seconds[i] / 60)) \
            $((phase_seconds[i] % 60))
    done
    printf '%-28s %4d min %02d s\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
    return $status
}
trap print_phases EXIT

build_and_test() {
    local dir=$1
    shift
    next_phase "$dir: build"
    echo "== $dir: configure and build"
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNEX_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    next_phase "$dir: tests"
    echo "== $dir: tests"
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure "${CTEST_EXTRA[@]}"
}

CTEST_EXTRA=()
# Explicit settings, so that a build folder configured otherwise (run.sh turns tests off) is
# brought back to the full build.
build_and_test build -DBUILD_TESTING=ON -DVORNEX_WITH_GUI=ON -DVORNEX_BUILD_BENCH=ON
# The build a user or a packager makes (Release, the programs alone), here with warnings as
# errors, so that a warning only the optimiser brings out is caught before it reaches them.
next_phase "build-release: build"
echo "== build-release: configure and build"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVORNEX_WERROR=ON -DBUILD_TESTING=OFF \
    -DVORNEX_BUILD_BENCH=OFF -DVORNEX_WITH_GUI=ON >/dev/null
cmake --build build-release -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_and_test build-asan -DVORNEX_SANITIZE=address -DBUILD_TESTING=ON -DVORNEX_WITH_GUI=ON
# The fuzz targets (fuzz/): clang, ASan + UBSan, each run for a few seconds on its seeds.
CC=clang CXX=clang++ build_and_test build-fuzz -DVORNEX_FUZZ=ON -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++
if [ -f scripts/tsan-labels ]; then
    CTEST_EXTRA=(-L "$(cat scripts/tsan-labels)")
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    build_and_test build-tsan -DVORNEX_SANITIZE=thread -DBUILD_TESTING=ON -DVORNEX_WITH_GUI=OFF -DVORNEX_BUILD_BENCH=OFF
fi
