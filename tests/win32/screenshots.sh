#!/usr/bin/env bash
# Pictures of qorin.exe as a user sees it, for a person to look at, in a light and a dark
# colour scheme at 96 and 192 DPI (scale 1 and 2): the main dialog at start, during a run and
# after a run with problems, its results window, the help box and the About box, into
# WORK/screenshots/{light,dark}-{1,2}/. It checks only that each picture was taken.
#
# screenshots.sh QORIN_EXE PROBE_EXE WORK, with the WINEPREFIX of scripts/test-windows and no
# Wine process running; it ends the Wine sessions it starts and puts the prefix's colours and
# DPI back. Every wait is bounded.
set -euo pipefail
qorin=$1 probe=$2 work=$3
caption="Qorin - Verify Data"
fail() {
    echo "screenshots: $*" >&2
    exit 1
}
probe() { timeout 20 wine "$probe" "$caption" "$@" | tr -d '\r'; }

exec 3> "$work/screenshots.display"
Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
qorin_pid=""
end_session() {
    timeout 20 wineserver -k > /dev/null 2>&1 || true
    timeout 20 wineserver -w > /dev/null 2>&1 || true
}
# A dark scheme as Windows gives one (a high-contrast scheme): the system's colours, without
# the light visual style, whose own colours would draw over them.
scheme() {  # light or dark, 96 or 192
    local colours="" theme='"ThemeActive"=-'
    if [ "$1" = dark ]; then
        theme='"ThemeActive"="0"'
        colours='"ButtonFace"="53 53 53"
"ButtonText"="230 230 230"
"ButtonHilight"="90 90 90"
"ButtonLight"="70 70 70"
"ButtonShadow"="30 30 30"
"ButtonDkShadow"="15 15 15"
"Window"="35 35 35"
"WindowText"="230 230 230"
"WindowFrame"="90 90 90"
"Menu"="53 53 53"
"MenuText"="230 230 230"
"GrayText"="150 150 150"
"Hilight"="42 130 218"
"HilightText"="255 255 255"
"ActiveTitle"="40 40 40"
"TitleText"="230 230 230"
"InactiveTitle"="60 60 60"
"InactiveTitleText"="180 180 180"
"InfoWindow"="53 53 53"
"InfoText"="230 230 230"'
    fi
    timeout 30 wine reg delete 'HKCU\Control Panel\Colors' /f > /dev/null 2>&1 || true
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Colors]\r\n%s\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n\r\n[HKEY_CURRENT_CONFIG\\Software\\Fonts]\r\n"LogPixels"=dword:%08x\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager]\r\n%s\r\n' \
        "$(printf '%s' "$colours" | sed 's/$/\r/')" "$2" "$2" "$theme" > "$work/screenshots.reg"
    timeout 30 wine reg import "$(winepath -w "$work/screenshots.reg")" > /dev/null 2>&1
    end_session
}
cleanup() {
    [ -n "$qorin_pid" ] && kill "$qorin_pid" 2> /dev/null || true
    scheme light 96 || true
    end_session
    kill "$xvfb" 2> /dev/null || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM
for _ in $(seq 50); do
    [ -s "$work/screenshots.display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/screenshots.display")"

trees="$work/screenshots-trees"
rm -rf "$trees"
mkdir -p "$trees/base/photos" "$trees/copy/photos" "$trees/copy/extra" "$trees/long/base" \
    "$trees/long/copy"
for i in 1 2 3; do head -c 200000 /dev/zero > "$trees/base/photos/p$i.jpg"; done
cp "$trees/base/photos/"* "$trees/copy/photos/"
printf 'changed' | dd of="$trees/copy/photos/p2.jpg" bs=1 seek=1000 conv=notrunc 2> /dev/null
echo notes > "$trees/copy/extra/notes.txt"
echo gone > "$trees/base/missing.txt"
# A run that goes on for as long as the pictures take: two large sparse files.
truncate -s 1T "$trees/long/base/big.bin" "$trees/long/copy/big.bin"

window_of() {  # name: its X window, once shown
    local found=""
    for _ in $(seq 300); do  # up to 60 s: a Wine program starts slowly on a busy machine
        found=$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -n1 || true)
        [ -n "$found" ] && break
        sleep 0.2
    done
    [ -n "$found" ] || fail "the window \"$1\" did not appear"
    echo "$found"
}
shoot() {  # name of the window, file
    sleep 0.5
    import -window "$(window_of "$1")" "$2" || fail "no picture $2"
}
start() {  # base, verify
    timeout 120 wine "$qorin" "$(winepath -w "$1")" "$(winepath -w "$2")" > /dev/null 2>&1 &
    qorin_pid=$!
    window_of "$caption" > /dev/null
}
stop() {
    kill "$qorin_pid" 2> /dev/null || true
    qorin_pid=""
    end_session
}

for theme in light dark; do
    for scale in 1 2; do
        out="$work/screenshots/$theme-$scale"
        mkdir -p "$out"
        scheme "$theme" $((96 * scale))
        start "$trees/base" "$trees/copy"
        shoot "$caption" "$out/main-start.png"
        timeout 20 wine "$probe" --click "$caption" 1004
        for _ in $(seq 50); do
            [[ $(probe 1019) == *"VERIFICATION COMPLETE"* ]] && break
            sleep 0.2
        done
        [[ $(probe 1019) == *"VERIFICATION COMPLETE"* ]] || fail "the run did not complete"
        shoot "$caption" "$out/main-problems.png"
        timeout 20 wine "$probe" --click "$caption" 1033
        shoot "Results - $caption" "$out/results.png"
        xdotool windowfocus --sync "$(window_of "Results - $caption")"
        xdotool key Escape
        sleep 0.5
        timeout 20 wine "$probe" --click "$caption" 1024
        shoot "Help on Qorin" "$out/help.png"
        xdotool windowfocus --sync "$(window_of "Help on Qorin")"
        xdotool key Escape
        sleep 0.5
        timeout 20 wine "$probe" --click "$caption" 1025
        shoot "About Qorin" "$out/about.png"
        stop
        start "$trees/long/base" "$trees/long/copy"
        timeout 20 wine "$probe" --click "$caption" 1004
        for _ in $(seq 50); do
            [ "$(probe 1006)" = "1006=0" ] && break
            sleep 0.2
        done
        sleep 1.5
        shoot "$caption" "$out/main-running.png"
        stop
    done
done
echo "screenshots: taken in $work/screenshots"
