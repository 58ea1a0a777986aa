#!/usr/bin/env bash
# The program ends in the middle of a job however its session ends: its window destroyed from
# outside, SIGTERM (a logout), SIGHUP (the terminal gone). The job is cancelled as a close
# cancels it: no archive, no temporary file is left. Usage: end-of-session-test.sh ARCMAKER
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
arcmaker=$1
start_session

mkdir -p "$work/portable" "$work/home" "$work/big"
portable_copy "$arcmaker"
output="$work/portable/Temp"
# Random data keeps the library at work long enough to be interrupted.
head -c $((40 << 20)) /dev/urandom >"$work/big/random.bin"

# The job is writing its archive: a file without a name in Temp that arcmaker holds open (on a
# file system that makes no such files, one named .tmp).
job_running() {
  compgen -G "$output/*.tmp" >/dev/null && return 0
  local fd
  for fd in /proc/"$app"/fd/*; do
    case $(readlink "$fd") in "$output"/\#*" (deleted)") return 0 ;; esac
  done
  return 1
}

for ending in windowclose TERM HUP; do
  rm -rf "$output"
  (cd "$work/home" && HOME="$work/home" exec "$work/portable/arcmaker") >"$work/arcmaker.log" 2>&1 &
  app=$!
  pids+=("$app")
  window=$(find_window 60 --pid "$app" --name '^Form1$') || true
  [ -n "$window" ] || fail "no arcmaker window"
  activate "$window"
  click "$window" $(radio_item 1 1)  # ".7z", the slowest to write
  press_for_dialog "$window" "${button1[@]}" "フォルダ選択"
  dialog_answer "フォルダ選択" "$work/big"
  wait_until 60 job_running || fail "$ending: the job did not start"

  case $ending in
    windowclose) xdotool windowclose "$window" ;;
    *) kill -s "$ending" "$app" ;;
  esac
  wait_until 20 bash -c "! kill -0 $app 2>/dev/null" || fail "$ending: arcmaker still runs"
  status=0
  wait "$app" || status=$?
  [ "$status" = 0 ] || fail "$ending: arcmaker ended with $status: $(cat "$work/arcmaker.log")"
  [ -z "$(ls -A "$output" 2>/dev/null)" ] || fail "$ending: left behind: $(ls -A "$output" | tr '\n' ' ')"
  echo "$ending: ended, nothing left behind"
done
echo "end of session: passed"
