# Debian packages of the build and the tests, and a quiet installer that installs only what is
# missing. Sourced by run.sh and test.sh.

VORNEX_BUILD_PACKAGES=(build-essential cmake pkg-config libxml2-dev libicu-dev libwxgtk3.2-dev
    libgtk-3-dev librsvg2-bin fonts-noto-cjk libsqlite3-dev libtomlplusplus-dev libgit2-dev)
# The fuzz targets: clang with its sanitizer and libFuzzer run-time, llvm-symbolizer for reports.
VORNEX_FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)
VORNEX_TEST_PACKAGES=("${VORNEX_BUILD_PACKAGES[@]}" libgtest-dev libgmock-dev libbenchmark-dev
    ccache git xvfb xauth chromium firefox-esr dpkg-dev desktop-file-utils lintian appstream
    dbus at-spi2-core python3-pyatspi time
    "${VORNEX_FUZZ_PACKAGES[@]}")

# Node.js for the browser tests: Debian's nodejs and npm, only when no node 18 or later is there.
vornex_node_packages() {
    local major
    major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
    if [ "${major:-0}" -lt 18 ]; then
        echo nodejs npm
    fi
}

# The browser tests' driver library, pinned by tests/browser/package-lock.json. No browser is
# downloaded: the tests use the Debian browsers.
vornex_install_browser_test_modules() {
    local dir=tests/browser
    if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
        echo "Installing the browser tests' node modules"
        (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    fi
}

vornex_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq >/dev/null
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
