#!/usr/bin/env bash
# Runs a test program on Qt's xcb platform against an X server of its own (Xvfb), as on a
# Linux desktop: the X11 key bindings, the primary selection and, where AT-SPI can be had,
# the accessibility bridge (a session bus of its own and the AT-SPI bus on it).
#   with_xvfb.sh program [arguments...]
# Where Xvfb is missing it says so and exits 77, which the suite counts as skipped.
set -u

if ! command -v Xvfb >/dev/null; then
    echo "skipped: Xvfb is not installed (Debian package xvfb), so the X11 run cannot start"
    exit 77
fi

launcher=/usr/libexec/at-spi-bus-launcher
if [ -z "${WITH_XVFB_SESSION:-}" ]; then
    if command -v dbus-run-session >/dev/null && [ -x "$launcher" ]; then
        WITH_XVFB_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
    fi
    echo "note: no accessibility bridge (needs dbus-run-session and at-spi2-core's" \
        "$launcher); announcements are not checked"
fi

work=$(mktemp -d)
server=
bus=
cleanup() {
    for pid in $bus $server; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${WITH_XVFB_SESSION:-}" ]; then
    "$launcher" >/dev/null 2>&1 &
    bus=$!
    for _ in $(seq 50); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
            grep -q 'boolean true'; then
            break
        fi
        sleep 0.1
    done
    # Qt's bridge talks to AT-SPI only while a screen reader is said to run, unless told.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
fi

# Xvfb picks a free display itself and writes its number to the descriptor given.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/log" &
server=$!
for _ in $(seq 100); do
    if [ -s "$work/display" ] || ! kill -0 "$server" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "skipped: Xvfb did not start:"
    cat "$work/log"
    exit 77
fi

# No desktop's settings: Qt's generic theme, whose key bindings are the X11 ones.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID \
    QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb
"$@"
