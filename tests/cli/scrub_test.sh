#!/bin/sh
# Scrubs through the real executable, run after run on one ledger: untouched files are good, an
# edit (time moved) and a grown file are noted and recorded, a rotted file (bytes changed, size
# and time put back) is CORRUPT FILE until accepted, a new file is recorded, a gone file is
# MISSING FILE until accepted; --json gives the same as JSON Lines; a ledger inside the tree
# is left out; --older-than leaves out
# files proven lately and unchanged; a damaged or foreign ledger is refused and left as it is;
# and --coverage reads what the scrubs recorded.
# Usage: scrub_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }

# scrub EXPECTED-STATUS ARGS...: one scrub, its report in out and its stderr in err.
scrub() {
    expected=$1
    shift
    "$tool" --no-progress "$@" > out 2> err
    status=$?
    [ $status -eq "$expected" ] || fail "scrub $*: exit $status, expected $expected: $(cat out err)"
}

mkdir -p tree/sub
for name in untouched edited rotted grown gone sub/kept; do
    printf 'the bytes of %s\n' "$name" > "tree/$name"
done
scrub 0 --scrub ledger.db tree
grep -q '^Begin Scrub - ' out || fail "first scrub: no begin line: $(cat out)"
grep -q '^NOTE: 6 NEW FILES RECORDED \.\.\.\.\.$' out || fail "first scrub: $(cat out)"
grep -q 'good 0, left out 0, corrupt 0, changed 0, new 6' err || fail "first scrub summary: $(cat err)"

scrub 0 --scrub ledger.db tree
grep -q 'NOTE' out && fail "an untouched tree has notes: $(cat out)"
grep -q 'good 6, left out 0, corrupt 0, changed 0, new 0' err || fail "second scrub summary: $(cat err)"

# The edit moves the time; the rot changes one byte and puts size and time back.
printf 'the bytes of edited, edited\n' > tree/edited
touch -d '2020-01-01 00:00:00' tree/edited
printf 'The bytes of rotted\n' > rotted.new
touch -r tree/rotted rotted.new
cat rotted.new > tree/rotted
touch -r rotted.new tree/rotted
printf 'more\n' >> tree/grown
rm tree/gone
printf 'new\n' > tree/sub/new
scrub 1 --scrub ledger.db tree
grep -qx 'CORRUPT FILE: tree/rotted' out || fail "rot not found: $(cat out)"
grep -qx 'MISSING FILE: tree/gone' out || fail "gone file not missing: $(cat out)"
grep -q '^NOTE: 2 FILES CHANGED SINCE .*, RECORDED AS THEY ARE NOW \.\.\.\.\.$' out ||
    fail "edits not noted: $(cat out)"
grep -q '^NOTE: 1 NEW FILE RECORDED \.\.\.\.\.$' out || fail "new file not noted: $(cat out)"
[ "$(grep -c 'CORRUPT\|MISSING' out)" -eq 2 ] || fail "more problems than two: $(cat out)"
tail -n 1 out | grep -q '^SCRUB COMPLETE - ' || fail "the closing line is not last: $(cat out)"

# The rot is never taken as the new truth: the next scrub finds it again.
scrub 1 --scrub ledger.db tree
grep -qx 'CORRUPT FILE: tree/rotted' out || fail "rot forgotten: $(cat out)"
grep -q 'CHANGED\|NEW' out && fail "edits noted twice: $(cat out)"


# Accepted (as the report names it, or relative to the tree), both leave the report.
scrub 0 --scrub ledger.db tree --accept tree/rotted --accept gone
grep -q '^NOTE: 2 FILES ACCEPTED AS THEY ARE NOW \.\.\.\.\.$' out || fail "accept: $(cat out)"
scrub 0 --scrub ledger.db tree
grep -q 'good 6, left out 0, corrupt 0, changed 0, new 0, written while read 0, missing 0' err ||
    fail "after accepting: $(cat err)"

# A ledger kept in the tree it checks is not a file of the tree.
scrub 0 --scrub tree/ledger.db tree
scrub 0 --scrub tree/ledger.db tree
grep -q 'good 6, left out 0, corrupt 0, changed 0, new 0' err || fail "own ledger in the tree: $(cat err)"

# With --json a scrub is JSON Lines: the rot as a corrupt_file record, the notes with the
# files they count, the end, and last the counts that stderr shows without --json.
mkdir json
printf 'one\n' > json/rotted
printf 'two\n' > json/gone
scrub 0 --scrub json.db json
printf 'One\n' > rotted.new
touch -r json/rotted rotted.new
cat rotted.new > json/rotted
touch -r rotted.new json/rotted
rm json/gone
printf 'new\n' > json/new
scrub 1 --scrub json.db --json json
python3 - out <<'PY' || fail "the JSON of a scrub: $(cat out)"
import json, sys
records = [json.loads(line) for line in open(sys.argv[1])]
types = [r["type"] for r in records]
assert types[0] == "begin" and types[-2:] == ["end", "summary"], types
assert [r["path"] for r in records if r["type"] == "corrupt_file"] == ["json/rotted"], records
assert [r["path"] for r in records if r["type"] == "missing_file"] == ["json/gone"], records
assert {"type": "note", "files": 1, "text": "NOTE: 1 NEW FILE RECORDED ....."} in records, records
assert records[-2]["outcome"] == "completed", records[-2]
summary = records[-1]
assert (summary["files"], summary["corrupt"], summary["new"], summary["missing"]) == (2, 1, 1, 1), summary
PY
[ -s err ] && fail "a scrub with --json wrote on stderr: $(cat err)"

# The coverage of what the scrubs proved.
"$tool" --ledger ledger.db --coverage tree > out 2> err || fail "coverage: $(cat err)"
grep -q "^Tree $tmp/tree\$" out || fail "coverage names no tree: $(cat out)"
grep -q '^  proven within 7 days: 6 files (100.0%)' out || fail "coverage: $(cat out)"

# Files proven lately and unchanged since are not read again; an edit still is.
scrub 0 --scrub ledger.db tree --older-than 1h
grep -q '^NOTE: 6 FILES FOUND GOOD SINCE .*, NOT READ AGAIN \.\.\.\.\.$' out ||
    fail "--older-than left nothing out: $(cat out)"
grep -q 'good 0, left out 6, corrupt 0, changed 0' err || fail "--older-than: $(cat err)"
printf 'edited again\n' > tree/edited
scrub 0 --scrub ledger.db tree --older-than 1h
grep -q '^NOTE: 5 FILES FOUND GOOD SINCE ' out || fail "--older-than after an edit: $(cat out)"
grep -q 'left out 5, corrupt 0, changed 1, new 0' err || fail "--older-than edit: $(cat err)"

# A budget reads the files after the run, least recently proven first, and says so.
scrub 0 --scrub ledger.db tree --budget 1h
grep -q '^NOTE: FILES READ LEAST RECENTLY PROVEN FIRST, AS THE BUDGET ALLOWED \.\.\.\.\.$' out ||
    fail "--budget: $(cat out)"
grep -q 'LEFT FOR A LATER SCRUB' out && fail "a budget of an hour left files: $(cat out)"
grep -q 'left out 0, corrupt 0, changed 0, new 0' err || fail "--budget: $(cat err)"
tail -n 1 out | grep -q '^SCRUB COMPLETE - ' || fail "--budget: the closing line is not last"
scrub 2 --scrub ledger.db tree --budget 0s
grep -q 'takes a duration such as 2h' err || fail "a budget of nothing: $(cat err)"

# Foreign and damaged ledgers are refused, byte for byte as they were.
printf 'my shopping list\n' > list.txt
cp list.txt before
scrub 2 --scrub list.txt tree
grep -q 'cannot use the ledger list.txt: it is not a ledger' err || fail "foreign: $(cat err)"
cmp -s list.txt before || fail "a foreign file was written"
cp ledger.db damaged.db
size=$(wc -c < damaged.db)
dd if=/dev/zero of=damaged.db bs=1 seek=4096 count=$((size - 8192)) conv=notrunc 2> /dev/null
cp damaged.db before
scrub 2 --scrub damaged.db tree
grep -q 'damaged\|not a ledger' err || fail "damaged: $(cat err)"
cmp -s damaged.db before || fail "a damaged ledger was written"

# A ledger on a full disk (a small tmpfs, where one can be mounted): the scrub ends with exit
# status 2 and the reason, and the ledger opens afterwards as of its last commit.
mkdir small many
i=0
while [ $i -lt 400 ]; do
    printf '%s' $i > "many/a file with a long name to fill the ledger quickly, number $i"
    i=$((i + 1))
done
if mount -t tmpfs -o size=96k qorin-scrub-test small 2> /dev/null; then
    trap 'umount small 2> /dev/null; rm -rf "$tmp"' EXIT
    "$tool" --no-progress --scrub small/ledger.db many > out 2> err
    status=$?
    [ $status -eq 2 ] || fail "full disk: exit $status: $(cat out err)"
    grep -q 'the disk is full' err || fail "full disk: $(cat err)"
    mount -o remount,size=4m small || fail "cannot grow the tmpfs"
    "$tool" --ledger small/ledger.db --coverage > out 2> err || fail "after a full disk: $(cat err)"
    umount small
fi
exit 0
