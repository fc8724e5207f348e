#!/bin/sh
# Snapshots and checksum lists through the real executable and the real sha256sum: a list we
# write passes `sha256sum -c`, lists sha256sum writes pass --against, names with spaces, a
# backslash, a line feed and a carriage return survive both ways; a changed copy, an unreadable
# file and malformed lists give their lines and exit statuses.
# Usage: snapshot_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }
command -v sha256sum > /dev/null || { echo "sha256sum not found: skipped"; exit 0; }

hex=$(printf 'a' | sha256sum | cut -c1-64)
lf=$(printf 'line\nfeed')
cr=$(printf 'car\rriage')
mkdir -p tree/sub/deeper tree/empty
printf 'a' > 'tree/sp ace'
printf 'b' > 'tree/back\slash'
printf 'c' > "tree/$lf"
printf 'd' > "tree/$cr"
printf 'e' > 'tree/sub/one'
head -c 200000 /dev/urandom > 'tree/sub/deeper/big file'

# Our list, checked by sha256sum; to a file and to stdout, the same lines.
"$tool" --snapshot ours.sha256 tree > out 2> err
status=$?
[ $status -eq 0 ] || fail "snapshot: exit $status: $(cat err)"
[ "$(wc -l < ours.sha256)" -eq 6 ] || fail "snapshot: $(wc -l < ours.sha256) lines, expected 6"
(cd tree && sha256sum --strict -c ../ours.sha256) > checked 2>&1 || fail "sha256sum -c: $(cat checked)"
[ "$(grep -c ': OK$' checked)" -eq 6 ] || fail "sha256sum -c checked: $(cat checked)"
grep -q '^Begin Snapshot - ' out || fail "snapshot to a file: no begin line on stdout"
grep -q 'base files 6, files recorded 6, unreadable files 0' err || fail "summary: $(cat err)"

"$tool" --snapshot - tree > stdout.sha256 2> err || fail "snapshot to stdout: $(cat err)"
cmp -s ours.sha256 stdout.sha256 || fail "the list on stdout differs from the list in a file"
grep -q '^SNAPSHOT COMPLETE - ' err || fail "snapshot to stdout: no closing line on stderr"

# Lists written by sha256sum itself, with and without the binary marker, in its --tag form,
# with find's "./", with NUL-ended lines (-z), and with every line twice.
(cd tree && find . -type f -exec sha256sum {} +) > theirs.sha256
(cd tree && find . -type f -exec sha256sum -b {} +) > binary.sha256
(cd tree && find . -type f -exec sha256sum --tag {} +) > tagged.sha256
(cd tree && find . -type f -exec sha256sum -z {} +) > zero.sha256
cat theirs.sha256 ours.sha256 > twice.sha256
grep -q '^\\' theirs.sha256 || fail "sha256sum escaped no name: the fixture lost its odd names"
for list in ours.sha256 theirs.sha256 binary.sha256 tagged.sha256 zero.sha256 twice.sha256; do
    "$tool" --against $list tree > out 2> err
    status=$?
    [ $status -eq 0 ] || fail "--against $list: exit $status: $(cat out err)"
    [ "$(wc -l < out)" -eq 2 ] || fail "--against $list: $(cat out)"
done
"$tool" --against - tree < theirs.sha256 > out 2> err || fail "--against from stdin: $(cat out err)"

# --tag writes what sha256sum --tag writes, odd names and all, and sha256sum checks it.
"$tool" --snapshot ours.tagged --tag tree > out 2> err || fail "snapshot --tag: $(cat err)"
sed 's|^\(\\*SHA256 (\)\./|\1|' tagged.sha256 | sort > theirs.sorted
sort ours.tagged | cmp -s - theirs.sorted || fail "--tag: $(cat ours.tagged) against $(cat theirs.sorted)"
(cd tree && sha256sum --strict -c ../ours.tagged) > checked 2>&1 || fail "sha256sum -c --tag: $(cat checked)"

# Lists of another algorithm only are refused with what they hold.
(cd tree && md5sum 'sp ace' sub/one) > md5.list
(cd tree && sha1sum --tag 'sp ace') > sha1.list
for case in "md5.list:MD5" "sha1.list:SHA1"; do
    list=${case%%:*}
    "$tool" --against "$list" tree > out 2> err
    status=$?
    [ $status -eq 2 ] || fail "--against $list: exit $status: $(cat out err)"
    grep -q "a list of ${case#*:} checksums, and none of SHA-256" err || fail "--against $list: $(cat err)"
done

# A list of Windows (written there by hand: lines ended by CR LF, backslashes between names)
# names the same files.
(cd tree && sha256sum 'sp ace' sub/one 'sub/deeper/big file') | sed 's|/|\\|g; s/$/\r/' > windows.sha256
grep -q 'sub\\deeper' windows.sha256 || fail "the Windows list has no backslash: $(cat windows.sha256)"
"$tool" --against windows.sha256 --exclude 'back*' --exclude 'line*' --exclude 'car*' tree > out 2> err ||
    fail "--against a Windows list: $(cat out err)"

# A file of hashdeep (hashdeep is not on the build machine: written here by hand as
# hashdeep -c sha256 -r writes it, absolute paths under the folder of its command line).
mkdir -p plain/sub && printf 'one' > plain/a && printf 'two, three' > 'plain/sub/b, c'
{
    printf '%%%%%%%% HASHDEEP-1.0\n%%%%%%%% size,sha256,filename\n'
    printf '## Invoked from: %s\n## $ hashdeep -c sha256 -r %s/plain\n##\n' "$tmp" "$tmp"
    for file in a 'sub/b, c'; do
        printf '%s,%s,%s\n' "$(wc -c < "plain/$file")" "$(sha256sum < "plain/$file" | cut -c1-64)" \
            "$tmp/plain/$file"
    done
} > plain.hashdeep
"$tool" --against plain.hashdeep plain > out 2> err || fail "--against hashdeep: $(cat out err)"
grep -q 'base files 2, files verified 2' err || fail "--against hashdeep: $(cat err)"
printf 'owt' > plain/a
"$tool" --against plain.hashdeep plain > out 2> err
[ $? -eq 1 ] && grep -q '^BAD FILE: plain/a$' out || fail "--against hashdeep, changed: $(cat out err)"

# A list kept inside its tree, at the root or alone in a folder, is left out of it both ways.
for at in SHA256SUMS meta/SHA256SUMS; do
    rm -rf kept && cp -R tree kept && mkdir -p kept/meta
    "$tool" --snapshot "kept/$at" kept > out 2> err || fail "snapshot into kept/$at: $(cat err)"
    [ "$(wc -l < "kept/$at")" -eq 6 ] || fail "kept/$at lists itself: $(cat "kept/$at")"
    (cd kept && sha256sum --strict -c "$at") > checked 2>&1 || fail "sha256sum -c kept/$at: $(cat checked)"
    "$tool" --against "kept/$at" kept > out 2> err || fail "--against kept/$at: $(cat out err)"
    "$tool" --against "kept/$at" kept/ > out 2> err || fail "--against kept/$at kept/: $(cat out err)"
done

# A copy with one of each problem, against our list: the lines of a tree run.
cp -R tree copy
printf 'X' > 'copy/sp ace'
rm 'copy/sub/one'
printf 'new' > copy/sub/extra
mkdir copy/more && printf 'm' > copy/more/file
"$tool" --against ours.sha256 copy > out 2> err
status=$?
[ $status -eq 1 ] || fail "changed copy: exit $status, expected 1"
"$tool" tree copy > tree.out 2> /dev/null
grep -v -e '^Begin' -e '^VERIFICATION' out | sort > against.lines
grep -v -e '^Begin' -e '^VERIFICATION' tree.out | sort > tree.lines
printf '%s\n' 'BAD FILE: copy/sp ace' 'EXTRA FILE: copy/more/file' 'EXTRA FILE: copy/sub/extra' \
    'EXTRA FOLDER: copy/more' 'MISSING FILE: copy/sub/one' > expected.lines
cmp -s expected.lines against.lines || fail "changed copy: $(cat out)"
cmp -s expected.lines tree.lines || fail "changed copy, tree run: $(cat tree.out)"

# An unreadable file is named on stderr with its reason; the others are still recorded. The
# memory of the reading process cannot be read at its start, even by root.
if [ -e /proc/self/mem ]; then
    ln -s /proc/self/mem tree/unreadable
    "$tool" --snapshot partial.sha256 tree > out 2> err
    status=$?
    [ $status -eq 2 ] || fail "unreadable file: exit $status, expected 2"
    grep -q '^qorin-verify: tree/unreadable: Input/output error$' err || fail "diagnostic: $(cat err)"
    [ "$(wc -l < partial.sha256)" -eq 6 ] || fail "unreadable file: $(cat partial.sha256)"
    rm tree/unreadable
fi

# The file stdout writes to is none of the tree's files, whether it takes the list or the
# report.
"$tool" --snapshot - tree > tree/SUMS 2> err || fail "snapshot into tree/SUMS: $(cat err)"
(cd tree && sha256sum --strict -c SUMS) > checked 2>&1 || fail "sha256sum -c tree/SUMS: $(cat checked)"
"$tool" --against tree/SUMS tree > out 2> err || fail "--against tree/SUMS: $(cat out err)"
rm tree/SUMS
"$tool" --against ours.sha256 tree > tree/report 2> err || fail "report in the tree: $(cat tree/report)"
rm tree/report

# Entries that hold no data, which the format cannot hold (a link that leads nowhere, a FIFO,
# a socket, alone in a folder too), are left out both ways, so that a snapshot and a check of
# an exact copy agree with a run of two folders and with sha256sum -c.
rm -rf nodata nodata.copy && mkdir -p nodata/fifo-only nodata/sub
printf 'data' > nodata/sub/file
ln -s nowhere nodata/dangling
mkfifo nodata/fifo nodata/fifo-only/fifo || fail "mkfifo"
entries=3
if python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("nodata/sub/socket")' 2> /dev/null
then
    entries=4
fi
cp -a nodata nodata.copy || fail "cp -a"
"$tool" nodata nodata.copy > out 2> err || fail "no data, two folders: $(cat out)"
"$tool" --snapshot nodata.sha256 nodata > out 2> err || fail "no data, snapshot: $(cat out err)"
grep -qxF "NOTE: $entries ENTRIES OF Path HOLD NO DATA, NOT RECORDED ....." out ||
    fail "no data, snapshot: $(cat out)"
grep -q 'files recorded 1, unreadable files 0' err || fail "no data, summary: $(cat err)"
[ "$(cat nodata.sha256)" = "$(printf 'data' | sha256sum | cut -c1-64)  sub/file" ] ||
    fail "no data, list: $(cat nodata.sha256)"
(cd nodata.copy && sha256sum --strict -c ../nodata.sha256) > checked 2>&1 ||
    fail "no data, sha256sum -c: $(cat checked)"
"$tool" --against nodata.sha256 nodata.copy > out 2> err || fail "no data, against: $(cat out err)"
grep -qxF "NOTE: $entries ENTRIES OF Verify Path HOLD NO DATA, NOT CHECKED ....." out ||
    fail "no data, against: $(cat out)"

# A list is replaced only by a complete new one: a run that ends early leaves it as it was,
# and a file that is not a checksum list is never written over. Nothing of the run is left
# beside it.
left_as_it_was() {  # NAME STATUS LIST MESSAGE ARGS...
    name=$1 expected=$2 list=$3 message=$4
    shift 4
    cp "$list" before
    "$tool" "$@" > out 2> err
    status=$?
    [ $status -eq "$expected" ] || fail "$name: exit $status, expected $expected: $(cat out err)"
    cmp -s before "$list" || fail "$name: $list was changed"
    [ -z "$message" ] || grep -qxF "$message" err || fail "$name: stderr $(cat err)"
    leftovers=$(find . -name '.*.new-*')
    [ -z "$leftovers" ] || fail "$name: left behind $leftovers"
}
cp ours.sha256 keep.sha256
printf '\377\330\377\340\0\020JFIF\0' > photo.jpg
printf 'Dear Ann,\n%s  a\n' "$hex" > letter.txt
mkdir -p asfolder
left_as_it_was "missing PATH" 2 keep.sha256 "" --snapshot keep.sha256 not-mounted
left_as_it_was "a file as PATH" 2 keep.sha256 "" --snapshot keep.sha256 photo.jpg
left_as_it_was "a data file" 2 photo.jpg "qorin-verify: photo.jpg: not a checksum list, left as it is" \
    --snapshot photo.jpg tree
left_as_it_was "a data file in the tree" 2 tree/sub/one \
    "qorin-verify: tree/sub/one: not a checksum list, left as it is" --snapshot tree/sub/one tree
left_as_it_was "a letter" 2 letter.txt "qorin-verify: letter.txt: not a checksum list, left as it is" \
    --snapshot letter.txt tree
left_as_it_was "a folder" 2 keep.sha256 "qorin-verify: cannot write asfolder: Is a directory" \
    --snapshot asfolder tree

# An empty file, a list of other files and a link to a list are replaced, the permissions of
# the list kept and the link left a link.
: > empty.sha256
"$tool" --snapshot empty.sha256 tree > out 2> err || fail "empty list: $(cat err)"
cmp -s ours.sha256 empty.sha256 || fail "empty list: not replaced"
(cd tree/sub && sha256sum one) > other.sha256
chmod 640 other.sha256
ln -s other.sha256 link.sha256
"$tool" --snapshot link.sha256 tree > out 2> err || fail "linked list: $(cat err)"
[ -L link.sha256 ] || fail "linked list: the link was replaced"
cmp -s ours.sha256 other.sha256 || fail "linked list: its target was not replaced"
[ "$(stat -c %a other.sha256)" = 640 ] || fail "replaced list: mode $(stat -c %a other.sha256)"

# Malformed lists name their line and exit 2 before any run.
check_refused() {
    expected=$1
    "$tool" --against list tree > out 2> err
    status=$?
    [ $status -eq 2 ] || fail "$expected: exit $status, expected 2"
    [ "$(cat err)" = "$expected" ] || fail "expected '$expected', got '$(cat err)'"
    [ ! -s out ] || fail "$expected: a run was started: $(cat out)"
}
printf '%s  sp ace\n%s  sub/one\n' "$hex" "$(printf '%s' "$hex" | cut -c1-63)" > list
check_refused "qorin-verify: list:2: not a SHA-256 checksum line: the checksum is not 64 hex digits"
printf '%s  sp ace\n\n%s_sp ace\n' "$hex" "$hex" > list
check_refused "qorin-verify: list:3: not a SHA-256 checksum line: no space after the checksum"
{ cat ours.sha256; printf '%s  ./sub/one\n' "$hex"; } > list
check_refused "qorin-verify: list:7: the file is listed twice with different checksums (also on line $(grep -n '  sub/one$' ours.sha256 | cut -d: -f1))"
: > list
check_refused "qorin-verify: list: no checksum lines"

# A list cannot be checked with --quick.
"$tool" --quick --against ours.sha256 tree > out 2> err
[ $? -eq 2 ] || fail "--quick --against was not refused"
grep -q -- '--quick cannot be used with --against' err || fail "--quick: $(cat err)"
exit 0
