#!/bin/sh
# Verdicts that must not be fooled, through the real executable: a table of tree pairs (link
# loops, copies made of links, hard links, links compared as links, device nodes, names in
# another case, a name holding a line separator, excludes), each row with the lines its report
# must hold and its exit status, checked against what diff -rq (or diff -rq --no-dereference,
# or diff -rq -x) says of the same trees where that is the verdict the row must share.
# Usage: verdicts_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }
command -v diff > /dev/null || { echo "diff not found: skipped"; exit 0; }

# A fresh pair of trees b and v for the next row, made by the commands given; the current
# folder is the row's own.
pair() {
    cd "$tmp" && rm -rf row && mkdir row && cd row && mkdir b v || exit 2
}

# row NAME STATUS PEER [OPTION...]: runs qorin-verify on b and v and expects exit STATUS and,
# between the begin and the closing line, exactly the lines given on standard input, in any
# order (files are taken in the order their folders list them). PEER is
# the command (given b and v) whose exit status must be the same, or - where the run differs
# from every peer on purpose.
row() {
    name=$1 status=$2 peer=$3
    shift 3
    sort > expected
    "$tool" "$@" b v > out 2> err
    got=$?
    sed '1d;$d' out | sort > lines
    [ $got -eq "$status" ] || fail "$name: exit $got, expected $status: $(cat out err)"
    cmp -s lines expected || fail "$name: the report differs: $(diff expected lines)"
    if [ "$peer" != - ]; then
        $peer b v > peer.out 2>&1
        peerStatus=$?
        [ $peerStatus -eq "$status" ] || fail "$name: $peer says $peerStatus: $(cat peer.out)"
    fi
    echo "ok: $name"
}

links=true
ln -s . probe 2> /dev/null || links=false
rm -f probe

undereferenced='diff -rq --no-dereference'

if $links; then
    # A loop pairs only with the same loop.
    pair && mkdir -p b/x v/x/up && echo 1 > b/x/f && echo 1 > v/x/f && ln -s .. b/x/up
    row loop-against-an-empty-folder 1 "$undereferenced" <<'EOF'
NOTE: LINK LOOP NOT FOLLOWED: b/x/up
LINK LOOP DIFFERS: v/x/up
EOF
    pair && mkdir -p b/x && echo 1 > b/x/f && ln -s .. b/x/up
    mkdir -p v/x/up/x && echo 1 > v/x/f && echo 1 > v/x/up/x/f
    row loop-against-a-full-folder 1 "$undereferenced" <<'EOF'
NOTE: LINK LOOP NOT FOLLOWED: b/x/up
LINK LOOP DIFFERS: v/x/up
EOF
    pair && mkdir -p b/x/y v/x/y && ln -s ../.. b/x/y/up && ln -s .. v/x/y/up
    row loop-two-up-against-one-up 1 "$undereferenced" <<'EOF'
NOTE: LINK LOOP NOT FOLLOWED: b/x/y/up
NOTE: LINK LOOP NOT FOLLOWED: v/x/y/up
LINK LOOP DIFFERS: v/x/y/up
EOF
    pair && mkdir -p b/x v/x && ln -s . b/x/up && ln -s .. v/x/up
    row loop-to-itself-against-a-loop-up 1 "$undereferenced" <<'EOF'
NOTE: LINK LOOP NOT FOLLOWED: b/x/up
NOTE: LINK LOOP NOT FOLLOWED: v/x/up
LINK LOOP DIFFERS: v/x/up
EOF
    pair && mkdir -p b/x/y v/x/y && ln -s ../.. b/x/y/up && ln -s ../.. v/x/y/up
    row the-same-loop 0 "$undereferenced" <<'EOF'
NOTE: LINK LOOP NOT FOLLOWED: b/x/y/up
NOTE: LINK LOOP NOT FOLLOWED: v/x/y/up
EOF

    # A copy made of links into the original: identical when followed, and said to be the
    # original's own files; bad when links are compared as links.
    pair && mkdir -p b/d && echo 1 > b/f && echo 2 > b/d/g && rmdir v && cp -rs "$PWD/b" v
    row a-copy-made-of-links 0 'diff -rq' <<'EOF'
NOTE: 2 FILES OF Verify Path ARE THE SAME FILES AS IN Base Path .....
EOF
    "$tool" --json b v > json 2> /dev/null || fail "a-copy-made-of-links --json: exit $?"
    [ "$(grep -c '"type":"same_file"' json)" -eq 2 ] || fail "same_file lines: $(cat json)"
    grep -q '"type":"same_file","path":"v/d/g","relative":"d/g"' json || fail "$(cat json)"
    grep -q '"same_files":2' json || fail "the summary counts no same files: $(cat json)"
    row a-copy-made-of-links-not-followed 1 "$undereferenced" --no-follow <<'EOF'
BAD FILE: v/f
BAD FILE: v/d/g
EOF

    # Links compared as links: by the text they hold, never by what they lead to.
    pair && echo 1 > b/t && echo 1 > v/t && ln -s t b/same && ln -s t v/same
    ln -s nowhere b/dangling && ln -s nowhere v/dangling
    ln -s t b/retargeted && ln -s ./t v/retargeted
    mkdir b/sub v/sub v/folder && echo 2 > b/sub/g && echo 2 > v/sub/g && echo 2 > v/folder/g
    ln -s sub b/folder
    row links-as-links 1 "$undereferenced" --no-follow <<'EOF'
MISSING FILE: v/folder
EXTRA FOLDER: v/folder
BAD FILE: v/retargeted
EXTRA FILE: v/folder/g
EOF
    # Followed, the same trees are identical: the retargeted link leads to the same file, the
    # link to a folder to a folder of the same files (diff cannot follow a dangling link).
    rm b/dangling v/dangling
    row links-followed 0 'diff -rq' <<'EOF'
EOF

    # Followed, links that lead nowhere on both sides hold no data to compare (diff says it
    # cannot open them): equal by the target they hold, and the run says it read no data for
    # them; a different target is a bad file.
    pair && echo 1 > b/t && echo 1 > v/t && ln -s nowhere b/l && ln -s nowhere v/l
    ln -s gone b/m && ln -s gone v/m
    row dangling-links-followed 0 - <<'EOF'
NOTE: 2 LINKS LEAD NOWHERE IN Base Path AND Verify Path, ONLY THEIR TARGETS COMPARED .....
EOF
    rm v/m && ln -s elsewhere v/m
    row a-dangling-link-retargeted 1 - <<'EOF'
NOTE: 1 LINK LEADS NOWHERE IN Base Path AND Verify Path, ONLY ITS TARGET COMPARED .....
BAD FILE: v/m
EOF

    # A snapshot taken without following links records each link by its text, and a copy
    # whose link leads elsewhere does not pass against it.
    pair && echo 1 > b/t && ln -s t b/l && echo 1 > v/t && ln -s ./t v/l
    "$tool" --snapshot list --no-follow b > /dev/null 2>&1 || fail "snapshot --no-follow: exit $?"
    "$tool" --against list --no-follow b > out 2>&1 || fail "against its own list: $(cat out)"
    "$tool" --against list --no-follow v > out 2>&1
    [ $? -eq 1 ] && grep -q '^BAD FILE: v/l$' out || fail "against a retargeted link: $(cat out)"
    "$tool" --against list v > out 2>&1
    [ $? -eq 1 ] || fail "the list holds the link's text, not its target's bytes: $(cat out)"
fi

# Hard links: one file on both sides, identical, and said so.
pair && echo 1 > b/f && echo 2 > b/g && ln b/f v/f && ln b/g v/g
row hard-links 0 "$undereferenced" <<'EOF'
NOTE: 2 FILES OF Verify Path ARE THE SAME FILES AS IN Base Path .....
EOF

# Device nodes: equal only with the same kind and device number.
pair
if mknod b/null c 1 3 2> /dev/null; then
    mknod v/null c 1 5 && mknod b/same c 1 3 && mknod v/same c 1 3
    mknod b/loop b 7 0 && mknod v/loop b 7 1 && mknod b/kind c 7 0 && mknod v/kind b 7 0
    row device-nodes 1 'diff -rq' <<'EOF'
BAD FILE: v/kind
BAD FILE: v/loop
BAD FILE: v/null
EOF
else
    echo "skipped: device-nodes (mknod needs root)"
fi

# Names in another case pair, with a note; with --case-sensitive they do not, as in diff.
pair && mkdir b/Docs v/DOCS && echo 1 > b/Readme.txt && echo 1 > v/README.TXT
echo 2 > b/Docs/a.txt && echo 2 > v/DOCS/a.txt
row case-renamed 0 - <<'EOF'
NOTE: NAME DIFFERS IN CASE: v/DOCS
NOTE: NAME DIFFERS IN CASE: v/README.TXT
EOF
"$tool" --json b v > json 2> /dev/null || fail "case-renamed --json: exit $?"
grep -q '"type":"case_differs","path":"v/README.TXT","relative":"README.TXT"' json ||
    fail "case_differs: $(cat json)"
row case-renamed-case-sensitive 1 'diff -rq' --case-sensitive <<'EOF'
MISSING FOLDER: v/Docs
EXTRA FOLDER: v/DOCS
MISSING FILE: v/Readme.txt
MISSING FILE: v/Docs/a.txt
EXTRA FILE: v/README.TXT
EXTRA FILE: v/DOCS/a.txt
NOTE: MOVED FILE: v/DOCS/a.txt FROM v/Docs/a.txt
NOTE: MOVED FILE: v/README.TXT FROM v/Readme.txt
EOF

# Names in two Unicode forms (NFC here, NFD as macOS writes them) pair like names in another
# case, with a note; with --case-sensitive only the exact bytes pair, as in diff.
nfc=$(printf 'caf\303\251') nfd=$(printf 'cafe\314\201')
pair && mkdir "b/$nfc" "v/$nfd" && echo 1 > "b/$nfc/r$nfc" && echo 1 > "v/$nfd/r$nfd"
echo 2 > "b/Z$nfc" && echo 2 > "v/z$nfd"
row unicode-forms 0 - <<EOF
NOTE: NAME DIFFERS IN UNICODE FORM: v/$nfd
NOTE: NAME DIFFERS IN UNICODE FORM: v/$nfd/r$nfd
NOTE: NAME DIFFERS IN CASE: v/z$nfd
NOTE: NAME DIFFERS IN UNICODE FORM: v/z$nfd
EOF
"$tool" --json b v > json 2> /dev/null || fail "unicode-forms --json: exit $?"
grep -q "\"type\":\"form_differs\",\"path\":\"v/$nfd\",\"relative\":\"$nfd\"" json ||
    fail "form_differs: $(cat json)"
row unicode-forms-case-sensitive 1 'diff -rq' --case-sensitive <<EOF
MISSING FOLDER: v/$nfc
EXTRA FOLDER: v/$nfd
MISSING FILE: v/$nfc/r$nfc
EXTRA FILE: v/$nfd/r$nfd
MISSING FILE: v/Z$nfc
EXTRA FILE: v/z$nfd
NOTE: MOVED FILE: v/$nfd/r$nfd FROM v/$nfc/r$nfc
NOTE: MOVED FILE: v/z$nfd FROM v/Z$nfc
EOF

# Names that would read as others: a byte that is no UTF-8 and a right-to-left override are
# shown escaped; JSON keeps them exact.
invalid=$(printf 'badname\377.txt') override=$(printf 'a\342\200\256txt.exe')
pair && echo 1 > "b/$invalid" && echo 1 > "b/$override"
row names-that-look-like-others 1 'diff -rq' <<'EOF'
MISSING FILE: v/badname\xff.txt
MISSING FILE: v/a\u202etxt.exe
EOF
"$tool" --json b v > json
grep -q "\"path\":\"v/$override\"" json || fail "JSON does not keep the override exact: $(cat json)"

# A name holding a line separator is shown escaped, on one line; JSON keeps it exact.
separator=$(printf 'a\342\200\250b')
pair && echo 1 > "b/$separator" && echo 2 > "v/$separator"
row line-separator 1 'diff -rq' <<'EOF'
BAD FILE: v/a\u2028b
EOF
"$tool" --json b v > json
grep -q "\"path\":\"v/$separator\"" json || fail "JSON does not keep the name exact: $(cat json)"
# Excludes leave entries out of both sides before they pair, as diff -x does for names:
# lost+found holding other files on each side, a cache file on one side, a build folder deep
# down with a changed file; only the change outside them counts.
diff_excluding() { diff -rq -x lost+found -x '*.tmp' -x build "$@"; }
pair && mkdir -p b/lost+found v/lost+found b/src/build v/src/build
echo 1 > b/lost+found/'#12' && echo 2 > v/lost+found/'#34' && echo cache > v/src/x.tmp
echo old > b/src/build/out.o && echo new > v/src/build/out.o && echo 1 > b/src/a.c
cp b/src/a.c v/src/a.c
row excludes-as-diff-x 0 diff_excluding --exclude lost+found --exclude '*.tmp' --exclude build <<'EOF'
NOTE: EXCLUDED 2 ENTRIES MATCHING lost+found .....
NOTE: EXCLUDED 1 ENTRY MATCHING *.tmp .....
NOTE: EXCLUDED 2 ENTRIES MATCHING build .....
EOF
echo 2 > v/src/a.c
row excludes-as-diff-x-with-a-change 1 diff_excluding --exclude lost+found --exclude '*.tmp' \
    --exclude build <<'EOF'
BAD FILE: v/src/a.c
NOTE: EXCLUDED 2 ENTRIES MATCHING lost+found .....
NOTE: EXCLUDED 1 ENTRY MATCHING *.tmp .....
NOTE: EXCLUDED 2 ENTRIES MATCHING build .....
EOF

exit 0
