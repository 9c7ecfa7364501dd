# Debian packages of the build and the tests, and a quiet installer that installs only what is
# missing. Sourced by run.sh and test.sh.

VORNEX_BUILD_PACKAGES=(build-essential cmake pkg-config libxml2-dev libwxgtk3.2-dev fonts-noto-cjk)
VORNEX_TEST_PACKAGES=("${VORNEX_BUILD_PACKAGES[@]}" libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth dpkg-dev desktop-file-utils lintian)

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
