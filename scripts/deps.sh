# Shared by scripts/run and scripts/test: installs the Debian packages the
# build and the tests need, when this user may; otherwise says what to run.
QLY_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libglib2.0-dev libglib2.0-bin shared-mime-info desktop-file-utils hicolor-icon-theme xvfb xauth xdotool openbox libsm-dev libice-dev weston qt6-wayland qt6-svg-dev appstream dbus-daemon poppler-utils dpkg-dev file lintian at-spi2-core python3-pyatspi gir1.2-atspi-2.0"

qly_install_deps() {
    local missing=""
    for p in $QLY_PACKAGES ${QLY_EXTRA_PACKAGES:-}; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    local sudo=""
    if [ "$(id -u)" != 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo="sudo"
        else
            echo "Quillery needs these packages; install them with:" >&2
            echo "  sudo apt-get install -y$missing" >&2
            return 1
        fi
    fi
    echo "Installing:$missing"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

qly_jobs() { nproc 2>/dev/null || echo 2; }
