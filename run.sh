#!/usr/bin/env bash
# Builds VORNEX and runs it.
#
#   ./run.sh            the desktop tool beside a simulated main unit with sample data (a
#                       demonstration on this computer; nothing else is needed)
#   ./run.sh --no-demo  the desktop tool alone, for a real main unit
#   ./run.sh --package  builds the Debian package build-package/vornex_VERSION_amd64.deb
#
# The demonstration keeps its files in ./demo: the simulated main unit's data in
# demo/mainunit-data, the tool's work files (its start-up folder) in demo/tool. The simulated main
# unit listens on 127.0.0.1:9000, where the tool connects; the tool waits for the connection back
# on VORNEX_DEMO_CALLBACK_PORT (default 9001). The password is VORNEX_DEMO_PASSWORD (default 1234).
set -euo pipefail
cd "$(dirname "$0")"

demo=1
case "${1:-}" in
    "") ;;
    --no-demo) demo=0 ;;
    --package)
        source scripts/packages.sh
        vornex_install_packages "${VORNEX_BUILD_PACKAGES[@]}" dpkg-dev
        cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
            -DVORNEX_BUILD_BENCH=OFF >/dev/null
        cmake --build build-package -j "$(nproc 2>/dev/null || echo 2)"
        (cd build-package && cpack -G DEB)
        exit 0
        ;;
    -h | --help)
        sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "run.sh: unknown option '$1' (use --no-demo, --package or --help)" >&2
        exit 2
        ;;
esac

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

if [ "$demo" -eq 0 ]; then
    # The tool keeps the main unit's files in the folder it is started from.
    exec build/app/vornex
fi

root=$PWD
password=${VORNEX_DEMO_PASSWORD:-1234}
callback_port=${VORNEX_DEMO_CALLBACK_PORT:-9001}
mkdir -p demo/mainunit-data demo/tool
sim_out=demo/mainunit-sim.log

# The simulated main unit, stopped again when the tool ends (or this script is interrupted).
build/sim/vornex-mainunit-sim --listen 127.0.0.1:9000 --password "$password" \
    --callback-port "$callback_port" --data demo/mainunit-data >"$sim_out" 2>&1 &
sim_pid=$!
stop_sim() {
    if kill -0 "$sim_pid" 2>/dev/null; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
}
trap stop_sim EXIT
trap 'exit 130' INT TERM

for _ in $(seq 50); do
    grep -q '^listening on' "$sim_out" 2>/dev/null && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^listening on' "$sim_out" 2>/dev/null; then
    echo "run.sh: the simulated main unit did not start:" >&2
    cat "$sim_out" >&2
    echo "(Is port 9000 taken? ./run.sh --no-demo starts the tool alone.)" >&2
    exit 1
fi

cat <<EOF

Demonstration: a simulated main unit runs on this computer with sample data.
In the tool's dialogs type
    host name / IP address:  127.0.0.1
    password:                $password
The tool's work files go to $root/demo/tool; the main unit's data is in
$root/demo/mainunit-data. Closing the tool stops the simulated main unit.

EOF

cd demo/tool
status=0
VORNEX_LISTEN_PORT=$callback_port "$root/build/app/vornex" || status=$?
exit "$status"
