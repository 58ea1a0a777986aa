#!/usr/bin/env bash
# vazarc.exe under wine against the Linux 7z command, both ways: what vazarc.exe writes must pass
# `7z t` and extract to the same files, and what `7z a` writes must come out of vazarc.exe the
# same. Names in Japanese and with an emoji (outside the Basic Multilingual Plane) go both ways.
# Then the names Windows reads as another place: an extraction writes nothing outside its
# destination. Run by scripts/test-windows.sh with WINE (the wine64 loader), VAZARC (the
# cross-built vazarc.exe) and a fresh WINEPREFIX in the environment.
set -uo pipefail
: "${WINE:?}" "${VAZARC:?}"
work=$(mktemp -d /tmp/vaz-roundtrip.XXXXXX)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=$((failed + 1))
}
pass() { passed=$((passed + 1)); }
vazarc() { "$WINE" "$VAZARC" "$@"; }
# A Linux path as the program under wine names it (wine's drive Z: is the Linux root).
win() { echo "Z:$1"; }

src=$work/src
mkdir -p "$src/日本語のフォルダ" "$src/docs/empty"
printf 'hello\n' >"$src/日本語のフォルダ/ファイル.txt"
printf 'smile\n' >"$src/😀 emoji 🎌.txt"
head -c 300000 /dev/urandom >"$src/docs/random.bin"
seq 1 20000 >"$src/docs/numbers.txt"
printf 'pässwörd-日本\n' >"$work/password"
one=$src/docs/numbers.txt

same_tree() {  # expected actual
  diff -r "$1" "$2" >/dev/null 2>&1
}

# --- written by vazarc.exe, read by 7z ---
while IFS='|' read -r name archive switches reader_switches; do
  [ -z "$name" ] && continue
  out=$work/w-$name
  mkdir -p "$out"
  # shellcheck disable=SC2086
  if ! (cd "$work" && vazarc a $switches "$(win "$out/$archive")" "$(win "$src")" >"$out/log" 2>&1); then
    fail "vazarc a ($name): $(tail -3 "$out/log")"
    continue
  fi
  first=$out/$archive
  [ -f "$first" ] || first=$out/$archive.001
  # shellcheck disable=SC2086
  if ! 7z t $reader_switches "$first" >"$out/test" 2>&1; then
    fail "7z t of vazarc's $name: $(tail -3 "$out/test")"
    continue
  fi
  # shellcheck disable=SC2086
  7z x -y $reader_switches -o"$out/x" "$first" >/dev/null 2>&1
  same_tree "$src" "$out/x/src" && pass || fail "7z x of vazarc's $name differs from the source"
done <<LIST
zip|a.zip|-tzip|
7z-aes-names|a.7z|-t7z -mhe=on --password-file $(win "$work/password")|-ppässwörd-日本
tar|a.tar|-ttar|
volumes|v.7z|-t7z -v64k|
LIST
if [ "$(7z l -p- "$work/w-7z-aes-names/a.7z" 2>&1 | grep -c 'ファイル')" != 0 ]; then
  fail "the encrypted names of vazarc's 7z can be listed without the password"
else
  pass
fi
for stream in gzip:gz bzip2:bz2; do
  type=${stream%%:*} ext=${stream##*:}
  out=$work/w-$type
  mkdir -p "$out"
  if vazarc a -t"$type" "$(win "$out/n.$ext")" "$(win "$one")" >"$out/log" 2>&1 &&
    7z t "$out/n.$ext" >/dev/null 2>&1 && 7z x -so "$out/n.$ext" 2>/dev/null | cmp -s - "$one"; then
    pass
  else
    fail "$type written by vazarc: $(tail -3 "$out/log")"
  fi
done

# --- written by 7z, read by vazarc.exe ---
while IFS='|' read -r name archive switches reader_switches; do
  [ -z "$name" ] && continue
  out=$work/r-$name
  mkdir -p "$out"
  # shellcheck disable=SC2086
  (cd "$work" && 7z a $switches "$out/$archive" src >/dev/null 2>&1) || {
    fail "7z a ($name)"
    continue
  }
  first=$out/$archive
  [ -f "$first" ] || first=$out/$archive.001
  # shellcheck disable=SC2086
  if vazarc x -y $reader_switches -o"$(win "$out/x")" "$(win "$first")" >"$out/log" 2>&1 &&
    same_tree "$src" "$out/x/src"; then
    pass
  else
    fail "vazarc x of 7z's $name: $(tail -3 "$out/log")"
  fi
done <<LIST
zip|a.zip|-tzip|
7z-aes-names|a.7z|-t7z -mhe=on -ppässwörd-日本|--password-file $(win "$work/password")
tar|a.tar|-ttar|
volumes|v.7z|-t7z -v64k|
LIST
for stream in gzip:gz bzip2:bz2; do
  type=${stream%%:*} ext=${stream##*:}
  out=$work/r-$type
  mkdir -p "$out"
  7z a -t"$type" "$out/numbers.txt.$ext" "$one" >/dev/null 2>&1
  if vazarc x -y -o"$(win "$out/x")" "$(win "$out/numbers.txt.$ext")" >"$out/log" 2>&1 &&
    cmp -s "$out/x/numbers.txt" "$one"; then
    pass
  else
    fail "vazarc x of 7z's $type: $(tail -3 "$out/log")"
  fi
done

# --- names Windows reads as another place ---
# Each name in a zip from a Unix host (where the library keeps '\\' as a character of the name,
# in its private-use stand-in) and from a FAT host (where '\\' separates folders). Nothing may
# land outside the destination, the names Windows would alias are refused, and the
# one plain name comes out (refused names are warnings: exit code 1).
for host in 3 0; do
  bad=$work/bad-$host
  mkdir -p "$bad/dest/out"
  python3 - "$bad/bad.zip" "$host" <<'PY'
import sys, zipfile
names = [
    "..\\..\\evil-dotdot.txt", "sub\\..\\..\\..\\evil-mixed.txt", "C:\\evil-drive.txt", "C:evil-drive-relative.txt",
    "\\\\host\\share\\evil-unc.txt", "\\\\?\\C:\\evil-long.txt", "\\\\.\\evil-device.txt", "\\evil-rooted.txt",
    ".. \\.. \\evil-trailing-space.txt", "../../evil-slash.txt", "file.txt:evil-stream", "CON", "nul.txt", "COM1.log",
    "a.", "dir /x.txt", "ok/kept.txt",
]
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for n in names:
        info = zipfile.ZipInfo(n)
        info.create_system = int(sys.argv[2])
        z.writestr(info, b"evil\n")
PY
  vazarc x -y -o"$(win "$bad/dest/out")" "$(win "$bad/bad.zip")" >"$bad/log" 2>&1
  code=$?
  outside=$(cd "$bad" && find . -path ./dest/out -prune -o -type f -print | grep -v -e '^./bad.zip$' -e '^./log$')
  drive_c=$(find "$WINEPREFIX/drive_c" -name '*evil*' 2>/dev/null)
  aliased=$(cd "$bad/dest/out" && find . \( -iname con -o -iname nul.txt -o -iname com1.log -o -name a -o -name file.txt \
    -o -name 'dir' -o -name 'evil-drive*' -o -name 'evil-long.txt' -o -name 'evil-slash.txt' \) -print)
  if [ -n "$outside$drive_c" ]; then
    fail "bad names (host $host) wrote outside the destination: $outside $drive_c"
  elif [ -n "$aliased" ]; then
    fail "bad names (host $host): Windows aliases made: $aliased"
  elif ! cmp -s "$bad/dest/out/ok/kept.txt" <(printf 'evil\n'); then
    fail "bad names (host $host): the plain name did not come out"
  elif [ "$code" != 1 ] || ! grep -q refused "$bad/log"; then
    fail "bad names (host $host): exit code $code, not 1: $(tail -3 "$bad/log")"
  else
    pass
  fi
done

# A link already in the destination that leads out of it (under wine a Linux symbolic link,
# which the system shows as the folder it leads to): nothing is written through it.
links=$work/links
mkdir -p "$links/dest/out" "$links/outside"
ln -s ../../outside "$links/dest/out/link"
python3 - "$links/l.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("link/evil.txt", b"evil\n")
    z.writestr("link/sub/evil.txt", b"evil\n")
PY
vazarc x -y -o"$(win "$links/dest/out")" "$(win "$links/l.zip")" >"$links/log" 2>&1
if [ -n "$(ls -A "$links/outside")" ]; then
  fail "an extraction wrote through a link out of the destination: $(ls -A "$links/outside")"
elif ! grep -q 'link leads outside' "$links/log"; then
  fail "a link out of the destination: $(tail -3 "$links/log")"
else
  pass
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
