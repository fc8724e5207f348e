#!/bin/sh
# Where a snapshot's list goes and what becomes of it: a list named by a path that leads to
# stdout is written as "-" is, with the report on stderr.
# Usage: list_output_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }

mkdir -p tree/sub
for i in 1 2 3; do printf 'file %s\n' "$i" > "tree/f$i"; done
printf 'deeper\n' > tree/sub/g
"$tool" --snapshot - tree > expected.sha256 2> /dev/null || fail "snapshot to -"

# /dev/stdout on a pipe, and a file that stdout already writes to: the list alone goes there.
if [ -e /dev/stdout ]; then
    "$tool" --snapshot /dev/stdout tree 2> err | cat > piped
    cmp -s expected.sha256 piped || fail "/dev/stdout on a pipe: $(cat piped)"
    grep -q '^SNAPSHOT COMPLETE - ' err || fail "/dev/stdout on a pipe: report $(cat err)"
    "$tool" --against - tree < piped > out 2> err || fail "--against the piped list: $(cat out err)"
fi
"$tool" --snapshot same.sha256 tree > same.sha256 2> err || fail "stdout as the list: $(cat err)"
cmp -s expected.sha256 same.sha256 || fail "stdout as the list: $(cat same.sha256)"
grep -q '^Begin Snapshot - ' err || fail "stdout as the list: report $(cat err)"
exit 0
