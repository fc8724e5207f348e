#!/bin/sh
# One BASE against several copies through the real executable: three copies with one fault
# each (a bad file, a missing folder, none), where each copy's lines and summary must be those
# of a run against that copy alone and the exit status the worst of theirs; the notes on the
# files where the sides disagree (BASE rotted while every copy agrees; copies split); the
# exit status 2 of a copy that cannot be reached beside one that differs; a ledger that keeps
# each copy as a pair of its own; --json's copy index.
# Usage: copies_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }

mkdir -p b/docs/old b/photos b/music
for f in a.txt docs/b.txt docs/old/c.txt "photos/one photo.jpg" photos/two.jpg music/song; do
    printf 'the data of %s\n' "$f" > "b/$f"
done
cp -R b c1 && printf 'the data of docs/b.txX\n' > c1/docs/b.txt
cp -R b c2 && rm -r c2/photos
cp -R b c3

# Lines that name entries of copy $1 (problem lines and name notes), as the report shows them.
lines_of() { grep -E "^(BAD FILE|MISSING FOLDER|MISSING FILE|EXTRA FOLDER|EXTRA FILE|NOTE: NAME[A-Z ]*): $1/" "$2"; }

"$tool" --no-progress b c1 c2 c3 > all.out 2> all.err
status=$?
[ "$status" -eq 1 ] || fail "three copies, one bad and one missing a folder: exit $status, not 1"
n=0
for copy in c1 c2 c3; do
    n=$((n + 1))
    "$tool" --no-progress b "$copy" > alone.out 2> alone.err
    lines_of "$copy" alone.out > want || true
    lines_of "$copy" all.out > got || true
    cmp -s want got || { diff want got; fail "$copy: its lines differ from a run against it alone"; }
    summary=$(tail -n 1 alone.err)
    grep -qxF "COPY $n $copy: $summary" all.err || { cat all.err; fail "$copy: no summary line as alone"; }
done
[ -s want ] && fail "c3 is identical, yet has lines"
grep -qxF "NOTE: COPIES DISAGREE: Base Path WITH COPY 2, COPY 3; COPY 1 ALONE: b/docs/b.txt" all.out ||
    { cat all.out; fail "no note on the bad file of copy 1"; }
[ "$(grep -c '^NOTE: ' all.out)" -eq 1 ] || { cat all.out; fail "a note on a file the copies agree on"; }
# BASE's order: the missing folder of copy 2 before any file line, the note after its bad file.
[ "$(sed -n 2p all.out)" = "MISSING FOLDER: c2/photos" ] || { cat all.out; fail "folder lines not first"; }
grep -A1 '^BAD FILE: c1/docs/b.txt$' all.out | grep -q '^NOTE: COPIES' || fail "note not after its line"
[ "$(grep -c '^Begin Verify' all.out)" -eq 1 ] && [ "$(grep -c '^VERIFICATION COMPLETE' all.out)" -eq 1 ] ||
    { cat all.out; fail "not one begin and one closing line"; }

"$tool" --no-progress b c3 c3 > same.out 2> same.err || fail "two identical copies: exit $?"
[ "$(grep -vc -e '^Begin Verify' -e '^VERIFICATION COMPLETE' same.out)" -eq 0 ] || fail "identical copies have lines"
[ "$(grep -c '^COPY [12] c3: ' same.err)" -eq 2 ] || fail "not one summary line per copy"

# BASE rotted: every copy holds the same data, BASE another.
mkdir r && printf 'good\n' > r/f && cp -R r r1 && cp -R r r2 && cp -R r r3 && printf 'gooD\n' > r/f
"$tool" --no-progress r r1 r2 r3 > rot.out 2> /dev/null
[ $? -eq 1 ] || fail "rotted BASE: exit not 1"
grep -qxF "NOTE: Base Path DIFFERS FROM EVERY COPY: r/f" rot.out || { cat rot.out; fail "no note on the rotted BASE"; }
# Split copies: two against one, BASE apart from both.
printf 'other\n' > r3/f
"$tool" --no-progress r r1 r2 r3 > split.out 2> /dev/null
grep -qxF "NOTE: COPIES DISAGREE: Base Path ALONE; COPY 1 WITH COPY 2; COPY 3 ALONE: r/f" split.out ||
    { cat split.out; fail "no note on the split copies"; }

# A copy that cannot be reached makes the whole run exit 2, though another only differs; the
# others are verified all the same.
"$tool" --no-progress b nowhere c1 > nowhere.out 2> nowhere.err
status=$?
[ "$status" -eq 2 ] || fail "a copy that is not there: exit $status, not 2"
grep -q "^UNABLE TO OPEN" nowhere.out && grep -qxF "BAD FILE: c1/docs/b.txt" nowhere.out &&
    grep -q "^VERIFICATION COMPLETE" nowhere.out || { cat nowhere.out; fail "the closing lines of a copy that is not there"; }

# --ledger: each copy is a pair of trees of its own in the ledger, proven as by a run against
# it alone; the next run of one pair leaves out what that pair proved.
"$tool" --no-progress --ledger proofs.db b c1 c3 > ledger.out 2> /dev/null
[ $? -eq 1 ] || fail "--ledger with two copies, one bad: exit not 1"
"$tool" --coverage --ledger proofs.db > coverage.out || fail "--coverage of the ledger"
grep -qx "Trees $tmp/b and $tmp/c1" coverage.out && grep -qx "Trees $tmp/b and $tmp/c3" coverage.out ||
    { cat coverage.out; fail "the ledger lacks a pair of BASE and a copy"; }
"$tool" --no-progress --ledger proofs.db --older-than 1d b c3 > again.out 2> /dev/null ||
    fail "the identical copy again: exit $?"
grep -qx "NOTE: 6 FILES FOUND IDENTICAL SINCE .*" again.out || { cat again.out; fail "no files proven before"; }

# --json: every object of a copy holds its index, and each copy has its summary.
if command -v python3 > /dev/null; then
    "$tool" --json --no-progress b c1 c2 c3 > all.json 2> /dev/null
    python3 - all.json << 'PY' || fail "--json copy index"
import json, sys
objects = [json.loads(line) for line in open(sys.argv[1])]
copies = {o["copy"] for o in objects if o["type"] != "note"}
assert copies == {0, 1, 2}, copies
assert all("copy" in o for o in objects if o["type"] != "note"), objects
summaries = [o for o in objects if o["type"] == "summary"]
assert [(s["copy"], s["verify"]) for s in summaries] == [(0, "c1"), (1, "c2"), (2, "c3")], summaries
assert [s["bad_files"] for s in summaries] == [1, 0, 0] and summaries[1]["missing_folders"] == 1
bad = [o for o in objects if o["type"] == "bad_file"]
assert [(o["copy"], o["relative"]) for o in bad] == [(0, "docs/b.txt")], bad
notes = [o for o in objects if o["type"] == "note"]
assert [(n["relative"], n["base_with"], n["groups"]) for n in notes] == [("docs/b.txt", [1, 2], [[0]])], notes
PY
fi
echo "PASS"
