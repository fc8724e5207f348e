#!/bin/sh
# Golden transcript of qorin-verify: runs the real executable on a table of cases inside a
# fresh temporary folder (paths relative to it, so the transcript does not depend on where it
# ran) and compares stdout with its time stamps and the version masked, stderr and the exit
# status of every case with one expected file.
# Usage: golden.sh QORIN_VERIFY EXPECTED VERSION [--update]
set -u
tool=$(realpath "$1") || exit 2
expected=$(realpath -m "$2") || exit 2
version=$(printf '%s' "$3" | sed 's/[.]/[.]/g')
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

# Two files: equal, differing in the last byte, and equal in their first 10,000 bytes only.
printf 'the same data\n' > same
cp same same.copy
printf 'the same datA\n' > last.diff
head -c 20000 /dev/zero > late
{ head -c 15000 /dev/zero; printf x; head -c 4999 /dev/zero; } > late.diff
printf 'dash\n' > -dash
cp -- -dash -dash.copy

# A tree with one file at each depth, and copies of it with one kind of problem each.
mkdir -p tree/docs/2001
printf 'a\n' > tree/a.txt
printf 'b\n' > tree/docs/b.txt
printf 'c\n' > tree/docs/2001/c.txt
cp -R tree tree.same
cp -R tree no.docs && rm -r no.docs/docs
cp -R tree plus.folder && mkdir plus.folder/extra && printf 'x\n' > plus.folder/extra/x.txt
cp -R tree no.file && rm no.file/docs/b.txt
cp -R tree plus.file && printf 'new\n' > plus.file/docs/new.txt
cp -R tree bad.file && printf 'C\n' > bad.file/docs/2001/c.txt
mkdir empty empty.too

# Every kind of problem in one run, placed so that the order of the lines is fixed.
mkdir -p mixed/gone mixed/sub mixed.copy/new mixed.copy/sub
printf 'ok\n' > mixed/ok.txt && cp mixed/ok.txt mixed.copy/ok.txt
printf 'sub\n' > mixed/sub/lost.txt
printf 'old\n' > mixed/bad.txt && printf 'new\n' > mixed.copy/bad.txt
printf 'extra\n' > mixed.copy/extra.txt

# Files that cannot be read: a dangling link in place of a file, alone and beside a file that
# differs; a copy cut short after the first 10,000 bytes of a file.
cp -R tree dangling && rm dangling/docs/b.txt && ln -s nowhere dangling/docs/b.txt
cp -R bad.file bad.dangling && rm bad.dangling/a.txt && ln -s nowhere bad.dangling/a.txt
head -c 10000 late > late.short

# A link to its own folder on both sides: noted, never followed, with or without
# --keep-going. Beside it, a file missing from the copy.
mkdir -p looped/loop looped.copy/loop
printf 'a\n' > looped/a.txt && printf 'b\n' > looped/b.txt && cp looped/a.txt looped.copy/
ln -s . looped/loop/l && ln -s . looped.copy/loop/l

# A name holding a line feed: the report shows it escaped, on one line.
mkdir odd
printf 'x\n' > "odd/$(printf 'line\nfeed')"
# A name holding the four characters \x0a: the backslash is escaped too, so the two differ.
mkdir slash
printf 'x\n' > 'slash/line\x0afeed'

# A FIFO: like a character device, it has no fixed bytes and is refused, never read.
mkfifo pipe

# A link back up the tree, on both sides: listed and noted, never followed.
mkdir -p loop/x && printf 'l\n' > loop/x/l.txt && ln -s .. loop/x/up
cp -R loop loop.copy

# A disk and its copy with what is not theirs to compare: lost+found on both sides, holding
# different files; a trash folder and a cache file on one side; an old folder at the root and a
# folder of the same name deeper down, on the Base side alone.
mkdir -p whole/lost+found whole/docs/old whole/photos/old whole.copy/lost+found \
    whole.copy/.Trash-1000/files whole.copy/photos/old
printf 'keep\n' > whole/keep.txt && cp whole/keep.txt whole.copy/keep.txt
printf 'secret\n' > whole/lost+found/'#1234'
printf 'other\n' > whole.copy/lost+found/'#5678'
printf 'deleted\n' > whole.copy/.Trash-1000/files/old.txt
printf 'cache\n' > whole.copy/thumbs.tmp
printf 'old\n' > whole/docs/old/o.txt
printf 'photo\n' > whole/photos/old/p.jpg && cp whole/photos/old/p.jpg whole.copy/photos/old/
(cd whole && find . -type f | LC_ALL=C sort | sed 's|^\./||' | tr '\n' '\0' | xargs -0 sha256sum) \
    > whole.sha256
printf '# what is not ours\n\nlost+found/\r\n.Trash-*\n*.tmp\n' > excludes.txt
printf 'lost+found\n/\n' > bad-excludes.txt

# The longest path the platform can name, and one byte more.
path4095=$(printf '%04095d' 0)
path4096=$(printf '%04096d' 0)

# Prints the case, then its stdout with time stamps and the version masked, its stderr and its
# exit status.
run() {
    printf '$ qorin-verify'
    for arg in "$@"; do
        if [ ${#arg} -gt 60 ]; then printf ' <%d characters>' ${#arg}; else printf " '%s'" "$arg"; fi
    done
    printf '\n'
    "$tool" "$@" > out 2> err
    status=$?
    sed -e 's/([A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [AP]M)/(TIME)/g' \
        -e "s/^qorin-verify $version\$/qorin-verify VERSION/" out
    sed 's/^/stderr: /' err
    printf '[exit %d]\n\n' $status
}

{
    run same same.copy
    run same last.diff
    run late late.diff
    run --quick late late.diff
    run late late.diff --quick
    run nothing same
    run same nothing
    run nothing nothing.either
    run same tree
    run tree same
    run tree tree.same
    run empty empty.too
    run tree no.docs
    run tree plus.folder
    run tree no.file
    run tree plus.file
    run tree bad.file
    run mixed mixed.copy
    run tree dangling
    run tree bad.dangling
    run nothing/ same
    run tree/ bad.file///
    run /// same
    run --quick late late.short
    run --quick late.short late
    run looped looped.copy
    run --keep-going looped looped.copy
    run odd empty
    run slash empty
    run loop loop.copy
    run --from-device nothing same
    run /dev/null /dev/zero
    run same pipe
    run --threads 1 mixed mixed.copy
    run --threads=16 tree bad.file
    run --threads 0 same same.copy
    run --threads 17 same same.copy
    run same same.copy --threads
    run -- -dash -dash.copy
    run -dash -dash.copy
    run -- --help same
    run "$path4095" same
    run "$path4096" same
    run same "$path4096"
    run
    run same
    run same same.copy same
    run --bogus same same.copy
    run --bogus --help
    run --help --bogus
    run --version
    run -V
    run --snapshot
    run --snapshot list.sha256
    run --snapshot list.sha256 tree tree.same
    run --against list.sha256 --quick tree
    run --snapshot list.sha256 --against list.sha256 tree
    run --snapshot list.sha256 --case-sensitive tree
    run --exclude lost+found --exclude '.Trash-*' --exclude '*.tmp' whole whole.copy
    run --exclude-from excludes.txt --exclude /docs/old/ --exclude photos/old/p.jpg \
        --exclude nothing whole whole.copy
    run --exclude-from=excludes.txt whole.copy whole
    run --exclude lost+found same same.copy
    run --snapshot whole.snap --exclude lost+found --exclude '/docs/' whole
    sed 's/^/whole.snap: /' whole.snap
    run --against whole.sha256 --exclude-from excludes.txt whole.copy
    run --against whole.sha256 --exclude-from excludes.txt --exclude docs whole.copy
    run --exclude '' same same.copy
    run --exclude / same same.copy
    run --exclude-from nothing.txt same same.copy
    run --exclude-from bad-excludes.txt same same.copy
    run --against - --exclude-from - whole.copy
    run --snapshot list.sha256 same
    run --against nothing.sha256 tree
    # A report that cannot be written is never a success. (The summary is left out: how far
    # the run got before it saw the stop it asks for is a race.)
    printf "$ qorin-verify 'same' 'same.copy' > /dev/full\n"
    "$tool" same same.copy > /dev/full 2> err
    status=$?
    sed -n 's/^qorin-verify: /stderr: &/p' err
    printf '[exit %d]\n' $status
} > transcript

if [ "${4:-}" = --update ]; then
    cp transcript "$expected"
    exit 0
fi
diff -u "$expected" transcript
