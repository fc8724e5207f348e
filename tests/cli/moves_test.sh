#!/bin/sh
# Moved files through the real executable: a table of tree pairs (one moved file, a moved
# folder of files, two files of one content moved crosswise, a moved and changed file, a move
# into an excluded folder, one of the same size but other bytes), each run twice: plainly,
# where its missing, extra and bad lines must be what diff -rq says of the trees, its exit
# status diff's, and its notes of moves exactly those given; and with --allow-moves, where it
# exits as given. Then the same against a list made by sha256sum.
# Usage: moves_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

fail() { echo "FAIL: $*"; exit 1; }
command -v diff > /dev/null || { echo "diff not found: skipped"; exit 0; }

pair() {
    cd "$tmp" && rm -rf row && mkdir row && cd row && mkdir b v || exit 2
}

# What diff -rq says of b and v, as the lines of our report that name the same items: an
# entry only in b is missing under v, one only in v is extra, files that differ are bad. A
# folder only on one side stands for everything below it, which our report lists too.
diff_lines() {
    diff -rq "$@" b v | while IFS= read -r line; do
        case $line in
            "Only in b"*)
                rel=${line#Only in b}; rel=${rel#/}; dir=${rel%%: *}; name=${rel#*: }
                item=v/${dir:+$dir/}$name
                if [ -d "b/${dir:+$dir/}$name" ]; then
                    echo "MISSING FOLDER: $item"
                    (cd b && find "${dir:+$dir/}$name" -mindepth 1 -type d) | sed 's|^|MISSING FOLDER: v/|'
                    (cd b && find "${dir:+$dir/}$name" -type f) | sed 's|^|MISSING FILE: v/|'
                else
                    echo "MISSING FILE: $item"
                fi
                ;;
            "Only in v"*)
                rel=${line#Only in v}; rel=${rel#/}; dir=${rel%%: *}; name=${rel#*: }
                item=v/${dir:+$dir/}$name
                if [ -d "$item" ]; then
                    echo "EXTRA FOLDER: $item"
                    find "$item" -mindepth 1 -type d | sed 's|^|EXTRA FOLDER: |'
                    find "$item" -type f | sed 's|^|EXTRA FILE: |'
                else
                    echo "EXTRA FILE: $item"
                fi
                ;;
            Files*) set -- $line; echo "BAD FILE: $4" ;;
        esac
    done | sort
}

# row NAME ALLOWED [OPTION...]: the notes of moves expected on standard input; ALLOWED is the
# exit status with --allow-moves. The exclude options are given to diff as -x too.
row() {
    name=$1 allowed=$2
    shift 2
    sort > moves
    diffOptions=
    for option in "$@"; do
        case $option in --exclude=*) diffOptions="$diffOptions -x ${option#--exclude=}" ;; esac
    done
    # shellcheck disable=SC2086
    diff_lines $diffOptions > expected
    # shellcheck disable=SC2086
    diff -rq $diffOptions b v > /dev/null 2>&1
    peer=$?
    "$tool" "$@" b v > out 2> err
    got=$?
    [ $got -eq $peer ] || fail "$name: exit $got, diff -rq says $peer: $(cat out err)"
    grep -E '^(MISSING|EXTRA|BAD) ' out | sort > lines
    cmp -s lines expected || fail "$name: not what diff -rq says: $(diff expected lines)"
    grep '^NOTE: MOVED FILE: ' out | sort > noted
    cmp -s noted moves || fail "$name: moves: $(diff moves noted)"
    # Each note follows the lines of its pair: the EXTRA FILE line of the file it names.
    awk '/^NOTE: MOVED FILE: /{ split($0, p, " FROM "); f = substr(p[1], 19);
         if (last != "EXTRA FILE: " f) { print "not after its pair: " $0; bad = 1 } }
         { last = $0 } END { exit bad }' out || fail "$name: $(cat out)"
    "$tool" --allow-moves "$@" b v > out 2> err
    got=$?
    [ $got -eq "$allowed" ] || fail "$name --allow-moves: exit $got, expected $allowed: $(cat out err)"
    count=$(wc -l < moves)
    if [ "$count" -gt 0 ]; then
        grep -Eq "^NOTE: $count FILES? MOVED, NOT COUNTED MISSING OR EXTRA \.\.\.\.\.$" out ||
            fail "$name --allow-moves: no note of $count moves: $(cat out)"
    fi
    echo "ok: $name"
}

pair && echo kept > b/k && cp b/k v/k && echo one > b/x && echo one > v/y
row one-moved-file 0 <<'EOF'
NOTE: MOVED FILE: v/y FROM v/x
EOF

pair && mkdir -p b/d/inner v/e/inner && echo p > b/d/p && echo q > b/d/inner/q
cp b/d/p v/e/p && cp b/d/inner/q v/e/inner/q
row a-moved-folder 0 <<'EOF'
NOTE: MOVED FILE: v/e/p FROM v/d/p
NOTE: MOVED FILE: v/e/inner/q FROM v/d/inner/q
EOF

# Two files of one content, each moved into the other's folder: they pair by name.
pair && mkdir b/x b/y v/x v/y && echo same > b/x/f && echo same > b/y/g
echo same > v/x/g && echo same > v/y/f
row two-of-one-content-crosswise 0 <<'EOF'
NOTE: MOVED FILE: v/y/f FROM v/x/f
NOTE: MOVED FILE: v/x/g FROM v/y/g
EOF

pair && echo one > b/x && echo two > v/y
row moved-and-changed 1 < /dev/null

pair && echo ab > b/x && echo ba > v/y
row same-size-other-bytes 1 < /dev/null

pair && mkdir v/skipped && echo one > b/x && echo one > v/skipped/x
row moved-into-an-excluded-folder 1 --exclude=skipped < /dev/null

# A move beside a file really lost: the lost file still fails the copy.
pair && echo one > b/x && echo lost > b/z && echo one > v/y
row a-move-and-a-loss 1 <<'EOF'
NOTE: MOVED FILE: v/y FROM v/x
EOF

# Against a list sha256sum wrote: the listed digest finds the file again.
if command -v sha256sum > /dev/null; then
    pair && mkdir -p b/d v/e && echo one > b/x && echo p > b/d/p && echo kept > b/k
    cp b/k v/k && cp b/x v/y && cp b/d/p v/e/p
    (cd b && sha256sum x d/p k) > list
    "$tool" --against list v > out 2> err
    [ $? -eq 1 ] || fail "against: exit status: $(cat out err)"
    grep -qx 'NOTE: MOVED FILE: v/y FROM v/x' out || fail "against: $(cat out)"
    grep -qx 'NOTE: MOVED FILE: v/e/p FROM v/d/p' out || fail "against: $(cat out)"
    "$tool" --allow-moves --json --against list v > out 2> err
    [ $? -eq 0 ] || fail "against --allow-moves: exit status: $(cat out err)"
    grep -q '"type":"moved","path":"v/y","relative":"y","from":"v/x","base_entry":"x"' out ||
        fail "against --json: $(cat out)"
    grep -q '"missing_folders":0,"extra_folders":0,.*"missing_files":0,"extra_files":0' out ||
        fail "against --json counters: $(cat out)"
    echo "ok: against-a-list"
fi
