#!/usr/bin/env bash
# Runs a Windows program of the build under Wine: the emulator of the cross build, through
# which ctest runs every Windows test and lists the tests of each test program.
#
# On a heavily loaded machine Wine now and then ends a program before it has started: a
# failing status, and not one byte on either output. A test program always prints something
# once it runs, so such a run is tried once more, and standard error says so. A run that
# printed anything keeps its status and its output as they were.
set -u
out=$(mktemp) && err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    wine "$@" > "$out" 2> "$err"
    status=$?
    if [ "$status" = 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" = 2 ]; then break; fi
    echo "wine_run.sh: $1 ended with status $status before printing anything; running it again" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
