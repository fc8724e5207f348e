#!/bin/sh
# Copies on another machine through a remote shell that runs the far command here (--rsh
# pointing at a wrapper, as ssh would run it on the far side): the same lines, counters and
# exit status as the copy given as a local path; an unreadable far file reported as
# unreadable; a far side without the program, a refused login and a connection dropped
# mid-list end with exit 2 and the far side's words, never a verdict; a path holding ; $() `
# quotes, spaces and a leading - reaches the far side as that one path; nothing is written
# there.
# Usage: remote_copy_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tooldir=$(dirname "$tool")
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }

# The far side: ssh's HOST, then its command words, which ssh joins with spaces for the far
# shell; qorin-verify is found on the far side's PATH.
cat > far <<EOS
#!/bin/sh
shift
PATH="$tooldir:\$PATH" exec sh -c "\$*"
EOS
# A far side whose PATH lacks the program.
cat > bare <<'EOS'
#!/bin/sh
shift
PATH=/usr/bin:/bin exec sh -c "$*"
EOS
# A login refused before any command runs.
cat > refused <<'EOS'
#!/bin/sh
echo "ann@nas: Permission denied (publickey)." >&2
exit 255
EOS
# A connection dropped after the first 150 bytes of the list.
cat > dropped <<EOS
#!/bin/sh
shift
PATH="$tooldir:\$PATH" sh -c "\$*" | head -c 150
echo "Connection to nas closed by remote host." >&2
exit 255
EOS
chmod +x far bare refused dropped

mkdir -p base/sub/deep base/empty base/gone/x copy/sub/deep copy/new copy/emptyb
printf 'one\n' > base/f1; cp base/f1 copy/f1
printf 'two\n' > base/sub/f2; printf 'TWO\n' > copy/sub/f2
printf 'three\n' > base/sub/deep/f3; cp base/sub/deep/f3 copy/sub/deep/f3
printf 'gone\n' > base/gone/x/g
printf 'new\n' > copy/new/n
printf 'extra\n' > copy/extra

# The remote copy against the same copy given as a local path: the same lines but for the
# copy's name, the same summary, the same exit status.
"$tool" --rsh ./far base "nas:$tmp/copy" > remote.out 2> remote.err
remote=$?
"$tool" base copy > local.out 2> local.err
local=$?
[ $remote -eq 1 ] && [ $local -eq 1 ] || fail "exit $remote remote, $local local: $(cat remote.err)"
sed "s#nas:$tmp/copy#copy#" remote.out | grep -v ' - (' > remote.lines
grep -v ' - (' local.out > local.lines
cmp -s remote.lines local.lines || fail "lines differ: $(diff remote.lines local.lines)"
cmp -s remote.err local.err || fail "summary differs: $(cat remote.err) / $(cat local.err)"
grep -q "^BAD FILE: nas:$tmp/copy/sub/f2\$" remote.out || fail "bad file: $(cat remote.out)"

# QORIN_RSH is the remote shell where --rsh is not given; --rsh wins over it.
cp -r base same
QORIN_RSH=./far "$tool" base "nas:$tmp/same" > out 2> err || fail "QORIN_RSH: $(cat err)"
[ "$(wc -l < out)" -eq 2 ] || fail "identical copy: $(cat out)"
grep -q 'missing files 0, extra files 0, bad files 0, unreadable files 0$' err || fail "$(cat err)"
QORIN_RSH=./refused "$tool" --rsh ./far base "nas:$tmp/same" > out 2> err || fail "--rsh: $(cat err)"

# A file the far side cannot read is unreadable, with its reason, never missing or identical.
if [ -e /proc/self/mem ]; then
    ln -s /proc/self/mem same/sub/unreadable
    printf 'data\n' > base/sub/unreadable
    "$tool" --rsh ./far base "nas:$tmp/same" > out 2> err
    status=$?
    [ $status -eq 2 ] || fail "unreadable far file: exit $status: $(cat out err)"
    grep -q "^BAD FILE: nas:$tmp/same/sub/unreadable\$" out || fail "unreadable: $(cat out)"
    grep -q "^qorin-verify: nas:$tmp/same/sub/unreadable: Input/output error\$" err ||
        fail "unreadable reason: $(cat err)"
    grep -q 'bad files 1, unreadable files 1$' err || fail "unreadable counters: $(cat err)"
    rm same/sub/unreadable base/sub/unreadable
fi

# Failures of the far side: exit 2, its own words, no verdict line.
check_failure() {
    what=$1 words=$2
    shift 2
    "$tool" "$@" > out 2> err
    status=$?
    [ $status -eq 2 ] || fail "$what: exit $status: $(cat out err)"
    grep -q "$words" err || fail "$what: the far side's words are missing: $(cat err)"
    grep -q '^UNABLE TO OPEN Verify Path .....$' out || fail "$what: closing line: $(cat out)"
    ! grep -q '^\(MISSING\|EXTRA\|BAD\)' out || fail "$what: a verdict: $(cat out)"
    grep -q 'missing files -, extra files -, bad files -' err || fail "$what: counters: $(cat err)"
}
check_failure "no program" "^qorin-verify: nas: .*qorin-verify.*not found" \
    --rsh ./bare base "nas:$tmp/same"
check_failure "refused login" "^qorin-verify: nas: ann@nas: Permission denied (publickey).\$" \
    --rsh ./refused base "nas:$tmp/same"
check_failure "dropped connection" "^qorin-verify: nas: Connection to nas closed by remote host.\$" \
    --rsh ./dropped base "nas:$tmp/same"
check_failure "missing far path" "No such file or directory" --rsh ./far base "nas:$tmp/nowhere"
check_failure "no remote shell" "cannot run ./nothing-here" --rsh ./nothing-here base "nas:$tmp/same"

# A BASE that cannot be opened ends the run as a local copy's run ends, whatever the far side
# listed meanwhile.
"$tool" --rsh ./far nowhere "nas:$tmp/same" > out 2> err
status=$?
[ $status -eq 2 ] || fail "BASE unreadable: exit $status"
grep -q '^UNABLE TO OPEN Base Path .....$' out || fail "BASE unreadable: $(cat out)"
grep -q '^qorin-verify: nowhere: No such file or directory$' err || fail "BASE unreadable: $(cat err)"

# A path that a shell would take apart reaches the far side whole: its copy is identical, and
# no command hidden in it ran.
odd="-d; touch ran1 \$(touch ran2) \`touch ran3\` it's \"q\"  two  spaces"
mkdir -p "far side"
cp -r base "far side/$odd"
(cd "far side" && "$tool" --rsh ../far ../base "nas:$odd") > out 2> err ||
    fail "odd name: $(cat out err)"
[ "$(wc -l < out)" -eq 2 ] || fail "odd name: $(cat out)"
[ ! -e "far side/ran1" ] && [ ! -e "far side/ran2" ] && [ ! -e "far side/ran3" ] &&
    [ ! -e ran1 ] && [ ! -e ran2 ] && [ ! -e ran3 ] || fail "a command in the name ran"
"$tool" --rsh ./far -- base "-nas:$tmp/same" > out 2> err
[ $? -eq 2 ] && grep -q "cannot start with '-'" err || fail "host as an option: $(cat err)"

# Nothing is written on the far side: its tree is as it was, every name, size and time.
before=$(find same copy -printf '%p %s %T@ %C@\n' | sort)
"$tool" --rsh ./far base "nas:$tmp/copy" > /dev/null 2>&1
after=$(find same copy -printf '%p %s %T@ %C@\n' | sort)
[ "$before" = "$after" ] || fail "the far side changed"

# A colon after a slash is part of a local name.
mkdir -p "./a:b"
cp -r base/. "./a:b"
"$tool" base "./a:b" > out 2> err || fail "./a:b is local: $(cat out err)"

# --quick passes through: the far side hashes the first 10,000 bytes and the size of each file,
# so the lines are those of a quick run of the local path; a list of that kind is nothing
# --against takes, and a quick snapshot writes one only with its records.
mkdir -p quick/base quick/copy
head -c 20000 /dev/zero > quick/base/late
{ head -c 15000 /dev/zero; printf x; head -c 4999 /dev/zero; } > quick/copy/late
head -c 20000 /dev/zero > quick/base/short
head -c 19000 /dev/zero > quick/copy/short
"$tool" --quick --rsh ./far quick/base "nas:$tmp/quick/copy" > remote.out 2> remote.err
remote=$?
"$tool" --quick quick/base quick/copy > local.out 2> local.err
local=$?
[ $remote -eq 1 ] && [ $local -eq 1 ] || fail "--quick: exit $remote remote, $local local: $(cat remote.err)"
sed "s#nas:$tmp/quick/copy#quick/copy#" remote.out | grep -v ' - (' > remote.lines
grep -v ' - (' local.out > local.lines
cmp -s remote.lines local.lines || fail "--quick lines differ: $(diff remote.lines local.lines)"
grep -q '^NOTE: QUICK CHECK: ' remote.out || fail "--quick note: $(cat remote.out)"
"$tool" --snapshot - --records --quick quick/base > quick.list 2> /dev/null || fail "quick snapshot"
"$tool" --against quick.list quick/base > out 2> err
[ $? -eq 2 ] && grep -q 'quick.list:1: a list of a quick check' err || fail "quick list: $(cat err)"
"$tool" --snapshot - --quick quick/base > out 2> err
[ $? -eq 2 ] && grep -q -- '--snapshot --quick needs --records' err || fail "quick without records: $(cat err)"

# --json: each object names the copy's entry, and the summary counts as the text does.
"$tool" --json --rsh ./far base "nas:$tmp/copy" > json.out 2> json.err
[ $? -eq 1 ] || fail "--json exit"
grep -q "\"type\":\"bad_file\",\"path\":\"nas:$tmp/copy/sub/f2\"" json.out || fail "json: $(cat json.out)"
grep -q '"type":"summary"' json.out || fail "json summary: $(cat json.out)"
echo "remote copies: all passed"
