#!/usr/bin/env bash
# qorin.exe's results window over 100,000 rows (results_window_tests.exe) under Xvfb and Wine:
# a window needs a display, which ctest's Wine session has not.
#
# results_window_test.sh TESTS_EXE WORK, with the WINEPREFIX of scripts/test-windows and no
# Wine process running; it ends the Wine session it starts. Bounded in time.
set -euo pipefail
tests=$1 work=$2

# A display of our own, before the first Wine process of the session: Wine's desktop process
# starts with that and keeps its display. Only the processes started here are stopped.
exec 3> "$work/results-xvfb.display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
cleanup() {
    timeout 20 wineserver -k > /dev/null 2>&1 || true
    timeout 20 wineserver -w > /dev/null 2>&1 || true
    kill "$xvfb" 2> /dev/null || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM
for _ in $(seq 50); do
    [ -s "$work/results-xvfb.display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/results-xvfb.display")"
timeout -k 10 240 wine "$tests"
