#!/usr/bin/env bash
# Tries the Windows installer under Wine as a user would, on an X display of its own (Xvfb with
# openbox): installs it silently into a fresh Wine prefix, checks the files and the Start menu
# entry it made, starts the installed program, types two trees, clicks Porovnej and reads the
# answer from the result field, closes the window with Alt+F4, uninstalls silently and checks
# that every file the installer made is gone.
#   windows-installer-test.sh INSTALLER [SCREENSHOT]
#   SCREENSHOT      where to save a picture of the window with its answer (PNG)
#   DISPLAY_NUMBER  the X display to start (default: the first free one)
# Needs `install-deps.sh windows` (Wine, Xvfb, openbox, xdotool, xclip; ImageMagick's import
# for the picture). Fails with the first step that does not do what it should.
set -euo pipefail
installer=$(realpath "$1")
screenshot=${2:+$(realpath -m "$2")}

wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
# Wine writes file names, the Start menu's "Porovnání stromů.lnk" among them, in the encoding
# of the locale it starts in: in the POSIX locale, which a bare system or a container has, or
# in one that is not installed, it cannot write that name. So every tool here runs in C.UTF-8,
# which glibc always has, whatever the caller's locale (the window title that xdotool matches,
# the paths that grep reads, are UTF-8 too).
export LC_ALL=C.UTF-8
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
pids=()
cleanup() {
    "$server" -k 2>/dev/null || true
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "windows installer: $*" >&2
    exit 1
}
# wait_for SECONDS COMMAND...: runs COMMAND every half second until it succeeds.
wait_for() {
    local tries=$(($1 * 2))
    shift
    until "$@" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.5
    done
}

if [ -n "${DISPLAY_NUMBER:-}" ]; then
    Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp </dev/null >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    echo "$DISPLAY_NUMBER" >"$work/display"
else
    # Xvfb takes the first display number that is free and says which.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp </dev/null >"$work/xvfb.log" 2>&1 \
        3>"$work/display" &
    pids+=($!)
    wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
fi
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
wait_for 20 xdpyinfo -display "$DISPLAY" >/dev/null || fail "Xvfb did not start on $DISPLAY"
openbox </dev/null >"$work/openbox.log" 2>&1 &
pids+=($!)
# xdotool activates windows through the window manager, so wait until it is up.
wait_for 20 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
    fail "openbox did not start"

# A server kept while the test runs, away from the programs' output.
mkdir -p "$WINEPREFIX"
"$server" -p </dev/null >/dev/null 2>&1 || fail "the Wine server did not start"
"$wine" wineboot --init </dev/null >/dev/null 2>&1 || fail "the Wine prefix was not made"
drive=$WINEPREFIX/drive_c
list_files() {
    find "$drive/Program Files" "$drive/ProgramData" "$drive/users" -type f -o -type l | sort
}
list_files >"$work/before"

echo "Installing $(basename "$installer") silently"
"$wine" "$installer" /S </dev/null >/dev/null 2>&1 || fail "the installer failed"
folder="$drive/Program Files/stromy"
for file in stromy.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
    libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll qt.conf translations/qtbase_cs.qm copyright.txt Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: Program Files/stromy/$file"
done
list_files >"$work/after"
comm -13 "$work/before" "$work/after" >"$work/installed"
grep -q '/Start Menu/Programs/Porovnání stromů/Porovnání stromů\.lnk$' "$work/installed" ||
    fail "no Start menu entry; the installer made: $(cat "$work/installed")"
echo "Installed $(wc -l <"$work/installed") files, with a Start menu entry"

echo "Starting the installed program on $DISPLAY"
"$wine" "C:\\Program Files\\stromy\\stromy.exe" </dev/null >"$work/stromy.log" 2>&1 &
program=$!
pids+=("$program")
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Porovnání stromů' | head -n 1) ||
    fail "no window"
xdotool windowactivate --sync "$window"
sleep 1
# Edit1 has the focus when the window opens; Tab leads on to Edit2. Places are in the client
# area, in pixels at 96 dpi.
xdotool type --delay 30 '1 2 2 0 3 0'
xdotool key Tab
xdotool type --delay 30 '1 2 3 0 2 0'
xdotool mousemove --window "$window" 229 36 click 1
sleep 1
xdotool mousemove --window "$window" 348 36 click 1
xdotool key ctrl+a ctrl+c
sleep 1
answer=$(xclip -o -selection clipboard 2>/dev/null || true)
[ "$answer" = "1 2 3" ] || fail "the result field shows '$answer', not '1 2 3'"
echo "The click answered: $answer"
if [ -n "$screenshot" ]; then
    # Leave the result field without a selection; the focus goes back to Edit1.
    xdotool key End
    xdotool mousemove --window "$window" 100 23 click 1
    xdotool key End
    sleep 1
    import -frame -window "$window" "$screenshot"
    echo "Saved $screenshot"
fi
xdotool windowactivate --sync "$window" key alt+F4
wait_for 30 bash -c "! kill -0 $program" || fail "Alt+F4 did not end the program"

echo "Uninstalling silently"
# The uninstaller copies itself away and returns at once; the copy removes the folder.
"$wine" "C:\\Program Files\\stromy\\Uninstall.exe" /S </dev/null >/dev/null 2>&1 ||
    fail "the uninstaller failed"
wait_for 60 test ! -e "$folder" || fail "Program Files/stromy is still there"
left=()
while IFS= read -r file; do
    [ ! -e "$file" ] || left+=("${file#"$drive/"}")
done <"$work/installed"
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
menu=$(grep -o '^.*/Start Menu/Programs/Porovnání stromů/' "$work/installed" | head -n 1)
[ ! -e "$menu" ] || fail "the Start menu folder ${menu#"$drive/"} is still there"
echo "The uninstaller removed all $(wc -l <"$work/installed") files"
