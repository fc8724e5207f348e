#!/bin/sh
# A run with far more problems than the report text holds (400 missing files with 200-character
# names, about 90,000 bytes of lines against its 10,000) still prints every problem line on
# stdout, each once, and exits 1; the report's own overflow line never reaches stdout.
# Usage: overflow_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }

mkdir base verify
padding=$(printf '%0196d' 0)
for i in $(seq 1 400); do
    name=$(printf 'f%03d%s' "$i" "$padding")
    : > "base/$name"
    echo "MISSING FILE: verify/$name" >> expected
done

"$tool" base verify > out 2> err
status=$?
[ $status -eq 1 ] || fail "exit status $status, expected 1"
grep '^MISSING FILE: ' out | sort > printed
sort expected | cmp -s - printed || fail "the MISSING FILE lines differ from the 400 expected"
[ "$(wc -l < out)" -eq 402 ] || fail "$(wc -l < out) lines, expected begin, 400 problems, closing"
head -n 1 out | grep -q '^Begin Verify - ' || fail "first line: $(head -n 1 out)"
tail -n 1 out | grep -q '^VERIFICATION COMPLETE - ' || fail "last line: $(tail -n 1 out)"
! grep -q 'EXCESS ERRORS' out || fail "the overflow line reached stdout"
grep -q 'missing files 400, extra files 0, bad files 0, unreadable files 0$' err || fail "summary: $(cat err)"
echo PASS
