#!/usr/bin/env bash
# Jobs as a user runs them on a desktop: a folder job and a file job back to back, twice, each
# path typed into the real dialog; a radio item clicked right after a dialog closes counts; a
# file named like a tar goes into its gzip as it is. Usage: jobs-test.sh ARCMAKER
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
arcmaker=$1
start_session

# A portable copy in a folder of its own, which it can write: archives go to Temp beside it.
mkdir -p "$work/portable" "$work/home" "$work/src/Photos/sub"
portable_copy "$arcmaker"
output="$work/portable/Temp"
echo alpha >"$work/src/Photos/a.txt"
echo beta >"$work/src/Photos/sub/b.txt"
echo "one small file" >"$work/src/small.txt"
tar -cf "$work/src/mydocs.tar" -C "$work/src" small.txt

(cd "$work/home" && HOME="$work/home" exec "$work/portable/arcmaker") >"$work/arcmaker.log" 2>&1 &
app=$!
pids+=("$app")
window=$(find_window 60 --pid "$app" --name '^Form1$') || true
[ -n "$window" ] || fail "no arcmaker window"
activate "$window"

# Button1 has the focus at start: the space bar asks for the folder.
xdotool key space
dialog_answer "フォルダ選択" "$work/src/Photos"
click "$window" $(radio_item 2 2)  # ".bz2", for the next file job
wait_archive "$output/Photos.zip"

press_for_dialog "$window" "${button2[@]}" Open
dialog_answer Open "$work/src/small.txt"
click "$window" $(radio_item 1 1)  # ".7z", for the next folder job
wait_archive "$output/small.txt.bz2"

press_for_dialog "$window" "${button1[@]}" "フォルダ選択"
dialog_answer "フォルダ選択" "$work/src/Photos"
click "$window" $(radio_item 2 0)  # ".gz"
wait_archive "$output/Photos.7z"

press_for_dialog "$window" "${button2[@]}" Open
dialog_answer Open "$work/src/mydocs.tar"
wait_archive "$output/mydocs.tar.gz"

[ "$(ls "$output" | sort | tr '\n' ' ')" = "Photos.7z Photos.zip mydocs.tar.gz small.txt.bz2 " ] ||
  fail "unexpected files in Temp: $(ls "$output" | tr '\n' ' ')"
for archive in Photos.zip Photos.7z; do
  [ "$(7z l -ba -slt "$output/$archive" | grep '^Path = ' | sort | tr '\n' ' ')" = "Path = a.txt Path = sub/b.txt " ] ||
    fail "$archive does not hold the folder's files: $(7z l -ba "$output/$archive")"
done
# The gzip holds the file itself, byte for byte.
mkdir "$work/out"
7z x -bso0 -bsp0 -o"$work/out" "$output/mydocs.tar.gz" || fail "7z x mydocs.tar.gz"
[ "$(ls "$work/out")" = mydocs.tar ] || fail "mydocs.tar.gz holds $(ls "$work/out")"
cmp "$work/out/mydocs.tar" "$work/src/mydocs.tar" || fail "mydocs.tar.gz does not hold the file as it was"
7z x -bso0 -bsp0 -o"$work/out2" "$output/small.txt.bz2" && cmp "$work/out2/small.txt" "$work/src/small.txt" ||
  fail "small.txt.bz2 does not hold the file"

# Closed through the window manager, the program ends.
activate "$window"
xdotool key alt+F4
wait_until 30 bash -c "! kill -0 $app 2>/dev/null" || fail "arcmaker still runs after its window was closed"
wait "$app" || fail "arcmaker ended with $?: $(cat "$work/arcmaker.log")"
echo "desktop jobs: passed"
