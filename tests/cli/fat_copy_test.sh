#!/bin/sh
# A tree on ext4 copied to FAT, both on loop images: FAT keeps no owners and no permissions,
# and times to 2 seconds. With --metadata and --mtime-tolerance 2 the copy is identical with
# one note saying what FAT lacks; without the tolerance the odd seconds are told.
# Skips (77) where loop devices cannot be set up or mounted, or mkfs.vfat is missing.
# Usage: fat_copy_test.sh QORIN_VERIFY
set -u
tool=$(realpath "$1") || exit 2
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "loop devices need root"
command -v mkfs.vfat > /dev/null || skip "mkfs.vfat not found (dosfstools)"
command -v mkfs.ext4 > /dev/null || skip "mkfs.ext4 not found"
tmp=$(mktemp -d) || exit 2
cleanup() {
    for m in "$tmp/ext4" "$tmp/fat"; do mountpoint -q "$m" && umount "$m"; done
    rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/ext4" "$tmp/fat"
truncate -s 16M "$tmp/ext4.img" "$tmp/fat.img" || exit 2
mkfs.ext4 -q -F "$tmp/ext4.img" > /dev/null 2>&1 || skip "mkfs.ext4 failed"
mkfs.vfat "$tmp/fat.img" > /dev/null 2>&1 || skip "mkfs.vfat failed"
mount -o loop "$tmp/ext4.img" "$tmp/ext4" 2> /dev/null || skip "cannot mount a loop image"
mount -o loop,tz=UTC "$tmp/fat.img" "$tmp/fat" 2> /dev/null || skip "cannot mount a FAT image"

base=$tmp/ext4/tree
mkdir -p "$base/docs/old"
printf 'one\n' > "$base/a.txt"
printf 'two\n' > "$base/docs/b.txt"
printf 'three\n' > "$base/docs/old/c.txt"
chmod 600 "$base/a.txt"
# Odd seconds and nanoseconds, which FAT rounds to its 2 seconds.
touch -d '2026-12-01 10:00:01.123456789' "$base/a.txt" "$base/docs/b.txt" "$base/docs/old/c.txt"
touch -d '2026-12-01 10:00:03.5' "$base/docs/old" "$base/docs"
cp -r --preserve=timestamps "$base" "$tmp/fat/tree" || fail "cannot copy to FAT"

"$tool" --metadata --mtime-tolerance 2 --strict-metadata "$base" "$tmp/fat/tree" > out 2> err
status=$?
[ $status -eq 0 ] || fail "exit $status with the tolerance: $(cat out err)"
sed '1d;$d' out > lines
[ "$(cat lines)" = "NOTE: Verify Path KEEPS NO OWNERS OR PERMISSIONS ....." ] ||
    fail "one note and nothing else: $(cat lines)"
grep -q '; metadata differences 0$' err || fail "the summary: $(cat err)"
echo "ok: a FAT copy with --mtime-tolerance 2"

"$tool" --metadata "$base" "$tmp/fat/tree" > out 2> err
status=$?
[ $status -eq 0 ] || fail "exit $status without the tolerance: $(cat out err)"
grep -q "^METADATA DIFFERS: $tmp/fat/tree/a.txt (mtime 2026-12-01 10:00:01.123456789 " out ||
    fail "the odd second is told without the tolerance: $(cat out)"
[ "$(grep -c 'KEEPS NO' out)" -eq 1 ] || fail "the note is said once: $(cat out)"
grep -q 'mode\|owner' out && fail "what FAT lacks is not compared: $(cat out)"
echo "ok: a FAT copy without the tolerance"
exit 0
