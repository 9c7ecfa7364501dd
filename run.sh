#!/usr/bin/env bash
# Builds VORNEX and runs it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
vornex_install_packages "${VORNEX_BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DVORNEX_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo
    echo "Built build/app/vornex, but there is no display to show it on (DISPLAY is not set)."
    echo "Run ./run.sh from a desktop session, or with X forwarding (ssh -X)."
    exit 1
fi
# The tool keeps the main unit's files in the folder it is started from.
exec build/app/vornex
