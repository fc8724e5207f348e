#!/usr/bin/env bash
# The native dialog under Xvfb and Wine: "Qorin - Verify Data" appears with the paths stored
# in the registry, VERIFY DATA runs over a small tree with non-ASCII names and the counters
# show its result, a file another program holds open is a BAD FILE with the system's reason,
# and Enter on EXIT writes F1 and F2 back to the registry. A second start takes a path from its
# command line and one pasted with Ctrl+V, picks paths typed in the picker's location (Ctrl+L),
# grows when its frame is pulled, and Ctrl+S saves every line of a run of 600 missing files,
# also those past the report box's EXCESS ERRORS.
# The focus starts in the Base Path field, Tab follows the layout, each control is named by
# the label before it or its caption, Alt+V starts a run, Alt+R then opens the results window
# with the run's counts. Help (and F1) opens centred on the dialog with the help in Windows'
# forms; the About button and the window menu's entry open the one About box. The dialog goes
# as low as the report box allows. During a run, EXIT, Escape and the close box ask first, and
# Enter presses STOP. Screenshots of the finished runs and of Help are kept as
# dialog.png, dialog-larger.png, dialog-help.png and dialog-picker.png (a location typed in the
# picker) in WORK.
#
# dialog_test.sh QORIN_EXE PROBE_EXE WORK, with the WINEPREFIX of scripts/test-windows and no
# Wine process running; it ends the Wine session it starts. Every wait is bounded, so a hung Wine fails the test, never stalls it.
set -euo pipefail
qorin=$1 probe=$2 work=$3
caption="Qorin - Verify Data"
key='HKCU\Software\Halvik Software\qorin\Qorin'
fail() {
    echo "dialog test: $*" >&2
    exit 1
}
probe() { timeout 20 wine "$probe" "$caption" "$@" | tr -d '\r'; }
place() { timeout 20 wine "$probe" --place "$caption" "$1" | tr -d '\r'; }
holder_pid=""

# A display of our own, before the first Wine process of the session: Wine's desktop process
# starts with that and keeps its display. Only the processes started here are stopped.
exec 3> "$work/xvfb.display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
qorin_pid=""
# Wine's processes end before their display does, and the session with them.
cleanup() {
    [ -n "$qorin_pid" ] && kill "$qorin_pid" 2> /dev/null || true
    [ -n "$holder_pid" ] && kill "$holder_pid" 2> /dev/null || true
    timeout 20 wineserver -k > /dev/null 2>&1 || true
    timeout 20 wineserver -w > /dev/null 2>&1 || true
    kill "$xvfb" 2> /dev/null || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM
for _ in $(seq 50); do
    [ -s "$work/xvfb.display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/xvfb.display")"

rm -rf "$work/dialog-Ünïcødé"
tree="$work/dialog-Ünïcødé"
mkdir -p "$tree/base/漢字" "$tree/copy/漢字"
echo same > "$tree/base/漢字/файл.txt"
echo same > "$tree/copy/漢字/файл.txt"
echo base > "$tree/base/Ünïcødé.txt"
echo copy > "$tree/copy/Ünïcødé.txt"
echo more > "$tree/copy/extra.txt"
echo held > "$tree/base/held.txt"
echo held > "$tree/copy/held.txt"
base=$(winepath -w "$tree/base")
copy=$(winepath -w "$tree/copy")

# The paths the dialog starts with, as its last close would have left them.
reg_text() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }
printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"F1"="%s"\r\n"F2"="%s"\r\n' \
    'HKEY_CURRENT_USER\Software\Halvik Software\qorin\Qorin' "$(reg_text "$base")" \
    "$(reg_text "$copy")" | iconv -f UTF-8 -t UTF-16 > "$work/dialog-in.reg"
# Nothing else of an earlier start: no size, no boxes.
timeout 30 wine reg delete "$key" /f > /dev/null 2>&1 || true
timeout 30 wine reg import "$(winepath -w "$work/dialog-in.reg")" > /dev/null 2>&1

# Another program has the copy's held.txt open without sharing it, for the length of the run.
timeout 60 wine "$probe" --hold "$copy\\held.txt" 50 > "$work/holder.log" 2>&1 &
holder_pid=$!
for _ in $(seq 100); do
    grep -q held "$work/holder.log" 2> /dev/null && break
    sleep 0.1
done
grep -q held "$work/holder.log" || fail "held.txt could not be held open"
sharing=$(timeout 20 wine "$probe" --message 32 | tr -d '\r')

wait_for_window() {  # the name of the window
    window=""
    for _ in $(seq 300); do  # up to 60 s: a Wine program starts slowly on a busy machine
        window=$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -n1 || true)
        [ -n "$window" ] && return 0
        sleep 0.2
    done
    fail "the window \"$1\" did not appear"
}

# The texts of a box open over the dialog, with its caption; it fails when none is open.
question() { timeout 20 wine "$probe" --question "$caption" | tr -d '\r'; }
# Waits for a box over the dialog that says TEXT, and closes it with its button ID.
expect_box() {  # text, id
    asked=""
    for _ in $(seq 50); do
        asked=$(question || true)
        [ -n "$asked" ] && break
        sleep 0.2
    done
    [[ $asked == *"$1"* ]] || fail "no box said \"$1\": $asked"
    timeout 20 wine "$probe" --answer "$caption" "$2" || fail "the box has no button $2"
    for _ in $(seq 50); do
        question > /dev/null || break
        sleep 0.2
    done
}

# Presses KEY in the dialog's WINDOW, which must end it; WHAT names the key for the failure.
end_dialog() {  # window, key, what
    xdotool windowfocus --sync "$1"
    xdotool key "$2"
    for _ in $(seq 50); do
        kill -0 "$qorin_pid" 2> /dev/null || break
        sleep 0.2
    done
    kill -0 "$qorin_pid" 2> /dev/null && fail "$3 did not end the dialog"
    qorin_pid=""
}

timeout 60 wine "$qorin" > "$work/dialog.log" 2>&1 &
qorin_pid=$!
wait_for_window "$caption"

fields=$(probe 1001 1003)
[ "$fields" = "1001=$base"$'\n'"1003=$copy" ] || fail "the stored paths are not shown: $fields"

# The focus starts in the Base Path field, Tab follows the layout, and every control is named
# for a screen reader by the label just before it or by its own caption, as in the Qt dialog.
focused() { timeout 20 wine "$probe" --focus "$caption" | tr -d '\r'; }
[ "$(focused)" = 1001 ] || fail "the focus does not start in the Base Path field: $(focused)"
xdotool windowfocus --sync "$window"
order=""
for _ in $(seq 15); do
    xdotool key Tab
    order="$order $(focused)"
done
[ "$order" = " 1000 1003 1002 1020 1021 1023 1034 1035 1019 1004 1005 1 1024 1025 1001" ] ||
    fail "Tab goes$order"
names=$(timeout 20 wine "$probe" --labels "$caption" 1001 1003 1018 1017 1010 1006 1011 1007 \
    1012 1015 1008 1020 1021 1023 1034 1035 1029 1031 1004 1005 1 1024 1025 | tr -d '\r')
expected="1001=Base Path (File, Disk, or Folder)
1003=Verify Path (File, Disk, or Folder)
1018=BASE FOLDERS
1017=BASE FILES
1010=Folders Verified
1006=Files Verified
1011=Missing Folders
1007=Missing Files
1012=Extra Folders
1015=Bad Files
1008=Extra Files
1020=Quick Data Check (10k per file)
1021=Read Verify Path from the device
1023=Go on past folders that cannot be listed
1034=Compare metadata too
1035=Record in the ledger
1029=Elapsed Time
1031=Estimated Remaining Time
1004=VERIFY DATA
1005=STOP
1=EXIT
1024=Help
1025=About"
[ "$names" = "$expected" ] || fail "the controls are named"$'\n'"$names"

# Alt+V, the mnemonic of VERIFY DATA, starts the run.
xdotool key alt+v
report=""
for _ in $(seq 50); do
    report=$(probe 1019)
    [[ $report == *"VERIFICATION COMPLETE"* ]] && break
    sleep 0.2
done
[[ $report == *"VERIFICATION COMPLETE"* ]] || fail "the run did not complete: $report"
[[ $report == *"$copy\\Ünïcødé.txt"* ]] || fail "the report does not name the bad file: $report"
[[ $report == *"BAD FILE: $copy\\held.txt |     $sharing |"* ]] ||
    fail "the held file is not bad with the system's reason ($sharing): $report"
sleep 0.5  # the tick that ends the run display
# Bad Files counts the file that differs; the held one is Unreadable.
counters=$(probe 1018 1017 1010 1006 1011 1007 1012 1008 1015 1032)
expected="1018=1
1017=3
1010=1
1006=3
1011=0
1007=0
1012=0
1008=1
1015=1
1032=1"
[ "$counters" = "$expected" ] || fail "the counters read"$'\n'"$counters"$'\n'"instead of"$'\n'"$expected"
import -window root "$work/dialog.png"

# Alt+R opens the results window, whose buttons count the run's rows; Escape closes it.
main_window=$window
xdotool windowfocus --sync "$main_window"
xdotool key alt+r
wait_for_window "Results - $caption"
results=$(timeout 20 wine "$probe" "Results - $caption" 100 101 102 103 | tr -d '\r')
expected="100=Bad (1)
101=Missing (0)
102=Extra (1)
103=Unreadable (1)"
[ "$results" = "$expected" ] || fail "the results window counts"$'\n'"$results"
xdotool windowfocus --sync "$window"
xdotool key Escape
for _ in $(seq 25); do
    xdotool search --onlyvisible --name "^Results - $caption\$" > /dev/null 2>&1 || break
    sleep 0.2
done
! xdotool search --onlyvisible --name "^Results - $caption\$" > /dev/null 2>&1 ||
    fail "Escape does not close the results window"
window=$main_window

# Help opens in the middle of the dialog, its text wrapped to its box, in Windows' forms.
read -r dx dy dw dh < <(timeout 20 wine "$probe" --frame "$caption" | tr -d '\r')
timeout 20 wine "$probe" --click "$caption" 1024
main_window=$window
wait_for_window "Help on Qorin"
read -r hx hy hw hh < <(timeout 20 wine "$probe" --frame "Help on Qorin" | tr -d '\r')
off_x=$(((hx + hw / 2) - (dx + dw / 2)))
off_y=$(((hy + hh / 2) - (dy + dh / 2)))
((off_x >= -1 && off_x <= 1 && off_y >= -1 && off_y <= 1)) ||
    fail "Help is not centred on the dialog: $hx $hy $hw $hh over $dx $dy $dw $dh"
import -window root "$work/dialog-help.png"
help=$(timeout 20 wine "$probe" "Help on Qorin" 1026 | tr -d '\r')
for words in "prior to rewriting." "can be useful" "folder (C:\\MyDocuments)" \
    "What this version adds" "Save Report (Ctrl+S"; do
    [[ $help == *"$words"* ]] || fail "the help does not say \"$words\": $help"
done
xdotool windowfocus --sync "$window"
xdotool key Escape
window=$main_window

# F1 opens Help too.
xdotool windowfocus --sync "$main_window"
xdotool key F1
wait_for_window "Help on Qorin"
xdotool windowfocus --sync "$window"
xdotool key Escape
window=$main_window

# The About button and the window menu's About entry open the one About box.
for entry in "--click 1025" "--menu 16"; do
    timeout 20 wine "$probe" "${entry% *}" "$caption" "${entry#* }"
    wait_for_window "About Qorin"
    xdotool windowfocus --sync "$window"
    xdotool key Escape
    for _ in $(seq 25); do
        xdotool search --onlyvisible --name "^About Qorin\$" > /dev/null 2>&1 || break
        sleep 0.2
    done
done
window=$main_window

# Enter presses EXIT, the default button: the close steps write both paths again.
timeout 30 wine reg delete "$key" /f > /dev/null 2>&1
end_dialog "$window" Return Enter
rm -f "$work/dialog-out.reg"
timeout 30 wine reg export "$key" "$(winepath -w "$work/dialog-out.reg")" /y > /dev/null 2>&1 ||
    fail "the dialog wrote no settings"
stored=$(iconv -f UTF-16 -t UTF-8 "$work/dialog-out.reg" | tr -d '\r' | grep '^"F[12]"=')
[ "$stored" = "\"F1\"=\"$(reg_text "$base")\""$'\n'"\"F2\"=\"$(reg_text "$copy")\"" ] ||
    fail "the registry holds"$'\n'"$stored"
kill "$holder_pid" 2> /dev/null || true
holder_pid=""

# A second start with a Base Path on its command line: it is taken as a pick takes it, the
# stored Verify Path stays, and no run starts.
many="$work/dialog-many"
rm -rf "$many"
mkdir -p "$many/base" "$many/copy"
for i in $(seq 600); do echo x > "$many/base/f$i.txt"; done
manybase=$(winepath -w "$many/base")
manycopy=$(winepath -w "$many/copy")
timeout 120 wine "$qorin" "$manybase" > "$work/dialog2.log" 2>&1 &
qorin_pid=$!
wait_for_window "$caption"
dialog=$window
fields=$(probe 1001 1003 1019)
[ "$fields" = "1001=$manybase"$'\n'"1003=$copy"$'\n'"1019=" ] ||
    fail "the command line's path is not taken: $fields"

# The Verify Path pasted: the second tab stop after the Base Path field is its field.
timeout 20 wine "$probe" --clipboard "$manycopy" || fail "the clipboard could not be set"
xdotool windowfocus --sync "$dialog"
xdotool key Tab Tab ctrl+v
for _ in $(seq 25); do
    [ "$(probe 1003)" = "1003=$manycopy" ] && break
    sleep 0.2
done
[ "$(probe 1003)" = "1003=$manycopy" ] || fail "the pasted path is not taken: $(probe 1003)"
# Enter in a path field does not end the dialog.
xdotool key Return
sleep 0.5
kill -0 "$qorin_pid" 2> /dev/null || fail "Enter in a path field ended the dialog"
# A typed path: one that names nothing is refused on Enter and stays to be mended; spaces
# around one that exists go.
xdotool key End shift+Home
xdotool type --delay 10 "$manycopy-gone"
xdotool key Return
expect_box "can be opened" 1
[ "$(probe 1003)" = "1003=$manycopy-gone" ] || fail "the refused typed path is gone: $(probe 1003)"
xdotool windowfocus --sync "$dialog"
xdotool key End shift+Home
xdotool type --delay 10 "  $manycopy "
xdotool key Return
for _ in $(seq 25); do
    [ "$(probe 1003)" = "1003=$manycopy" ] && break
    sleep 0.2
done
[ "$(probe 1003)" = "1003=$manycopy" ] || fail "the typed path is not taken: $(probe 1003)"
# The field's menu (Shift+F10) has Paste, which pastes as Ctrl+V does, and so does
# Shift+Insert: the spaces around the path go at once.
timeout 20 wine "$probe" --clipboard " $manybase " || fail "the clipboard could not be set"
xdotool key shift+F10
sleep 0.5
xdotool key p
sleep 0.5
[ "$(probe 1003)" = "1003=$manybase" ] || fail "the menu's Paste did not paste a path: $(probe 1003)"
timeout 20 wine "$probe" --clipboard " $manycopy " || fail "the clipboard could not be set"
xdotool key shift+Insert
sleep 0.5
[ "$(probe 1003)" = "1003=$manycopy" ] || fail "Shift+Insert did not paste a path: $(probe 1003)"

# The picker's location can be typed: Ctrl+L goes there, Enter on a typed folder opens it in
# the list (and Enter there picks it), a typed name of nothing is refused over the picker, and a
# typed file is picked as it stands.
open_picker() {
    timeout 20 wine "$probe" --click "$caption" 1002
    wait_for_window "Select Verify Path"
    picker=$window
}
type_location() {  # what to type
    xdotool windowfocus --sync "$picker"
    xdotool key ctrl+l
    xdotool type --delay 10 "$1"
}
expect_verify_path() {  # the path, what failed
    for _ in $(seq 25); do
        [ "$(probe 1003)" = "1003=$1" ] && return 0
        sleep 0.2
    done
    fail "$2: $(probe 1003)"
}
# A typed folder opens on Enter, and Enter in its list picks it.
pick_folder() {  # the folder, what failed
    open_picker
    type_location "$1"
    xdotool key Return
    sleep 1
    xdotool key Return
    expect_verify_path "$1" "$2"
}
pick_folder "$manybase" "the typed folder was not opened and picked"
open_picker
type_location "$manybase\\gone.txt"
xdotool key Return
asked=""
for _ in $(seq 50); do
    asked=$(timeout 20 wine "$probe" --question "Select Verify Path" | tr -d '\r' || true)
    [[ $asked == *"can be opened"* ]] && break
    sleep 0.2
done
[[ $asked == *"can be opened"* ]] || fail "a typed name of nothing was not refused: $asked"
timeout 20 wine "$probe" --answer "Select Verify Path" 1 || fail "the refusal has no OK button"
sleep 0.5
type_location "$manybase\\f7.txt"
import -window root "$work/dialog-picker.png"
xdotool key Return
expect_verify_path "$manybase\\f7.txt" "the typed file was not picked"
pick_folder "$manycopy" "the Verify Path was not picked again"

# Pulled larger, the report box takes the room; the path fields and the bar widen, and the row
# of buttons stretches: VERIFY DATA still ends with the report box.
read -r rx ry rw rh < <(place 1019 | head -n1)
read -r vx vy vw _ < <(place 1004 | head -n1)
read -r _ _ fw _ < <(place 1003 | head -n1)
read -r _ _ bw _ < <(place 1022 | head -n1)
[ "$(place 1019 | tail -n1)" = "frame=minimize 1 resize 1" ] ||
    fail "the dialog has no minimize box or no resizable frame: $(place 1019)"
timeout 20 wine "$probe" --grow "$caption" 300 200
sleep 0.5
[ "$(place 1019 | head -n1)" = "$rx $ry $((rw + 300)) $((rh + 200))" ] ||
    fail "the report box did not grow: $rx $ry $rw $rh, then $(place 1019 | head -n1)"
read -r gx gy gw _ < <(place 1004 | head -n1)
((gy == vy + 200 && gx + gw - (vx + vw) >= 299 && gx + gw - (vx + vw) <= 301 && gw > vw)) ||
    fail "VERIFY DATA did not follow the bottom right corner: $vx $vy $vw, then $(place 1004)"
[ "$(place 1003 | head -n1 | cut -d' ' -f3)" = $((fw + 300)) ] ||
    fail "the Verify Path's field did not widen: $fw, then $(place 1003)"
[ "$(place 1022 | head -n1 | cut -d' ' -f3)" = $((bw + 300)) ] ||
    fail "the progress bar did not widen: $bw, then $(place 1022)"

# Pushed as low as it goes, for a small screen: the report box gives up height, never all of
# it, and VERIFY DATA follows the bottom edge up; then back to the larger size.
timeout 20 wine "$probe" --grow "$caption" 0 -2000
sleep 0.5
read -r _ _ lw lh < <(place 1019 | head -n1)
read -r _ ly _ < <(place 1004 | head -n1)
((lw == rw + 300 && lh < rh && lh > rh / 4 && ly - vy == lh - rh)) ||
    fail "the lowest dialog does not take its height off the report box: $lw $lh $ly from $rw $rh $vy"
timeout 20 wine "$probe" --grow "$caption" 0 $((rh + 200 - lh))
sleep 0.5

# Alt+V from the Verify Path's field.
xdotool windowfocus --sync "$dialog"
xdotool key alt+v
for _ in $(seq 100); do
    report=$(probe 1019)
    [[ $report == *"VERIFICATION COMPLETE"* ]] && break
    sleep 0.2
done
[[ $report == *"EXCESS ERRORS"* && $report == *"VERIFICATION COMPLETE"* ]] ||
    fail "the run of 600 missing files did not fill the report box: $report"
sleep 0.5
import -window root "$work/dialog-larger.png"

# Ctrl+S: the system's Save As dialog, a name typed, Enter.
saved="$work/dialog-saved.txt"
rm -f "$saved"
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+s
wait_for_window "Save Report"
xdotool windowfocus --sync "$window"
xdotool key ctrl+a
xdotool type --delay 20 "$(winepath -w "$saved")"
xdotool key Return
for _ in $(seq 50); do
    [ -s "$saved" ] && break
    sleep 0.2
done
[ -s "$saved" ] || fail "Ctrl+S saved no report"
lines=$(wc -l < "$saved")
crlf=$(grep -c $'\r$' "$saved")
missing=$(grep -c '^MISSING FILE: ' "$saved")
last=$(tail -n1 "$saved" | tr -d '\r')
# A head of seven lines (the paths, the mode, the dates with the year, an empty line), the run's
# 602 lines and the summary.
[ "$lines" = 610 ] && [ "$crlf" = 610 ] && [ "$missing" = 600 ] ||
    fail "the saved report has $lines lines, $crlf with CR LF, $missing MISSING FILE lines"
head=$(head -n 7 "$saved" | tr -d '\r')
[[ $head == "Qorin - Verify Data report"$'\n'"Base Path: $manybase"$'\n'"Verify Path: $manycopy"$'\n'"Mode: full comparison, read through the cache, "*$'\n'"Started: 20"*$'\n'"Saved: 20"* ]] ||
    fail "the saved report does not start with its head: $head"
[[ $last == "base folders 0, folders verified 0, missing folders 0, extra folders 0, "*"; base files 600, files verified 600, missing files 600, "* ]] ||
    fail "the saved report does not end with the summary line: $last"
grep -q 'EXCESS ERRORS' "$saved" && fail "the saved report holds the report box's EXCESS ERRORS line"

end_dialog "$dialog" Escape Escape

# During a run Escape, the close box and EXIT ask before they end it, and Enter presses STOP,
# the default button then. Two sparse files far larger than a run gets through before the
# test ends it keep it going.
long="$work/dialog-long"
rm -rf "$long"
mkdir -p "$long/base" "$long/copy"
truncate -s 1T "$long/base/big.bin" "$long/copy/big.bin"
timeout 30 wine reg delete "$key" /f > /dev/null 2>&1
timeout 120 wine "$qorin" "$(winepath -w "$long/base")" "$(winepath -w "$long/copy")" \
    > "$work/dialog3.log" 2>&1 &
qorin_pid=$!
wait_for_window "$caption"
dialog=$window
default_button() { timeout 20 wine "$probe" --default "$caption" | tr -d '\r'; }
start_long_run() {
    timeout 20 wine "$probe" --click "$caption" 1004
    for _ in $(seq 50); do
        [ "$(probe 1017)" = "1017=1" ] && break
        sleep 0.2
    done
    [ "$(probe 1017)" = "1017=1" ] || fail "the long run did not start: $(probe 1017 1019)"
}
# Asks by KEY ("close": the close box, "exit": a click on EXIT), then gives the ANSWER (100 Stop
# and exit, 101 Go on).
ask_and_answer() {  # key, answer
    case $1 in
        close) timeout 20 wine "$probe" --close "$caption" ;;
        exit) timeout 20 wine "$probe" --click "$caption" 1 ;;
        *)
            xdotool windowfocus --sync "$dialog"
            xdotool key "$1"
            ;;
    esac
    for _ in $(seq 50); do
        question > /dev/null && break
        sleep 0.2
    done
    [[ $(question) == *"Stop and exit"* && $(question) == *"Go on"* ]] ||
        fail "$1 during a run did not ask: $(question)"
    [ "$2" = 100 ] && import -window root "$work/dialog-question.png"
    expect_box "A verification is running. Stop it and exit?" "$2"
}
[ "$(default_button)" = 1 ] || fail "EXIT is not the default button when idle: $(default_button)"
start_long_run
[ "$(default_button)" = 1005 ] || fail "STOP is not the default button during a run: $(default_button)"
ask_and_answer Escape 101
ask_and_answer close 101
kill -0 "$qorin_pid" 2> /dev/null || fail "Go on ended the dialog"
[[ $(probe 1019) != *"VERIFICATION"* ]] || fail "Go on ended the run: $(probe 1019)"
import -window root "$work/dialog-running.png"
xdotool windowfocus --sync "$dialog"
xdotool key Return
for _ in $(seq 150); do
    [[ $(probe 1019) == *"VERIFICATION TERMINATED BY USER"* ]] && break
    sleep 0.2
done
[[ $(probe 1019) == *"VERIFICATION TERMINATED BY USER"* ]] || fail "Enter did not stop the run: $(probe 1019)"
sleep 0.5  # the tick that ends the run display
[ "$(default_button)" = 1 ] || fail "EXIT is not the default button after the run: $(default_button)"
# The keep-going box and the size are remembered by the close steps, like the paths.
timeout 20 wine "$probe" --click "$caption" 1023
timeout 20 wine "$probe" --grow "$caption" 100 50
sleep 0.5
read -r _ _ sw sh < <(timeout 20 wine "$probe" --frame "$caption" | tr -d '\r')
start_long_run
ask_and_answer exit 100
for _ in $(seq 50); do
    kill -0 "$qorin_pid" 2> /dev/null || break
    sleep 0.2
done
kill -0 "$qorin_pid" 2> /dev/null && fail "Stop and exit did not end the dialog"
qorin_pid=""
timeout 30 wine reg query "$key" /v F1 > /dev/null 2>&1 || fail "Stop and exit did not store the paths"
stored=$(timeout 30 wine reg query "$key" | tr -d '\r')
[[ $stored == *"KeepGoing    REG_SZ    1"* && $stored == *"WindowSize    REG_SZ    ${sw}x${sh}"* ]] ||
    fail "the box and the size (${sw}x${sh}) are not stored: $stored"
timeout 60 wine "$qorin" > "$work/dialog4.log" 2>&1 &
qorin_pid=$!
wait_for_window "$caption"
[ "$(timeout 20 wine "$probe" --frame "$caption" | tr -d '\r' | cut -d' ' -f3,4)" = "$sw $sh" ] ||
    fail "the next start is not ${sw}x${sh}: $(timeout 20 wine "$probe" --frame "$caption")"
end_dialog "$window" Escape Escape
rm -rf "$long"

# The dialog and its boxes take the desktop's font, at the size the user chose for text: with
# a message font 4 points larger, Help opens that much larger than it did before.
desktop=$(timeout 20 wine "$probe" --message-font | tr -d '\r')
larger="${desktop% *} $((${desktop##* } + 4))"
[ "$(timeout 20 wine "$probe" --message-font $((${desktop##* } + 4)) | tr -d '\r')" = "$larger" ] ||
    fail "the message font could not be made larger than $desktop"
timeout 60 wine "$qorin" > "$work/dialog5.log" 2>&1 &
qorin_pid=$!
wait_for_window "$caption"
dialog_window=$window
timeout 20 wine "$probe" --click "$caption" 1024
wait_for_window "Help on Qorin"
read -r _ _ lw lh < <(timeout 20 wine "$probe" --frame "Help on Qorin" | tr -d '\r')
import -window root "$work/dialog-larger-font.png"
xdotool windowfocus --sync "$window"
xdotool key Escape
end_dialog "$dialog_window" Escape Escape
timeout 20 wine "$probe" --message-font "${desktop##* }" > /dev/null
((lw * 8 > hw * 10 && lh * 8 > hh * 10)) ||
    fail "Help in the desktop's $larger is ${lw}x${lh}, in $desktop ${hw}x${hh}"
echo "dialog test: passed; screenshots $work/dialog.png, dialog-help.png, dialog-larger.png, dialog-running.png,
dialog-question.png and dialog-picker.png"
