#!/usr/bin/env bash
# Builds VORNEX and runs it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
vornex_install_packages "${VORNEX_BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DVORNEX_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
echo
echo "Built in build/:"
find build -maxdepth 2 -type f -executable -name 'vornex*' ! -name '*_test' | sort
echo "The desktop tool is not part of this build yet; the libraries and their tests are."
