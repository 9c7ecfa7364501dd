#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch folder and tries what
# was unpacked: the icons and the software-centre metadata, the command-line tool's help, the
# browser editor with the installed document root, the desktop entry, and the start from the
# desktop menu (work files in the data folder).
#   package_test.sh BUILD_DIR RUN_WITH_XVFB
set -u
build_dir=$1
xvfb_runner=$2
scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in rsvg-convert appstreamcli; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (./test.sh installs it)"
done

# 1. The package.
(cd "$build_dir" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$scratch"/out/vornex_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no vornex_VERSION_amd64.deb in $scratch/out"
dpkg-deb -f "$deb" Depends | grep -q 'libwxgtk3.2' || fail "Depends lacks the toolkit: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q 'fonts-noto-cjk' || fail "Depends lacks the Japanese fonts"
dpkg-deb -f "$deb" Depends | grep -q 'libgit2-[0-9]' || fail "Depends lacks libgit2, loaded at run time"
dpkg-deb -f "$deb" Recommends | grep -q 'xdg-utils' || fail "xdg-utils is not recommended"
if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 ||
        { cat "$scratch/lintian.log" >&2; fail "lintian reports errors"; }
fi
root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for f in usr/bin/vornex usr/bin/vornex-cli usr/bin/vornex-mainunit-sim \
    usr/share/vornex/HTMLFiles/hoshu.html usr/share/vornex/HTMLFiles/hoshu_icmhst.html \
    usr/share/applications/vornex.desktop usr/share/icons/hicolor/48x48/apps/vornex.png \
    usr/share/man/man1/vornex-cli.1.gz usr/share/man/man1/vornex-mainunit-sim.1.gz \
    usr/share/doc/vornex/copyright; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done

# The nightly backup: its service and timer pass systemd's own check against the unpacked tree
# (with the system's units beside them for the targets they name), its user is declared, and
# the example sites file is one 'sites check' reads (faults only for the absent password files).
for f in usr/lib/systemd/system/vornex-backup.service usr/lib/systemd/system/vornex-backup.timer \
    usr/lib/sysusers.d/vornex.conf usr/share/doc/vornex/examples/sites.toml; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done
if command -v systemd-analyze >/dev/null 2>&1; then
    units=$scratch/units-root
    mkdir -p "$units/usr/lib/systemd" "$units/usr/bin"
    cp -r /lib/systemd/system "$units/usr/lib/systemd/system"
    cp "$root"/usr/lib/systemd/system/vornex-backup.* "$units/usr/lib/systemd/system/"
    cp "$root/usr/bin/vornex-cli" "$units/usr/bin/"
    systemd-analyze verify --man=no --root="$units" /usr/lib/systemd/system/vornex-backup.service \
        /usr/lib/systemd/system/vornex-backup.timer >"$scratch/verify.log" 2>&1 ||
        { cat "$scratch/verify.log" >&2; fail "systemd-analyze verify refused the backup units"; }
fi
grep -q '^ExecStart=/usr/bin/vornex-cli backup --sites /etc/vornex/sites.toml ' \
    "$root/usr/lib/systemd/system/vornex-backup.service" || fail "the service does not run the backup"
"$root/usr/bin/vornex-cli" sites check "$root/usr/share/doc/vornex/examples/sites.toml" \
    >"$scratch/sites.out" 2>&1
grep -q 'passwords/head-office: No such file' "$scratch/sites.out" &&
    ! grep -qv 'No such file' "$scratch/sites.out" ||
    fail "the example sites file: $(cat "$scratch/sites.out")"

# The icon: the scalable drawing, and each fixed size rendered from it (what rsvg-convert makes of
# the packaged drawing at that size, with that size).
svg=$root/usr/share/icons/hicolor/scalable/apps/vornex.svg
[ -s "$svg" ] || fail "the package lacks the scalable icon /usr/share/icons/hicolor/scalable/apps/vornex.svg"
grep -q '<svg' "$svg" || fail "vornex.svg is not an SVG drawing"
for size in 16 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/vornex.png
    [ -s "$png" ] || fail "the package lacks the ${size}x${size} icon"
    dimensions=$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')
    [ "$dimensions" = "$(printf '%08x%08x' "$size" "$size")" ] ||
        fail "the ${size}x${size} icon measures 0x$dimensions"
    rsvg-convert --width "$size" --height "$size" --output "$scratch/icon.png" "$svg" &&
        cmp -s "$scratch/icon.png" "$png" ||
        fail "the ${size}x${size} icon is not the drawing rendered at that size"
done

# The AppStream metadata: one component, valid, launching the packaged desktop entry.
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
[ "$(echo "$metainfo" | grep -c .)" -eq 1 ] || fail "not one metainfo file in /usr/share/metainfo: $metainfo"
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
    { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate refused $(basename "$metainfo")"; }
component_id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$(basename "$metainfo")" = "$component_id.metainfo.xml" ] ||
    fail "$(basename "$metainfo") is not named after its id $component_id"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -n "$launchable" ] && [ -e "$root/usr/share/applications/$launchable" ] ||
    fail "the metainfo launches '$launchable', which the package does not hold"

# 2. The unpacked command-line tool.
"$root/usr/bin/vornex-cli" --help >"$scratch/help.txt" 2>&1 || fail "vornex-cli --help failed"
grep -q '^Usage: vornex-cli' "$scratch/help.txt" || fail "vornex-cli --help: $(head -3 "$scratch/help.txt")"

# 3. The editor served by the unpacked tool finds the installed document root: the start page
#    answers with the installed file's bytes.
mkfifo "$scratch/in"
exec 4<>"$scratch/in"
# (The editor must not inherit the writing end, or its input would never end.)
VORNEX_HTTP_PORT=0 "$root/usr/bin/vornex-cli" edit --no-browser <"$scratch/in" 4>&- \
    >"$scratch/edit.out" 2>"$scratch/edit.err" &
edit_pid=$!
pids+=("$edit_pid")
address=
for _ in $(seq 100); do
    address=$(head -n 1 "$scratch/edit.out" 2>/dev/null)
    [ -n "$address" ] && break
    kill -0 "$edit_pid" 2>/dev/null || break
    sleep 0.1
done
[[ "$address" =~ ^http://127\.0\.0\.1:([0-9]+)/$ ]] ||
    fail "vornex-cli edit printed no address: '$address' $(cat "$scratch/edit.err")"
port=${BASH_REMATCH[1]}
exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "nothing listens on $address"
printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1:%s\r\n\r\n' "$port" >&3
cat <&3 >"$scratch/answer"
exec 3<&-
head -n 1 "$scratch/answer" | grep -q '^HTTP/1.0 200 OK' ||
    fail "the start page did not answer: $(head -n 1 "$scratch/answer")"
body_size=$(stat -c %s "$root/usr/share/vornex/HTMLFiles/hoshu.html")
grep -q "^Content-Length: $body_size" "$scratch/answer" ||
    fail "the start page is not the installed hoshu.html ($body_size bytes)"
exec 4>&-
wait "$edit_pid" || fail "vornex-cli edit ended with status $?"

# 4. The desktop entry is valid, and its start puts the tool in the user's data folder.
desktop-file-validate "$root/usr/share/applications/vornex.desktop" ||
    fail "desktop-file-validate refused the desktop entry"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/vornex.desktop")
read -r -a command <<<"$exec_line"
[ "${command[0]}" = vornex ] || fail "the desktop entry does not start vornex: $exec_line"
command[0]=$root/usr/bin/vornex
home=$scratch/home
mkdir -p "$home"
cd "$scratch"
HOME=$home XDG_DATA_HOME= "$xvfb_runner" "${command[@]}" >"$scratch/gui.log" 2>&1 &
pids+=("$!")
folder=$home/.local/share/vornex
tool_cwd=
for _ in $(seq 150); do
    pid=$(pgrep -n -f "^$root/usr/bin/vornex " || true)
    if [ -n "$pid" ]; then
        tool_cwd=$(readlink "/proc/$pid/cwd" 2>/dev/null)
        [ "$tool_cwd" = "$folder" ] && break
    fi
    sleep 0.1
done
[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
[ -d "$folder" ] || fail "the desktop start did not create $folder ($(cat "$scratch/gui.log"))"
[ "$tool_cwd" = "$folder" ] || fail "the desktop start works in '$tool_cwd', not in $folder"
echo "package $(basename "$deb"): unpacked and tried"
