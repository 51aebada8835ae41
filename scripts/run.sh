#!/bin/sh
# Opens the lesson window, or says why it cannot.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "make run: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
    echo "Run it from a desktop session, or under Xvfb: xvfb-run -a make run" >&2
    exit 1
fi
exec ./build/torumika
