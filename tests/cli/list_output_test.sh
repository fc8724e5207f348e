#!/bin/sh
# Where a snapshot's list goes and what becomes of it: a list named by a path that leads to
# stdout is written as "-" is, with the report on stderr; a list that cannot be written ends
# the run with a closing line of its own and exit 2, the old list kept; a list read from stdin
# inside the tree is none of its files; a link that leads nowhere is written through; the new
# list that a killed run leaves beside its list is never taken for a file of the tree, and the
# next run that writes the list removes it.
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

# A link that leads nowhere is written through, as `>` writes it, by a relative path from the
# link's own folder; a link into a folder that does not exist is refused, and stays.
mkdir -p links
ln -s ../made.sha256 links/list
ln -s list links/chain
"$tool" --snapshot links/chain tree > out 2> err || fail "dangling link: $(cat err)"
[ -L links/chain ] && [ -L links/list ] || fail "dangling link: the link was replaced"
cmp -s expected.sha256 made.sha256 || fail "dangling link: its target holds $(cat made.sha256)"
ln -s nowhere/list links/astray
"$tool" --snapshot links/astray tree > out 2> err
[ $? -eq 2 ] || fail "link into nowhere: not refused: $(cat out err)"
grep -qxF "qorin-verify: cannot write links/astray: No such file or directory" err ||
    fail "link into nowhere: $(cat err)"
[ -L links/astray ] && [ ! -e nowhere ] || fail "link into nowhere: changed"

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
        cmp -s old.sha256 small/list && echo kept > list.kept; ls -a small > left' sh "$tool" ||
        fail "tmpfs: $(cat err)"
    [ "$(cat status)" -eq 2 ] || fail "full file system: exit $(cat status): $(cat out err)"
    [ "$(tail -n 1 out)" = "UNABLE TO WRITE THE LIST ....." ] || fail "full file system: $(cat out)"
    grep -qxF "qorin-verify: small/list: No space left on device" err ||
        fail "full file system: stderr $(cat err)"
    [ -f list.kept ] || fail "full file system: the old list was changed"
    [ "$(cat left)" = "$(printf '.\n..\nlist')" ] || fail "full file system: left $(cat left)"
else
    echo "no mount namespace: the full file system is not tried"
fi

# A run killed (-9) as it writes backup/SUMS: it cannot end before it has said on stderr why
# each of 600 links to the memory of the reading process cannot be read (about 140 KB), and
# nobody reads that FIFO, so it is killed at work, its new list beside SUMS.
mkdir -p backup/meta
cp -R tree/. backup/
"$tool" --snapshot backup/SUMS backup > /dev/null 2>&1 || fail "snapshot into backup/SUMS"
# The list inside the tree, read from stdin, is none of its files, as it is given by name.
"$tool" --against - backup < backup/SUMS > out 2> err || fail "--against - < backup/SUMS: $(cat out)"
if [ -e /proc/self/mem ] && mkfifo stuck; then
    mkdir backup/mem
    long=$(printf '%0200d' 0)
    i=0
    while [ $i -lt 600 ]; do
        ln -s /proc/self/mem "backup/mem/$i-$long"
        i=$((i + 1))
    done
    exec 3<> stuck
    "$tool" --snapshot backup/SUMS backup > /dev/null 2> stuck &
    writer=$!
    waited=0
    until [ -e "backup/.SUMS.new-$writer-0" ]; do
        [ $waited -lt 600 ] || fail "killed run: no new list beside SUMS"
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -9 $writer
    wait $writer 2> /dev/null
    exec 3>&-
    rm -r backup/mem
    [ -e "backup/.SUMS.new-$writer-0" ] || fail "killed run: it left nothing to test with"
    # One of a process that still runs (this shell) is kept; one of a process that has ended
    # is removed by the next snapshot, and neither is ever a file of the tree.
    : > "backup/.SUMS.new-$$-0"
    "$tool" --against backup/SUMS backup > out 2> err || fail "--against beside a killed run's list: $(cat out err)"
    "$tool" --snapshot backup/SUMS backup > out 2> err || fail "snapshot beside a killed run's list: $(cat err)"
    [ "$(wc -l < backup/SUMS)" -eq 4 ] || fail "killed run: backup/SUMS $(cat backup/SUMS)"
    [ ! -e "backup/.SUMS.new-$writer-0" ] || fail "killed run: its new list was not removed"
    [ -e "backup/.SUMS.new-$$-0" ] || fail "a running process's new list was removed"
    # A list not written yet, in a folder below the tree: the same.
    : > "backup/meta/.SUMS.new-$writer-3"
    "$tool" --snapshot backup/meta/SUMS backup > out 2> err || fail "new backup/meta/SUMS: $(cat err)"
    ! grep -q ' meta/' backup/meta/SUMS || fail "backup/meta/SUMS: $(cat backup/meta/SUMS)"
    [ ! -e "backup/meta/.SUMS.new-$writer-3" ] || fail "backup/meta: the leftover was not removed"
fi
exit 0
