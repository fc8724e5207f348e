#!/bin/sh
# Installs the build into a temporary prefix and checks what a user gets: the two programs
# start from there, the desktop entry is valid and names an installed executable and icon,
# the icons have the sizes their folders claim, the manual pages render without warnings and
# document every report line and option, the AppStream metainfo is valid and names the desktop
# entry and the version, and the Debian package holds exactly the installed files, depends on
# the packages of the libraries the programs link, carries the licence and passes lintian
# without an error or a warning.
# Usage: install_test.sh CMAKE CPACK BUILD_DIR VERSION REPORT_LINES_H
set -u
cmake=$1
cpack=$2
build=$3
version=$4
report_lines=$5

tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# groff writes plain ASCII in the C locale, so the rendered pages can be searched for text.
export LC_ALL=C MANWIDTH=80

for tool in desktop-file-validate man dpkg-deb dpkg-shlibdeps readelf ldd appstreamcli lintian; do
    command -v "$tool" > /dev/null ||
        { echo "FAIL: $tool is missing (scripts/install-deps installs it)"; exit 1; }
done

prefix=$tmp/usr
"$cmake" --install "$build" --prefix "$prefix" > "$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; echo "FAIL: cmake --install"; exit 1; }
share=$prefix/share

for file in bin/qorin bin/qorin-verify; do
    [ -x "$prefix/$file" ] || fail "$file is not installed as an executable"
done

# --- the programs, as installed -------------------------------------------------------------
out=$("$prefix/bin/qorin-verify" --version 2>&1)
[ "$out" = "qorin-verify $version" ] || fail "installed qorin-verify --version printed: $out"
printf 'the same data\n' > "$tmp/a"
cp "$tmp/a" "$tmp/b"
"$prefix/bin/qorin-verify" "$tmp/a" "$tmp/b" > "$tmp/run.out" 2>&1 ||
    { cat "$tmp/run.out"; fail "installed qorin-verify did not find two equal files equal"; }
# Without a display the dialog refuses at once, but only once its Qt libraries have loaded.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/qorin" 2>&1)
status=$?
if [ $status -ne 2 ] || ! printf '%s' "$out" | grep -q 'graphical display'; then
    fail "installed qorin without a display: status $status, output: $out"
fi

# --- the desktop entry ----------------------------------------------------------------------
entry=$(ls "$share"/applications/*.desktop 2>/dev/null)
if [ "$(printf '%s\n' "$entry" | grep -c .)" -ne 1 ]; then
    fail "expected one desktop entry in share/applications, found: $entry"
else
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate complained: $out"
    value() { sed -n "s/^$1=//p" "$entry"; }
    [ "$(value Name)" = "Qorin - Verify Data" ] || fail "desktop entry Name is '$(value Name)'"
    exec=$(value Exec | cut -d' ' -f1)
    [ -x "$prefix/bin/$exec" ] || fail "desktop entry Exec '$exec' is not an installed program"
    icon=$(value Icon)
    [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "desktop entry Icon '$icon' has no scalable icon"
fi

# --- the AppStream metainfo ------------------------------------------------------------------
metainfo=$(ls "$share"/metainfo/*.metainfo.xml 2>/dev/null)
if [ "$(printf '%s\n' "$metainfo" | grep -c .)" -ne 1 ]; then
    fail "expected one metainfo file in share/metainfo, found: $metainfo"
else
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
    id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
    [ "$metainfo" = "$share/metainfo/$id.metainfo.xml" ] || fail "metainfo $metainfo is not named by its id $id"
    [ -n "${entry:-}" ] && [ "$entry" = "$share/applications/$id.desktop" ] ||
        fail "the metainfo's id $id does not name the desktop entry ${entry:-}"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "the metainfo's release is not version $version"
    grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
fi

# --- the icons: each PNG's width and height (bytes 17 to 24 of the file) match its folder ---
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/qorin.png
    if [ ! -f "$png" ]; then
        fail "no $size px icon"
        continue
    fi
    got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
svg=$share/icons/hicolor/scalable/apps/qorin.svg
grep -q '<svg' "$svg" 2>/dev/null || fail "the scalable icon is not an SVG image"

# --- the shell completions, where bash-completion, zsh and fish look for them ---------------
for file in bash-completion/completions/qorin-verify zsh/vendor-completions/_qorin-verify \
    fish/vendor_completions.d/qorin-verify.fish; do
    [ -s "$share/$file" ] || fail "no completion share/$file"
done

# --- the manual pages -----------------------------------------------------------------------
render() {  # page file: renders it into $tmp/page.txt, failing on any warning
    if ! man --warnings -l "$1" > "$tmp/page.txt" 2> "$tmp/page.err" || [ -s "$tmp/page.err" ]; then
        fail "man --warnings -l $1: $(cat "$tmp/page.err")"
    fi
    # One line with single spaces: a justified or wrapped phrase is still found.
    tr -s ' \n' '  ' < "$tmp/page.txt" > "$tmp/page.flat"
}
documents() { grep -qF -- "$1" "$tmp/page.flat"; }

# qorin-verify last: its rendering stays in $tmp/page.txt for the checks that follow.
for page in qorin qorin-verify; do
    file=$(ls "$share/man/man1/$page.1" "$share/man/man1/$page.1.gz" 2>/dev/null | head -n 1)
    [ -n "$file" ] || { fail "no manual page $page.1"; continue; }
    render "$file"
    documents "qorin $version" || fail "$page.1 does not carry version $version"
done

# Every fixed piece of every report line of the engine (a definition may span two lines);
# the overflow line is the report box's alone, since the command line prints every problem.
tr -d '\n' < "$report_lines" | tr ';' '\n' |
    sed -n 's/.*inline constexpr char k[A-Za-z]*\[\] *= *"\(.*\)"$/\1/p' > "$tmp/lines"
[ "$(wc -l < "$tmp/lines")" -eq "$(grep -c 'constexpr char k' "$report_lines")" ] ||
    fail "could not read every report line of $report_lines: $(cat "$tmp/lines")"
grep -v 'LISTING TURNED OFF' "$tmp/lines" | tr '%' '\n' | sed 's/^[sd]//; s/^ *//; s/ *$//' |
    grep . > "$tmp/pieces"
while IFS= read -r piece; do
    documents "$piece" || fail "qorin-verify.1 does not explain the report line '$piece'"
done < "$tmp/pieces"
for option in $("$prefix/bin/qorin-verify" --help | grep -o -- '--[a-z-]*' | sort -u); do
    documents "$option" || fail "qorin-verify.1 does not describe $option"
done
for section in SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" LIMITS EXAMPLES; do
    grep -q "^$section\$" "$tmp/page.txt" || fail "qorin-verify.1 has no $section section"
done

# --- the Debian package ---------------------------------------------------------------------
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/deb" > "$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb=$tmp/deb/qorin_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    fail "no package $(basename "$deb"); cpack made: $(ls "$tmp/deb")"
else
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Section)" = utils ] || fail "package section is '$(field Section)'"
    [ -n "$(field Maintainer)" ] || fail "package has no maintainer"
    [ -n "$(field Description)" ] || fail "package has no description"

    # The package installs under /usr exactly what cmake --install put under the prefix.
    (cd "$tmp" && find usr ! -type d | sort) > "$tmp/installed"
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort > "$tmp/packaged"
    diff "$tmp/installed" "$tmp/packaged" > "$tmp/contents.diff" ||
        fail "package contents (>) differ from the install (<): $(cat "$tmp/contents.diff")"

    # Depends names exactly the packages that hold the libraries the two programs link.
    : > "$tmp/owners"
    for program in qorin qorin-verify; do
        binary=$prefix/bin/$program
        for lib in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
            path=$(ldd "$binary" | awk -v lib="$lib" '$1 == lib {print $3}')
            # The library may be registered with dpkg under /usr or not (merged /usr).
            owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null ||
                    dpkg -S "${path#/usr}" 2>/dev/null)
            [ -n "$owner" ] || { fail "no Debian package holds $lib ($path)"; continue; }
            printf '%s\n' "${owner%%:*}" >> "$tmp/owners"
        done
    done
    sort -u "$tmp/owners" > "$tmp/linked"
    field Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | grep . | sort -u > "$tmp/depends"
    diff "$tmp/linked" "$tmp/depends" > "$tmp/depends.diff" ||
        fail "Depends (>) differs from the packages of the linked libraries (<): $(cat "$tmp/depends.diff")"
    grep -q '^libqt6widgets6$' "$tmp/depends" || fail "Depends lacks libqt6widgets6: $(field Depends)"

    # The licence in Debian's machine-readable form, and no complaint of lintian's.
    copyright=$prefix/share/doc/qorin/copyright
    head -n 1 "$copyright" 2>/dev/null | grep -q '^Format: .*copyright-format/1.0' ||
        fail "share/doc/qorin/copyright is not in the machine-readable format"
    grep -q '^License: Expat$' "$copyright" 2>/dev/null || fail "the copyright file names no MIT (Expat) licence"
    # lintian warns when it runs as root; that says nothing of the package.
    lintian --tag-display-limit 0 "$deb" > "$tmp/lintian.out" 2>&1
    grep -v 'running with root privileges' "$tmp/lintian.out" > "$tmp/lintian.tags"
    if grep -q '^[EW]:' "$tmp/lintian.tags"; then
        fail "lintian: $(cat "$tmp/lintian.tags")"
    fi
fi

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "installed and packaged: $(field Depends)"
