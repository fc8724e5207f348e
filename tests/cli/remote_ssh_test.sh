#!/bin/sh
# A copy on another machine through real ssh: an sshd of the test's own on a free port of
# localhost, logins by keys made here, the far side's PATH set by each key. Bad, missing and
# extra items and an unreadable far file give the lines, counters and exit status of the copy
# given as a local path; a far side without qorin-verify, a refused login and a connection
# dropped mid-list end with exit 2 and the far side's words, never a verdict.
# Exits 77 (skipped) with the reason where sshd cannot start.
# Usage: remote_ssh_test.sh QORIN_VERIFY LOCAL_SSHD (scripts/local-sshd)
set -u
tool=$(realpath "$1") || exit 2
tooldir=$(dirname "$tool")
sshd=$(realpath "$2") || exit 2
tmp=$(mktemp -d) || exit 2
started=0
cleanup() {
    [ $started -eq 1 ] && "$sshd" stop "$tmp/sshd"
    rm -rf "$tmp"
}
trap cleanup EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }

# Keys: each login with its own far PATH: one that finds qorin-verify, one without it, one
# whose qorin-verify drops the connection mid-list; and a key the far side does not know.
"$sshd" start "$tmp/sshd" 2> start.err
status=$?
[ $status -eq 77 ] && skip "$(cat start.err)"
[ $status -eq 0 ] || fail "local-sshd: $(cat start.err)"
started=1
mkdir dropper
cat > dropper/qorin-verify <<'EOS'
#!/bin/sh
# Half a list, then the far side's session ends at once, as a link that goes down.
printf '%064d  f1\n' 0
kill -9 $PPID
EOS
chmod +x dropper/qorin-verify
good=$("$sshd" key "$tmp/sshd" good "$tooldir:/usr/bin:/bin") || exit 2
bare=$("$sshd" key "$tmp/sshd" bare /usr/bin:/bin) || exit 2
dropping=$("$sshd" key "$tmp/sshd" dropping "$tmp/dropper:/usr/bin:/bin") || exit 2
ssh-keygen -q -t ed25519 -N '' -f "$tmp/sshd/stranger" || exit 2
stranger=$(echo "$good" | sed "s#/good #/stranger #")
user=$(id -un)

mkdir -p base/sub/deep base/empty base/gone/x copy/sub/deep copy/new copy/emptyb
printf 'one\n' > base/f1; cp base/f1 copy/f1
printf 'two\n' > base/sub/f2; printf 'TWO\n' > copy/sub/f2
printf 'three\n' > base/sub/deep/f3; cp base/sub/deep/f3 copy/sub/deep/f3
printf 'gone\n' > base/gone/x/g
printf 'new\n' > copy/new/n
printf 'extra\n' > copy/extra
far="$user@127.0.0.1:$tmp/copy"

"$tool" --rsh "$good" base "$far" > remote.out 2> remote.err
remote=$?
"$tool" base copy > local.out 2> local.err
local=$?
[ $remote -eq 1 ] && [ $local -eq 1 ] || fail "exit $remote remote, $local local: $(cat remote.err)"
sed "s#$far#copy#" remote.out | grep -v ' - (' > remote.lines
grep -v ' - (' local.out > local.lines
cmp -s remote.lines local.lines || fail "lines differ: $(diff remote.lines local.lines)"
cmp -s remote.err local.err || fail "summary differs: $(cat remote.err) / $(cat local.err)"

if [ -e /proc/self/mem ]; then
    cp -r base same
    ln -s /proc/self/mem same/sub/unreadable
    printf 'data\n' > base/sub/unreadable
    QORIN_RSH="$good" "$tool" base "$user@127.0.0.1:$tmp/same" > out 2> err
    status=$?
    [ $status -eq 2 ] || fail "unreadable: exit $status: $(cat out err)"
    grep -q "^BAD FILE: $user@127.0.0.1:$tmp/same/sub/unreadable\$" out || fail "unreadable: $(cat out)"
    grep -q ': Input/output error$' err || fail "unreadable reason: $(cat err)"
    rm base/sub/unreadable
fi

check_failure() {
    what=$1 rsh=$2 words=$3
    "$tool" --rsh "$rsh" base "$far" > out 2> err
    status=$?
    [ $status -eq 2 ] || fail "$what: exit $status: $(cat out err)"
    grep -q "$words" err || fail "$what: the far side's words are missing: $(cat err)"
    grep -q '^UNABLE TO OPEN Verify Path .....$' out || fail "$what: closing line: $(cat out)"
    ! grep -q '^\(MISSING\|EXTRA\|BAD\)' out || fail "$what: a verdict: $(cat out)"
}
check_failure "no program" "$bare" "qorin-verify.*not found"
check_failure "refused login" "$stranger" "Permission denied (publickey"
check_failure "dropped connection" "$dropping" "^qorin-verify: $user@127.0.0.1: .*closed"
echo "remote copies over ssh: all passed"
