#!/bin/sh
# Where a snapshot's list goes and what becomes of it: a list named by a path that leads to
# stdout is written as "-" is, with the report on stderr; a list that cannot be written ends
# the run with a closing line of its own and exit 2, the old list kept.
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

# 1,500 files: a list of about 100 KB, which is written out in pieces as the run goes.
mkdir -p wide
i=0
while [ $i -lt 1500 ]; do : > "wide/$i"; i=$((i + 1)); done
unwritten() {  # NAME LIST PATH: the run ends with the list not written
    "$tool" --snapshot "$2" "$3" > out 2> err
    status=$?
    [ $status -eq 2 ] || fail "$1: exit $status: $(cat out err)"
    [ "$(tail -n 1 out)" = "UNABLE TO WRITE THE LIST ....." ] || fail "$1: report $(cat out)"
    grep -qxF "qorin-verify: $2: No space left on device" err || fail "$1: stderr $(cat err)"
    grep -q 'files recorded 0,' err || fail "$1: summary $(cat err)"
}
# The last lines, written as the run ends, and the first of many.
if [ -w /dev/full ]; then
    unwritten "/dev/full" /dev/full tree
    unwritten "/dev/full, in pieces" /dev/full wide
fi
# A full file system: the old list stays, nothing beside it. A small tmpfs is mounted in a
# namespace of its own where one can be.
if unshare -rm true 2> /dev/null; then
    cp expected.sha256 old.sha256
    unshare -rm sh -c 'mkdir -p small && mount -t tmpfs -o size=64k tmpfs small &&
        cp old.sha256 small/list && "$1" --snapshot small/list wide > out 2> err; echo $? > status
        cmp -s old.sha256 small/list && echo kept > kept; ls -a small > left' sh "$tool" ||
        fail "tmpfs: $(cat err)"
    [ "$(cat status)" -eq 2 ] || fail "full file system: exit $(cat status): $(cat out err)"
    [ "$(tail -n 1 out)" = "UNABLE TO WRITE THE LIST ....." ] || fail "full file system: $(cat out)"
    grep -qxF "qorin-verify: small/list: No space left on device" err ||
        fail "full file system: stderr $(cat err)"
    [ -f kept ] || fail "full file system: the old list was changed"
    [ "$(cat left)" = "$(printf '.\n..\nlist')" ] || fail "full file system: left $(cat left)"
else
    echo "no mount namespace: the full file system is not tried"
fi
exit 0
