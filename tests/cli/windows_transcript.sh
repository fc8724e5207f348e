#!/bin/sh
# qorin-verify.exe under Wine against qorin-verify on Linux: both run the same cases in one
# fresh temporary folder, on a tree with names beyond ASCII and paths of more than 260
# characters, excludes among them, and must give the same report (time stamps masked, '\' read
# as '/'), the same summary on stderr and the same exit status; /? and -? give the help. Only the
# reasons of the diagnostics differ: each system words them itself ("No such file or
# directory" on Linux, Windows' own message there). Runs kept in a ledger and scrubs of it
# are among the cases.
# Usage: windows_transcript.sh LINUX_QORIN_VERIFY WINDOWS_QORIN_VERIFY_EXE
set -u
linux=$(realpath "$1") || exit 2
windows=$(realpath "$2") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

u='Ünïcødé'
k='漢字'
f='файл'
mkdir -p "base/$u/$k"
printf 'one\n' > "base/$u/$f.txt"
printf 'same\n' > "base/$u/$k/$f"
printf 'kept\n' > "base/$k.txt"
cp -R base copy
printf 'two\n' > "copy/$u/$f.txt"
rm "copy/$k.txt"
mkdir "copy/$f"

# Three folders of 75 characters: below the temporary folder the files lie more than 260
# characters deep, while each argument and entry stays within its limit.
deep=$(printf '%075d/%075d/%075d' 1 2 3)
mkdir -p "long/$deep"
printf 'deep\n' > "long/$deep/file.bin"
printf 'deep\n' > "long/$deep/same.bin"
cp -R long long.copy
printf 'DEEP\n' > "long.copy/$deep/file.bin"

run() {  # tool, arguments...
    tool=$1
    shift
    printf '$ qorin-verify'
    for arg in "$@"; do printf " '%s'" "$arg"; done
    printf '\n'
    if [ "$tool" = "$windows" ]; then wine "$tool" "$@" > out 2> err; else "$tool" "$@" > out 2> err; fi
    status=$?
    sed -e 's/([A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [AP]M)/(TIME)/g' \
        -e 's/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]/(DATE)/g' out | tr '\\' '/'
    # Wine writes notes of its own ("wine: Read access denied for device ..."): not the tool's.
    grep -v '^wine: ' err | sed 's/^/stderr: /'
    printf '[exit %d]\n\n' $status
}

transcript() {  # tool
    run "$1" base copy
    run "$1" copy base
    run "$1" --quick base copy
    run "$1" "base/$u/$f.txt" "copy/$u/$f.txt"
    run "$1" "base/$u/$k/$f" "copy/$u/$k/$f"
    run "$1" long long.copy
    run "$1" "long/$deep/same.bin" "long.copy/$deep/same.bin"
    run "$1" "base/$u" nothing
    run "$1" "base/$u" "copy/$u/$f.txt"
    # Excludes of a name beyond ASCII and of a path written with '/', on both sides.
    run "$1" --exclude "$k" --exclude "/$u/$f.txt" base copy
    # A ledger: the pairs a run proved are left out of the next; a scrub records, then finds
    # the tree as it was. Each tool starts with no ledger.
    rm -f runs.ledger runs.ledger-wal runs.ledger-shm
    run "$1" --ledger runs.ledger base copy
    run "$1" --ledger runs.ledger --older-than 1h base copy
    run "$1" --scrub runs.ledger base
    run "$1" --scrub runs.ledger base
}

transcript "$linux" > linux.transcript
transcript "$windows" > windows.transcript
# The cases must have found what they were made for, or the two could agree on nothing.
grep -q "^BAD FILE: long.copy/$deep/file.bin$" linux.transcript || { cat linux.transcript; exit 1; }
grep -q "^BAD FILE: copy/$u/$f.txt$" linux.transcript || { cat linux.transcript; exit 1; }
grep -q "^NOTE: EXCLUDED 2 ENTRIES MATCHING /$u/$f.txt .....$" linux.transcript ||
    { cat linux.transcript; exit 1; }
grep -q "^NOTE: 1 FILE FOUND IDENTICAL SINCE (DATE), NOT READ AGAIN .....$" linux.transcript ||
    { cat linux.transcript; exit 1; }
reason='^stderr: qorin-verify: nothing: '
grep -q "${reason}No such file or directory$" linux.transcript || { cat linux.transcript; exit 1; }
if grep -q "${reason}No such file or directory$" windows.transcript ||
    ! grep -q "${reason}." windows.transcript; then
    echo "qorin-verify.exe does not give the system's own reason:"
    grep "$reason" windows.transcript
    exit 1
fi
mask() { sed 's/^\(stderr: qorin-verify: [^:]*\): .*$/\1: (REASON)/' "$1"; }
mask linux.transcript > linux.masked
mask windows.transcript > windows.masked
diff -u linux.masked windows.masked || exit 1

# "/?" and "-?", as Windows users ask for the help, print what --help prints.
"$linux" --help > linux.help
for ask in '/?' '-?'; do
    wine "$windows" "$ask" > windows.help || { echo "qorin-verify.exe $ask exited with $?"; exit 1; }
    diff -u linux.help windows.help || exit 1
done
