#!/usr/bin/env bash
# Measures the desktop tool's resident size after a whole phone book read against the simulated
# main unit, on a virtual screen with a session bus of its own (see desktop_memory.py).
#
#   scripts/desktop_memory.sh [BUILD_FOLDER]    (default: build; needs xvfb, dbus and
#                                                Debian's python3-pyatspi, as the GUI tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
for program in "$build/app/vornex" "$build/sim/vornex-mainunit-sim"; do
    [ -x "$program" ] || { echo "desktop_memory.sh: $program is not built" >&2; exit 1; }
done
exec "$root/tests/gui/run_with_xvfb.sh" env -u NO_AT_BRIDGE -u GTK_A11Y \
    dbus-run-session -- /usr/bin/python3 "$root/scripts/desktop_memory.py" \
    "$build/app/vornex" "$build/sim/vornex-mainunit-sim"
