#!/bin/sh
# Installs the Debian packages that building, running and testing need, when
# any is missing. Runs apt-get as root, or through sudo.
set -eu

PACKAGES="cmake ninja-build g++ make pkg-config
emscripten chromium chromium-driver python3-selenium python3-fonttools python3-brotli
webkit2gtk-driver libwebkit2gtk-4.1-0 firefox-esr python3-websocket
gettext python3-polib
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6 qt6-svg-dev libpulse-dev
libgtest-dev libgmock-dev libbenchmark-dev
fonts-ipafont-mincho
libgif-dev libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
xvfb xauth xdotool wmctrl x11-utils imagemagick libxcb1-dev openbox poppler-utils stress-ng
dbus-daemon at-spi2-core
desktop-file-utils appstream dpkg-dev file"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# npm, for the one test tool Debian lacks (below); a Node.js that brings its
# own npm will do.
command -v npm >/dev/null 2>&1 || missing="$missing npm"

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# axe-core, the accessibility checker the page tests load into the page (the
# page never carries it): not packaged in Debian, so from npm, at a fixed
# version, into the project's own build-deps/ folder.
AXE_VERSION=4.10.2
AXE_DIR="$(cd "$(dirname "$0")/.." && pwd)/build-deps/axe"
if [ ! -f "$AXE_DIR/node_modules/axe-core/axe.min.js" ] ||
   ! grep -q "\"version\": \"$AXE_VERSION\"" "$AXE_DIR/node_modules/axe-core/package.json"; then
    mkdir -p "$AXE_DIR"
    npm install --silent --no-audit --no-fund --no-save --prefix "$AXE_DIR" "axe-core@$AXE_VERSION"
fi
