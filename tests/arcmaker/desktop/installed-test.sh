#!/usr/bin/env bash
# The programs as installed and started from the menu by an ordinary user: arcmaker cannot
# write its own folder, so its archives go to arcmaker/Temp in the user's documents folder;
# both windows carry their icons. Usage: installed-test.sh BUILD_DIR
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
build=$1
start_session

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install: $(cat "$work/install.log")"
home="$work/home"
mkdir -p "$home/.config"
printf 'XDG_DOCUMENTS_DIR="$HOME/Dokumente"\n' >"$home/.config/user-dirs.dirs"
echo "a report" >"$home/report.txt"
if [ "$(id -u)" = 0 ]; then
  user=nobody
  chown -R "$user" "$home"
  as_user=(runuser -u "$user" --)
else
  # Already an ordinary user, who owns the copy just installed: made read-only as a system
  # folder is.
  chmod -R a-w "$prefix"
  as_user=()
fi

# menu_command NAME: the Exec line of the program's menu entry.
menu_command() {
  sed -n 's/^Exec=//p' "$prefix/share/applications/$1.desktop"
}

# start_from_menu NAME: starts the program as the menu does, in the home folder; prints its pid.
start_from_menu() {
  (cd "$home" && exec "${as_user[@]}" env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" DISPLAY="$DISPLAY" \
    QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=generic ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
    $(menu_command "$1")) >"$work/$1.log" 2>&1 &
  echo $!
}

# has_icon WINDOW: the window offers the window list an icon of its own (set soon after the
# window appears, so waited for).
has_icon() {
  xprop -id "$1" _NET_WM_ICON | grep -q 'Icon ('
}

app=$(start_from_menu arcmaker)
pids+=("$app")
window=$(find_window 60 --name '^Form1$') || true
[ -n "$window" ] || fail "no arcmaker window: $(cat "$work/arcmaker.log")"
wait_until 30 has_icon "$window" || fail "the arcmaker window has no icon"
activate "$window"
press_for_dialog "$window" "${button2[@]}" Open
dialog_answer Open "$home/report.txt"
wait_archive "$home/Dokumente/arcmaker/Temp/report.txt.gz"
[ "$(stat -c %U "$home/Dokumente/arcmaker/Temp/report.txt.gz")" = "$(id -un "${user:-$(id -u)}")" ] ||
  fail "the archive does not belong to the user"
[ ! -e "$prefix/bin/Temp" ] || fail "the installed program wrote beside itself"
activate "$window"
xdotool key alt+F4
wait_until 30 bash -c "! kill -0 $app 2>/dev/null" || fail "arcmaker still runs after its window was closed"

app=$(start_from_menu blankform)
pids+=("$app")
window=$(find_window 60 --name '^Form1$') || true
[ -n "$window" ] || fail "no blankform window: $(cat "$work/blankform.log")"
wait_until 30 has_icon "$window" || fail "the blankform window has no icon"
activate "$window"
xdotool key alt+F4
wait_until 30 bash -c "! kill -0 $app 2>/dev/null" || fail "blankform still runs after its window was closed"
echo "installed programs: passed"
