#!/bin/sh
# Lists compared with a list, through the real executable and lists that sha256sum wrote (in
# its plain and tag forms, with and without "./"): missing, extra, changed and moved entries
# in the report's own lines, three lists in one run with one table, the options of the line,
# and lists that cannot be read.
# Usage: lists_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }
command -v sha256sum > /dev/null || { echo "sha256sum not found: skipped"; exit 0; }

# The office's tree; home moved docs/a, changed b and added n; the laptop renamed a folder in
# case and lost c.
mkdir -p office/docs
echo a > office/docs/a && echo b > office/b && echo c > office/c && echo d > office/docs/d
cp -r office home && cp -r office laptop
mv home/docs/a home/a-moved && echo changed > home/b && echo new > home/n
mv laptop/docs laptop/Docs && rm laptop/c
(cd office && sha256sum docs/a docs/d b c) > office.sha256
(cd home && sha256sum --tag a-moved docs/d b c n) > home.sha256
(cd laptop && find . -type f -exec sha256sum {} +) > laptop.sha256

# The lines of a report between its begin and closing lines, sorted.
section() {
    sed -n "/^Begin Compare - $1 AGAINST office.sha256 - /,/^COMPARISON COMPLETE - /p" out |
        sed '1d;$d' | sort
}

"$tool" --lists office.sha256 home.sha256 laptop.sha256 > out 2> err
status=$?
[ $status -eq 1 ] || fail "three lists: exit $status: $(cat out err)"
section home.sha256 > got
sort > expected <<'EOF'
MISSING FILE: docs/a
BAD FILE: b
EXTRA FILE: a-moved
NOTE: MOVED FILE: a-moved FROM docs/a
EXTRA FILE: n
EOF
cmp -s got expected || fail "home: $(diff expected got)"
# The note follows the pair's lines.
grep -A1 '^EXTRA FILE: a-moved$' out | grep -qx 'NOTE: MOVED FILE: a-moved FROM docs/a' ||
    fail "the note of the move is not after its extra line: $(cat out)"
section laptop.sha256 > got
sort > expected <<'EOF'
MISSING FILE: c
NOTE: NAME DIFFERS IN CASE: Docs/a
NOTE: NAME DIFFERS IN CASE: Docs/d
EOF
cmp -s got expected || fail "laptop: $(diff expected got)"
tail -3 out > table
cat > expected <<'EOF'
LIST           MATCHED  MISSING  EXTRA  CHANGED  MOVED
home.sha256          2        1      2        1      1
laptop.sha256        3        1      0        0      0
EOF
cmp -s table expected || fail "table: $(diff expected table)"
[ "$(grep -c '^Begin Compare - ' out)" -eq 2 ] || fail "not one section per list: $(cat out)"

# A list against itself and against the same files listed otherwise is identical.
"$tool" --lists office.sha256 office.sha256 > out 2> err || fail "itself: $(cat out err)"
(cd office && sha256sum --tag ./b ./c ./docs/d ./docs/a) > tagged.sha256
"$tool" --lists office.sha256 tagged.sha256 > out 2> err || fail "tag form: $(cat out err)"

# --case-sensitive: the folder renamed in case is missing and extra, and its files moved.
"$tool" --case-sensitive --lists office.sha256 laptop.sha256 > out 2> err
[ $? -eq 1 ] || fail "--case-sensitive: $(cat out err)"
grep -qx 'NOTE: MOVED FILE: Docs/d FROM docs/d' out || fail "--case-sensitive: $(cat out)"

# --allow-moves and --exclude: home differs from the office only by its move once b and n are
# left out.
"$tool" --allow-moves --exclude b --exclude n --lists office.sha256 home.sha256 > out 2> err
status=$?
[ $status -eq 0 ] || fail "--allow-moves --exclude: exit $status: $(cat out err)"
grep -qx 'NOTE: 1 FILE MOVED, NOT COUNTED MISSING OR EXTRA .....' out || fail "moves note: $(cat out)"
grep -qx 'NOTE: EXCLUDED 2 ENTRIES MATCHING b .....' out || fail "exclude note: $(cat out)"
tail -1 out | grep -qx 'home.sha256        2        0      0        0      1' ||
    fail "--allow-moves table: $(cat out)"
# A folder excluded takes what the lists hold below it.
"$tool" --exclude docs --exclude b --exclude n --lists office.sha256 home.sha256 > out 2> err
[ $? -eq 1 ] || fail "--exclude docs: $(cat out err)"
grep -q '^MISSING FILE: docs' out && fail "--exclude docs: $(cat out)"
grep -qx 'NOTE: EXCLUDED 2 ENTRIES MATCHING docs .....' out || fail "--exclude docs: $(cat out)"

# --json: the events of a run, and one summary of every list.
"$tool" --json --lists office.sha256 home.sha256 laptop.sha256 > out 2> err
[ $? -eq 1 ] || fail "--json: $(cat out err)"
grep -q '"type":"begin".*"base":"office.sha256","verify":"home.sha256"' out || fail "json begin: $(cat out)"
grep -q '"type":"moved","path":"a-moved","relative":"a-moved","from":"docs/a"' out ||
    fail "json moved: $(cat out)"
tail -1 out | grep -q '^{"type":"summary","lists":\[{"list":"home.sha256","matched":2,"missing":1,"extra":2,"changed":1,"moved":1},{"list":"laptop.sha256",' ||
    fail "json summary: $(tail -1 out)"

# Lists that cannot be used end with 2 before any section, saying which.
"$tool" --lists office.sha256 missing.sha256 > out 2> err
[ $? -eq 2 ] || fail "a missing list: exit status"
grep -q 'missing.sha256' err || fail "a missing list: $(cat err)"
[ -s out ] && fail "a missing list: a report was written: $(cat out)"
md5sum office/b > md5.list
"$tool" --lists office.sha256 md5.list > out 2> err
[ $? -eq 2 ] || fail "an MD5 list: exit status: $(cat err)"
"$tool" --lists office.sha256 > out 2> err
[ $? -eq 2 ] || fail "one list alone: exit status"
echo "ok: lists"
