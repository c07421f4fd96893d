# Drives the running player like a person. Source it (it brings session.sh, window.sh and report.sh);
# call the functions once start_display has run.
#   start_player LOG [ARG...]  starts $ORRELIN with the arguments, its output to LOG; sets app (its pid),
#                       app_log (LOG, which fail shows) and the main window's wid, wx, wy
#   find_main_window    waits for the main window to map (under a window manager, to be framed); sets
#                       wid, wx, wy (the place of its client area)
#   pointer_to X Y      moves the pointer to X,Y of the screen; back once it is there (at once when it was)
#   press X Y           one left click at X,Y of the main window
#   others              the program's visible windows other than the main one (dialog, error box),
#                       popups left out
#   wait_other          waits for one of them and prints its id; wait_no_other waits until none is left
#   open_song FILE      Open, the name typed into the dialog's name box, Enter; back once the dialog is gone
#   shot FILE           a screenshot of the whole screen
#   thumb_centre FILE   the x of the track bar thumb's centre in a screenshot, from the bar's left edge
#   thumb_now           the same, on the screen now
#   drag_thumb X        drags the thumb from its centre to X of the bar, a few pixels a move, as a hand would

source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
source "$(dirname "${BASH_SOURCE[0]}")/report.sh"

start_player() {
  "$ORRELIN" "${@:2}" >"$1" 2>&1 &
  app=$!
  app_log="$1"
  e2e_pids+=("$app")
  find_main_window
}

find_main_window() {
  wid="$(timeout 20 xdotool search --sync --onlyvisible --name '^Orrelin$' | head -1)"
  [[ -n "$wid" ]] || { echo "the main window did not map" >&2; return 1; }
  wait_framed "$wid" || { echo "the window manager framed no main window" >&2; return 1; }
  read -r wx wy _ <<<"$(window_place "$wid")"
}

# (xdotool's own --sync waits without end for a move to where the pointer already is.)
pointer_to() {
  pointer_at() { [[ "$(xdotool getmouselocation --shell | head -2 | paste -sd' ')" == "X=$1 Y=$2" ]]; }
  xdotool mousemove "$1" "$2"
  wait_until 5 pointer_at "$1" "$2" || { echo "the pointer did not come to $1,$2" >&2; return 1; }
}
press() { pointer_to $((wx + $1)) $((wy + $2)) && xdotool click 1; }

# A popup (the name box's completer list, a tooltip) is no dialog: it is an override-redirect window,
# and may outlive its dialog by a moment.
others() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$wid"); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || echo "$w"
  done
}

wait_other() {
  local w=""
  first_other() { w="$(others | head -1)"; [[ -n "$w" ]]; }
  wait_until 10 first_other || return 1
  echo "$w"
}

no_other() { [[ -z "$(others)" ]]; }
wait_no_other() { wait_until 10 no_other; }

# The dialog starts with the last confirmed name, so its name box is cleared first. Returns once the
# dialog has gone; an error box may follow.
open_song() {
  local dialog
  press 224 60
  dialog="$(wait_other)" || { echo "no open dialog" >&2; return 1; }
  sleep 0.5 # the dialog takes its keyboard focus a moment after it maps
  timeout 5 xdotool windowfocus --sync "$dialog" || { echo "the dialog takes no focus" >&2; return 1; }
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key Return
  dialog_gone() { ! others | grep -qx "$dialog"; }
  wait_until 10 dialog_gone || { echo "the dialog stays" >&2; return 1; }
}

shot() { import -window root "$1"; }

# Track bar at 128,8 of the window, 145 wide. Row 3 crosses the thumb's body above the channel, and
# columns 2..142 keep clear of the focus frame; what isn't the maroon ground there is the thumb.
thumb_bar_x=128 thumb_bar_y=8
thumb_row() { echo "141x1+$((wx + thumb_bar_x + 2))+$((wy + thumb_bar_y + 3))"; }
thumb_in_row() {
  awk -F'[,: ]+' 'NR > 1 && $0 !~ /#800000/ { if (l == "") l = $1; r = $1 }
                  END { if (l == "") exit 1; print int((l + r) / 2) + 2 }'
}
thumb_centre() { convert "$1" -crop "$(thumb_row)" +repage -depth 8 txt:- | thumb_in_row; }
thumb_now() { import -window root -crop "$(thumb_row)" +repage -depth 8 txt:- | thumb_in_row; }
drag_thumb() {
  local from y x
  from="$(thumb_now)"
  y=$((wy + thumb_bar_y + 7))
  pointer_to $((wx + thumb_bar_x + from)) "$y" && xdotool mousedown 1
  for ((x = from + 3; x < $1; x += 3)); do pointer_to $((wx + thumb_bar_x + x)) "$y"; done
  pointer_to $((wx + thumb_bar_x + $1)) "$y" && xdotool mouseup 1
}
