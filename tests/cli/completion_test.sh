#!/bin/sh
# The shell completions of qorin-verify: each of the three files names every option that
# --help names, long and short; each shell, where it is installed, loads its file as it loads
# completions and completes options, the thread counts, checksum lists and paths with it.
# Usage: completion_test.sh QORIN_VERIFY COMPLETIONS_DIR
set -u
tool=$1
dir=$(realpath "$2") || exit 2
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The options of --help's option column: "  -h, --help" and "      --quick".
options=$("$tool" --help | grep -E -o -- '^  -[A-Za-z], --[a-z-]+|^      --[a-z][a-z-]*' |
          tr -s ', ' '\n\n' | grep . | sort -u)
[ -n "$options" ] || fail "--help names no option"
for file in qorin-verify _qorin-verify qorin-verify.fish; do
    [ -f "$dir/$file" ] || { fail "no completion file $file"; continue; }
    for option in $options; do
        case $file in
            # fish names an option by its name alone: -l threads, -s h.
            *.fish) word=$(printf '%s' "$option" | sed 's/^--/-l /; s/^-\([A-Za-z]\)$/-s \1/') ;;
            *) word=$option ;;
        esac
        grep -q -- "$word\b" "$dir/$file" || fail "$file does not name $option"
    done
done

# A folder to complete in: a subfolder, two checksum lists and another file.
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/sub"
: > "$tmp/photos.sha256"
: > "$tmp/SHA256SUMS"
: > "$tmp/photo.jpg"

if [ -f /usr/share/bash-completion/bash_completion ] && command -v bash > /dev/null; then
    # Prints what bash completes for the words given, the last one being completed.
    complete_words() {
        (cd "$tmp" && bash --norc --noprofile -c '
            . /usr/share/bash-completion/bash_completion
            . "$0"
            compopt() { :; }  # outside a real completion, compopt refuses to run
            COMP_WORDS=("$@")
            COMP_CWORD=$(($# - 1))
            COMP_LINE="$*"
            COMP_POINT=${#COMP_LINE}
            _qorin_verify qorin-verify "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            printf "%s\n" "${COMPREPLY[@]}" | sort' "$dir/qorin-verify" "$@")
    }
    check() {  # expected (lines joined by spaces), words...
        expected=$1
        shift
        got=$(complete_words qorin-verify "$@" | tr '\n' ' ' | sed 's/ $//')
        [ "$got" = "$expected" ] || fail "bash completes '$*' as '$got', not '$expected'"
    }
    check "--threads" --th
    check "--exclude --exclude-from" --exc
    check "-h" -h
    check "$(seq 1 16 | sort | tr '\n' ' ' | sed 's/ $//')" --threads ""
    check "1 10 11 12 13 14 15 16" --threads 1
    check "SHA256SUMS photos.sha256 sub" --against ""
    check "SHA256SUMS photos.sha256 sub" --snapshot ""
    check "SHA256SUMS photo.jpg photos.sha256 sub" ""
    check "photo.jpg photos.sha256" --exclude-from ph
    check "" --exclude ""
else
    echo "bash-completion is not installed: the completing itself is not tried"
fi

# zsh describes each option's value for what it is: --accept takes an entry of the tree, not
# a pattern file as --exclude-from does.
grep -q -- "--accept=.*:file or folder:_files" "$dir/_qorin-verify" ||
    fail "_qorin-verify does not describe --accept's value as a file or folder"
grep -q -- "--exclude-from=.*:pattern file:_files" "$dir/_qorin-verify" ||
    fail "_qorin-verify does not describe --exclude-from's value as a pattern file"

# zsh: compinit finds the file on fpath and takes it for qorin-verify, and an interactive
# shell completes with it.
if command -v zsh > /dev/null; then
    zsh -n "$dir/_qorin-verify" || fail "zsh cannot read _qorin-verify"
    got=$(zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit; compinit -u -D
                     print -r -- "${_comps[qorin-verify]}"' zsh "$dir" 2>&1)
    [ "$got" = _qorin-verify ] || fail "compinit does not take _qorin-verify: '$got'"
    here=$(dirname "$(realpath "$0")")
    screen=$(cd "$tmp" && timeout 120 zsh -f "$here/zsh_complete.zsh" "$dir" 'qorin-verify --th' |
             tr -d '\033')
    # The option completed on the line, and the thread counts listed below it.
    case $screen in
        *"qorin-verify --threads="*) ;;
        *) fail "zsh completes 'qorin-verify --th' as: $screen" ;;
    esac
    printf '%s' "$screen" | grep -q -E '(^|[^0-9])1 +10 +11 +12 +13 +14 +15 +16 +2 +3 ' ||
        fail "zsh lists no thread counts after 'qorin-verify --threads=': $screen"
else
    echo "zsh is not installed: its completion is not tried"
fi

# fish: its own completer, asked for what it offers.
if command -v fish > /dev/null; then
    fish_complete() {
        (cd "$tmp" && fish --no-config -c 'source $argv[1]; or exit 1; complete -C $argv[2]' \
            "$dir/qorin-verify.fish" "$1" | cut -f1 | sort | tr '\n' ' ' | sed 's/ $//')
    }
    fish_check() {  # expected, command line
        got=$(fish_complete "$2")
        [ "$got" = "$1" ] || fail "fish completes '$2' as '$got', not '$1'"
    }
    fish_check "--threads" "qorin-verify --th"
    fish_check "--exclude --exclude-from" "qorin-verify --exc"
    fish_check "$(seq 1 16 | sort | tr '\n' ' ' | sed 's/ $//')" "qorin-verify --threads "
    fish_check "SHA256SUMS photo.jpg photos.sha256 sub/" "qorin-verify --against "
    fish_check "" "qorin-verify --exclude "
    fish_check "photo.jpg photos.sha256" "qorin-verify --exclude-from ph"
else
    echo "fish is not installed: its completion is not tried"
fi

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "completions name every option"
