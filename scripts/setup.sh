#!/bin/sh
# Installs the Debian packages that building, running and testing need, when
# any is missing. Runs apt-get as root, or through sudo.
set -eu

PACKAGES="cmake ninja-build g++ make pkg-config
emscripten chromium chromium-driver python3-selenium python3-fonttools python3-brotli
webkit2gtk-driver libwebkit2gtk-4.1-0 firefox-esr python3-websocket
gettext python3-polib
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6 qt6-svg-dev
libgtest-dev libgmock-dev libbenchmark-dev
fonts-ipafont-mincho
libgif-dev libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
xvfb xauth xdotool x11-utils imagemagick libxcb1-dev openbox poppler-utils stress-ng
desktop-file-utils appstream dpkg-dev file"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
