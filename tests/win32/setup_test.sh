#!/usr/bin/env bash
# The installer's pages under Xvfb and Wine. At 144 DPI with nothing installed, and at 96 DPI
# over an install in another folder than Program Files, every text of the setup's and the
# uninstaller's pages fits its control (tests/win32/text_fit_probe.cpp), and the folder page
# offers the folder of the install. With qorin.exe running from it, Install asks to close it,
# and Cancel ends the setup with "Cancelled" in its caption and status line, never
# "Completed", and the install as it was; so does Uninstall. Screenshots are kept in WORK:
# setup-folder-144dpi.png, setup-folder.png, setup-cancelled.png, setup-uninstall.png and
# setup-uninstall-cancelled.png, and setup-missing.png or setup-cut.png of a failure.
#
# setup_test.sh SETUP_EXE DIALOG_PROBE_EXE TEXT_FIT_PROBE_EXE WORK, with the WINEPREFIX of
# scripts/test-windows, nothing installed and no Wine process running; it ends the Wine
# session it starts and uninstalls what it installed. Every wait is bounded.
set -euo pipefail
setup=$1 dialog_probe=$2 fit_probe=$3 work=$4
title="Qorin - Verify Data Setup"
drive=$WINEPREFIX/drive_c
apps='C:\Apps\Qorin Tool' apps_dir="$drive/Apps/Qorin Tool"
fail() {
    echo "setup test: $*" >&2
    exit 1
}

exec 3> "$work/xvfb-setup.display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
qorin_pid=""
setup_pid=""
end_session() {
    [ -n "$qorin_pid" ] && kill "$qorin_pid" 2> /dev/null || true
    [ -n "$setup_pid" ] && kill "$setup_pid" 2> /dev/null || true
    qorin_pid="" setup_pid=""
    timeout 20 wineserver -k > /dev/null 2>&1 || true
    timeout 20 wineserver -w > /dev/null 2>&1 || true
}
cleanup() {
    end_session
    kill "$xvfb" 2> /dev/null || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM
for _ in $(seq 50); do
    [ -s "$work/xvfb-setup.display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/xvfb-setup.display")"

wait_for_window() {  # the name of the window
    window=""
    for _ in $(seq 900); do  # up to 180 s: under load an installer took over a minute to draw
        window=$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -n1 || true)
        [ -n "$window" ] && return 0
        sleep 0.2
    done
    import -window root "$work/setup-missing.png" || true
    fail "the window \"$1\" did not appear"
}
press() {  # the name of the window, then the keys
    wait_for_window "$1"
    shift
    xdotool windowfocus --sync "$window"
    xdotool key "$@"
}
fits() {  # the name of the window
    wait_for_window "$1"
    timeout 20 wine "$fit_probe" "$1" | tr -d '\r' > "$work/setup-fit.txt" ||
        { import -window root "$work/setup-cut.png"; fail "a text of \"$1\" is cut:"$'\n'"$(cat "$work/setup-fit.txt")"; }
}
# The session's settings, read when it starts: Windows 10, Wine's X11 driver, the screen's scale.
new_session() {  # dpi
    end_session
    timeout 30 wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f > /dev/null
    timeout 30 wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f > /dev/null 2>&1 || true
    timeout 30 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null
    timeout 30 wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null
    end_session
}
start_setup() {
    timeout 120 wine "$setup" > /dev/null 2>&1 &
    setup_pid=$!
}

# At 144 DPI, nothing installed: the licence page and the folder page, then Cancel.
new_session 144
start_setup
fits "$title: License Agreement"
press "$title: License Agreement" Return
fits "$title: Installation Folder"
import -window root "$work/setup-folder-144dpi.png"
press "$title: Installation Folder" Escape
for _ in $(seq 50); do
    kill -0 "$setup_pid" 2> /dev/null || break
    sleep 0.2
done
kill -0 "$setup_pid" 2> /dev/null && fail "Cancel did not end the setup"

# At 96 DPI, installed in another folder, with qorin.exe running from it.
new_session 96
cp "$setup" "$drive/qorin-setup.exe"
timeout 60 wine cmd /c "C:\\qorin-setup.exe /S /D=$apps"
[ -f "$apps_dir/qorin.exe" ] || fail "setup did not install in $apps"
before=$(cd "$apps_dir" && ls -l --time-style=+%s.%N)
timeout 60 wine "$apps_dir/qorin.exe" > /dev/null 2>&1 &
qorin_pid=$!
wait_for_window "Qorin - Verify Data"
start_setup
fits "$title: License Agreement"
press "$title: License Agreement" Return
fits "$title: Installation Folder"
folder=$(timeout 20 wine "$dialog_probe" "$title: Installation Folder" 1019 | tr -d '\r')
# The page shows a folder from the registry with a backslash at its end.
[ "$folder" = "1019=$apps\\" ] || fail "the folder page offers $folder, not the install in $apps"
import -window root "$work/setup-folder.png"
press "$title: Installation Folder" Return
# The question whether to retry, in a box with the setup's own title: Escape is its Cancel.
press "$title" Escape
fits "$title: Cancelled"
status=$(timeout 20 wine "$dialog_probe" "$title: Cancelled" 1006 | tr -d '\r')
[ "$status" = "1006=Cancelled: nothing was changed." ] ||
    fail "the cancelled setup says: $status"
import -window root "$work/setup-cancelled.png"
[ "$(cd "$apps_dir" && ls -l --time-style=+%s.%N)" = "$before" ] ||
    fail "a cancelled setup changed the install in $apps"
press "$title: Cancelled" Escape
for _ in $(seq 50); do
    kill -0 "$setup_pid" 2> /dev/null || break
    sleep 0.2
done
kill -0 "$setup_pid" 2> /dev/null && fail "Cancel did not end the cancelled setup"
setup_pid=""

# The uninstaller, over the same running qorin.exe: its page fits, and Cancel says so too.
uninstall="Qorin - Verify Data Uninstall"
timeout 60 wine "$apps_dir/Uninstall.exe" > /dev/null 2>&1
fits "$uninstall: Confirmation"
import -window root "$work/setup-uninstall.png"
press "$uninstall: Confirmation" Return
press "$uninstall" Escape
fits "$uninstall: Cancelled"
import -window root "$work/setup-uninstall-cancelled.png"
status=$(timeout 20 wine "$dialog_probe" "$uninstall: Cancelled" 1006 | tr -d '\r')
[ "$status" = "1006=Cancelled: nothing was changed." ] ||
    fail "the cancelled uninstall says: $status"
[ "$(cd "$apps_dir" && ls -l --time-style=+%s.%N)" = "$before" ] ||
    fail "a cancelled uninstall changed the install in $apps"
end_session

# A copy of the uninstaller, run in place with _?=, ends when it is done.
cp "$apps_dir/Uninstall.exe" "$drive/uninstall-copy.exe"
timeout 60 wine cmd /c "C:\\uninstall-copy.exe /S _?=$apps"
[ ! -e "$apps_dir" ] || fail "the uninstaller left $apps"
