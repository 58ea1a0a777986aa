# Sourced by the desktop tests: a private X server (Xvfb on a free display) with a window
# manager (openbox), and the steps a user takes with mouse and keyboard (xdotool). Qt's own
# dialogs are used (the generic theme: no desktop portal, no platform dialogs). Every wait is
# bounded; nothing assumes the machine is fast.
set -euo pipefail

work=$(mktemp -d)
chmod 755 "$work"  # the ordinary user of a test must reach what is below
pids=()

stop_session() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null || true  # a copy installed read-only
  rm -rf "$work"
}
trap stop_session EXIT

# A portable copy of PROGRAM in $work/portable, with the engine library where its run path
# looks for it (the build tree's layout: the library folder beside the program's folder).
portable_copy() {
  local program=$1 library
  library=$(ldd "$program" | awk '/libvazarchive/ {print $3}')
  [ -n "$library" ] || fail "$program: no engine library found"
  local libdir=${library%/*}
  local relative=${libdir#"$(cd "$(dirname "$program")/.." && pwd)/"}
  mkdir -p "$work/portable" "$work/$relative"
  cp "$program" "$work/portable/"
  cp -P "$libdir"/libvazarchive.so* "$work/$relative/"
}

fail() {
  echo "FAIL: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null &&
    cp "$work/failure.png" "${VAZ_FAILURE_PICTURE:-/tmp/arcmaker-desktop-failure.png}" &&
    echo "the screen at the failure: ${VAZ_FAILURE_PICTURE:-/tmp/arcmaker-desktop-failure.png}" >&2
  exit 1
}

# wait_until SECONDS COMMAND...: true once the command succeeds, polling.
wait_until() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

window_manager_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

start_session() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  wait_until 30 grep -q . "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_until 30 window_manager_running || fail "openbox did not start: $(cat "$work/openbox.log")"
  # As a plain X session: the toolkit's own dialogs and looks, nothing from a desktop.
  unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=generic
}

# find_window SECONDS ARGS...: the id of the first window xdotool search ARGS finds.
find_window() {
  local seconds=$1
  shift
  timeout "$seconds" xdotool search --sync "$@" 2>/dev/null | head -n 1
}

# activate WINDOW: the window has the keyboard.
activate() {
  xdotool windowactivate "$1" 2>/dev/null || true
  wait_until 20 bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $1 ]" || fail "window $1 never got the focus"
}

# click WINDOW X Y: a left click at a point of the window's inside.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# dialog_answer TITLE PATH: waits for the dialog, types the path into its name box, presses Return.
dialog_answer() {
  local dialog
  dialog=$(find_window 30 --name "^$1\$") || true
  [ -n "$dialog" ] || fail "no dialog \"$1\""
  activate "$dialog"
  xdotool type --delay 15 "$2"
  xdotool key Return
  wait_until 30 bash -c "! xdotool search --onlyvisible --name '^$1\$' >/dev/null 2>&1" || fail "dialog \"$1\" stayed open after $2"
}

# press_for_dialog WINDOW X Y TITLE: clicks a button until the dialog it opens appears (a
# button is disabled until the window has taken in the end of the last job).
press_for_dialog() {
  local try
  for try in 1 2 3 4 5 6; do
    click "$1" "$2" "$3"
    find_window 10 --onlyvisible --name "^$4\$" >/dev/null && return 0
  done
  fail "the button at $2,$3 did not open \"$4\""
}

# archive_done FILE: the archive is in place and nothing is still being written beside it.
archive_done() {
  [ -f "$1" ] && ! compgen -G "$(dirname "$1")/*.tmp" >/dev/null
}

# wait_archive FILE: waits for the archive and has the outside archiver test it.
wait_archive() {
  wait_until 120 archive_done "$1" || fail "no archive $1 (found: $(ls "$(dirname "$1")" 2>&1 | tr '\n' ' '))"
  7z t -bso0 -bsp0 "$1" || fail "7z t $1"
}

# The window's controls, in its own pixels.
button1=(45 17)
button2=(123 17)
# radio_item GROUP INDEX: the middle of an item of RadioGroup1 (16 px apart) or RadioGroup2 (18).
radio_item() {
  if [ "$1" = 1 ]; then echo "40 $((39 + 18 + 16 * $2 + 8))"; else echo "142 $((39 + 17 + 18 * $2 + 9))"; fi
}
