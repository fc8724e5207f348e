#!/usr/bin/env bash
# The native dialog under Xvfb and Wine: "Qorin - Verify Data" appears with the paths stored
# in the registry, VERIFY DATA runs over a small tree with non-ASCII names and the counters
# show its result, and Enter on EXIT writes F1 and F2 back to the registry. A screenshot of
# the finished run is kept as dialog.png in WORK.
#
# dialog_test.sh QORIN_EXE PROBE_EXE WORK, with the WINEPREFIX of scripts/test-windows and no
# Wine process running; it ends the Wine session it starts. Every wait polls until what it waits
# for is there, up to a bound only a hung Wine reaches, so that a busy machine slows the test
# but never fails it, and a hung Wine fails it but never stalls it.
set -euo pipefail
qorin=$1 probe=$2 work=$3
caption="Qorin - Verify Data"
key='HKCU\Software\Halvik Software\qorin\Qorin'
fail() {
    echo "dialog test: $*" >&2
    exit 1
}
probe() { timeout 20 wine "$probe" "$caption" "$@" | tr -d '\r'; }
# wait_until COMMAND...: runs COMMAND every 0.2 s until it succeeds, for up to a minute.
wait_until() {
    local end=$((SECONDS + 60))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

# A display of our own, before the first Wine process of the session: Wine's desktop process
# starts with that and keeps its display. Only the processes started here are stopped.
exec 3> "$work/xvfb.display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
qorin_pid=""
# Wine's processes end before their display does, and the session with them.
cleanup() {
    [ -n "$qorin_pid" ] && kill "$qorin_pid" 2> /dev/null || true
    timeout 20 wineserver -k > /dev/null 2>&1 || true
    timeout 20 wineserver -w > /dev/null 2>&1 || true
    kill "$xvfb" 2> /dev/null || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM
wait_until test -s "$work/xvfb.display" || fail "Xvfb gave no display"
export DISPLAY=":$(head -n1 "$work/xvfb.display")"

rm -rf "$work/dialog-Ünïcødé"
tree="$work/dialog-Ünïcødé"
mkdir -p "$tree/base/漢字" "$tree/copy/漢字"
echo same > "$tree/base/漢字/файл.txt"
echo same > "$tree/copy/漢字/файл.txt"
echo base > "$tree/base/Ünïcødé.txt"
echo copy > "$tree/copy/Ünïcødé.txt"
echo more > "$tree/copy/extra.txt"
base=$(winepath -w "$tree/base")
copy=$(winepath -w "$tree/copy")

# The paths the dialog starts with, as its last close would have left them.
reg_text() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }
printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"F1"="%s"\r\n"F2"="%s"\r\n' \
    'HKEY_CURRENT_USER\Software\Halvik Software\qorin\Qorin' "$(reg_text "$base")" \
    "$(reg_text "$copy")" | iconv -f UTF-8 -t UTF-16 > "$work/dialog-in.reg"
timeout 30 wine reg import "$(winepath -w "$work/dialog-in.reg")" > /dev/null 2>&1

timeout 300 wine "$qorin" > "$work/dialog.log" 2>&1 &
qorin_pid=$!
window=""
find_window() {
    window=$(xdotool search --onlyvisible --name "^$caption\$" 2> /dev/null | head -n1 || true)
    [ -n "$window" ]
}
wait_until find_window || fail "the window \"$caption\" did not appear"

fields=$(probe 1001 1003)
[ "$fields" = "1001=$base"$'\n'"1003=$copy" ] || fail "the stored paths are not shown: $fields"

# EXIT has the focus; VERIFY DATA is the fifth tab stop after it.
xdotool windowfocus --sync "$window"
xdotool key Tab Tab Tab Tab Tab space
report=""
run_completed() {
    report=$(probe 1019)
    [[ $report == *"VERIFICATION COMPLETE"* ]]
}
wait_until run_completed || fail "the run did not complete: $report"
[[ $report == *"$copy\\Ünïcødé.txt"* ]] || fail "the report does not name the bad file: $report"
# The counters show the end of the run at the tick after it.
expected="1018=1
1017=2
1010=1
1006=2
1011=0
1007=0
1012=0
1008=1
1015=1"
counters=""
counters_final() {
    counters=$(probe 1018 1017 1010 1006 1011 1007 1012 1008 1015)
    [ "$counters" = "$expected" ]
}
wait_until counters_final || fail "the counters read"$'\n'"$counters"$'\n'"instead of"$'\n'"$expected"
import -window root "$work/dialog.png"

# Enter presses EXIT, the default button: the close steps write both paths again.
timeout 30 wine reg delete "$key" /f > /dev/null 2>&1
xdotool windowfocus --sync "$window"
xdotool key Return
dialog_ended() { ! kill -0 "$qorin_pid" 2> /dev/null; }
wait_until dialog_ended || fail "Enter did not end the dialog"
qorin_pid=""
rm -f "$work/dialog-out.reg"
timeout 30 wine reg export "$key" "$(winepath -w "$work/dialog-out.reg")" /y > /dev/null 2>&1 ||
    fail "the dialog wrote no settings"
stored=$(iconv -f UTF-16 -t UTF-8 "$work/dialog-out.reg" | tr -d '\r' | grep '^"F[12]"=')
[ "$stored" = "\"F1\"=\"$(reg_text "$base")\""$'\n'"\"F2\"=\"$(reg_text "$copy")\"" ] ||
    fail "the registry holds"$'\n'"$stored"
echo "dialog test: passed; screenshot $work/dialog.png"
