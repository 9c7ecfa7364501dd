#!/usr/bin/env bash
# Runs a GUI test program on a private virtual screen: Xvfb chooses a free display itself and
# reports it (-displayfd), so test programs running in parallel never share or race for one.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed (Debian package xvfb); ./test.sh installs it." >&2
    exit 1
fi
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 200); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
display=$(head -n 1 "$display_file")
if [ -z "$display" ]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
# No accessibility bus and no desktop settings daemon on a test screen.
export DISPLAY=":$display" GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_A11Y=none
"$@"
