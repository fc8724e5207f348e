#!/bin/sh
# Runs of two folders kept in a ledger, through the real executable: a run records the pairs
# it finds identical, --older-than leaves them out with a note while they are unchanged, a pair
# changed since is read again and its difference reported, --resume after a complete run reads
# everything; --budget reads by the age of the proofs; a ledger inside either tree is not one
# of its files; --strict-metadata holds; and the options that a ledger cannot go with are refused.
# Usage: ledger_run_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }

# run EXPECTED-STATUS ARGS...: one run, its report in out and its stderr in err.
run() {
    expected=$1
    shift
    "$tool" --no-progress "$@" > out 2> err
    status=$?
    [ $status -eq "$expected" ] || fail "$*: exit $status, expected $expected: $(cat out err)"
}

mkdir -p base/sub
for i in 1 2 3 4 5 6 7 8 9; do printf 'file %s\n' $i > base/f$i; done
printf 'deep\n' > base/sub/deep
touch -d '2020-01-01 00:00:00' base/f* base/sub/deep
cp -a base copy

run 0 --ledger ledger.db base copy
"$tool" --ledger ledger.db --coverage > out 2> err || fail "coverage: $(cat err)"
grep -q '^  files: 10 (' out || fail "the run recorded no pairs: $(cat out)"
grep -q '^  proven within 7 days: 10 files (100.0%)' out || fail "coverage: $(cat out)"

run 0 --ledger ledger.db --older-than 1h base copy
grep -q '^NOTE: 10 FILES FOUND IDENTICAL SINCE .*, NOT READ AGAIN \.\.\.\.\.$' out ||
    fail "--older-than left nothing out: $(cat out)"

# A copy changed since (its time moves) is read again; the others are still left out.
printf 'file X\n' > copy/f4
run 1 --ledger ledger.db --older-than 1h base copy
grep -qx 'BAD FILE: copy/f4' out || fail "the changed pair was not read: $(cat out)"
grep -q '^NOTE: 9 FILES FOUND IDENTICAL SINCE ' out || fail "left out: $(cat out)"
# A pair found bad is proven no more: read again by the next run too.
run 1 --ledger ledger.db --older-than 1h base copy
grep -qx 'BAD FILE: copy/f4' out || fail "a bad pair was left out: $(cat out)"

# Nothing stopped to resume: every pair is read, and stderr says so.
cp base/f4 copy/f4
run 0 --ledger ledger.db --resume base copy
grep -q 'no stopped run of these folders to resume' err || fail "resume: $(cat err)"
grep -q 'NOT READ AGAIN' out && fail "resume after a complete run left pairs out: $(cat out)"

# A ledger kept inside BASE or VERIFY, with its journal, is the run's own file: neither extra
# nor missing, run after run. A file of that name in the other tree is still the tree's own.
for side in base copy; do
    run 0 --ledger "$side/own.db" base copy
    run 0 --ledger "$side/own.db" base copy
    grep -q 'own\.db' out && fail "the ledger in $side was reported: $(cat out)"
    : > "$side/own.db-shm"
    run 0 --ledger "$side/own.db" base copy
    rm -f "$side/own.db" "$side/own.db-wal" "$side/own.db-shm"
done
printf 'data\n' > copy/own.db
run 1 --ledger base/own.db base copy
grep -qx 'EXTRA FILE: copy/own.db' out || fail "a file named as the ledger was left out: $(cat out)"
rm -f copy/own.db base/own.db*

# A budgeted run reads the pairs never proven first, then the others by the age of their proof,
# the oldest first: with proof times set in the ledger, rotted copies (bytes changed, size and
# time put back) are reported in that order, and the report says the order.
run 0 --ledger budget.db base copy
for entry in f3:1000 f1:2000 f2:3000 f5:4000; do
    sqlite3 budget.db "UPDATE files SET proven = ${entry#*:} WHERE path = '${entry%:*}'" ||
        fail "setting the proof time of ${entry%:*}"
done
for f in f1 f3; do
    printf 'FILE X\n' > copy/$f
    touch -d '2020-01-01 00:00:00' copy/$f
done
printf 'new\n' > base/new
cp -a base/new copy/new
run 1 --ledger budget.db --budget 1h base copy
[ "$(grep '^BAD FILE:' out)" = "$(printf 'BAD FILE: copy/f3\nBAD FILE: copy/f1')" ] ||
    fail "not by age: $(cat out)"
grep -qx 'NOTE: PAIRS READ LEAST RECENTLY PROVEN FIRST, AS THE BUDGET ALLOWED \.\.\.\.\.' out ||
    fail "the order is not said: $(cat out)"
grep -q 'LEFT FOR A LATER RUN' out && fail "a budget of an hour left pairs: $(cat out)"
# The pair never proven was recorded, the rotted ones proven no more.
[ "$(sqlite3 budget.db "SELECT path FROM files WHERE proven = 0 ORDER BY path" | tr '\n' ' ')" = \
    "f1 f3 " ] || fail "proofs after the budgeted run: $(sqlite3 budget.db 'SELECT path, proven FROM files')"
cp -a base/f1 base/f3 copy/
rm base/new copy/new

# --strict-metadata holds with a ledger as without: a pair whose data is identical and whose
# mode differs is a difference.
chmod 600 copy/f2
run 1 --ledger ledger.db --metadata=mode --strict-metadata base copy
grep -q '^METADATA DIFFERS: copy/f2 (mode 0644 0600)$' out || fail "strict metadata: $(cat out)"
chmod 644 copy/f2

run 2 --budget 1h base copy
grep -q 'qorin-verify: --budget needs --ledger LEDGER' err || fail "budget alone: $(cat err)"
run 2 --resume base copy
grep -q 'qorin-verify: --resume needs --ledger LEDGER' err || fail "resume alone: $(cat err)"
run 2 --older-than 30x --ledger ledger.db base copy
grep -q "takes a duration such as 30d" err || fail "bad duration: $(cat err)"
run 2 --quick --ledger ledger.db base copy
grep -q 'quick check proves only the first' err || fail "quick with a ledger: $(cat err)"
exit 0
