#!/usr/bin/env bash
# The About window under a private X display: the About button shows it with its outer frame centred
# on the screen from its first showing; its mail link runs the desktop's opener (a stand-in first on
# PATH) with the mail target; OK and the close request hide it, and it comes back where it was; the main
# window keeps working beside it, and closing the main window while it shows ends the program.
#   about.sh [openbox]   with the argument, all of it under a reparenting window manager
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/tests/e2e/main_window_steps.bash"
start_display
[[ "${1:-}" != openbox ]] || start_window_manager
start_sound

# Stand-in openers: each records its name and arguments, one a line.
opener_bin="$e2e_dir/bin"
mkdir -p "$opener_bin"
for opener in xdg-open xdg-email; do
  cat >"$opener_bin/$opener" <<SH
#!/bin/sh
printf '%s\n' "\${0##*/}" "\$@" >"$e2e_dir/opened.part" && mv "$e2e_dir/opened.part" "$e2e_dir/opened"
SH
  chmod +x "$opener_bin/$opener"
done
export PATH="$opener_bin:$PATH"

start_main_window
sleep 1

about_press() { pointer_to $((ax + $1)) $((ay + $2)) && xdotool click 1; }
# Exactly one window besides the main one, and it is the About window: no second one was made.
one_about() {
  [[ "$(others | wc -l)" -eq 1 && "$(title_of "$(others)")" == "About" ]] || fail "windows besides the main one: $(others)"
}
show_about() {
  xdotool mousemove 0 0 # a synced move to where the pointer already is would wait for nothing
  sleep 0.5 # a press soon after the last one there is a double click's second press, which clicks nothing
  press 224 92
  about="$(wait_other)" || fail "no About window"
  wait_framed "$about" || fail "the window manager framed no About window"
  read -r ax ay aw ah <<<"$(window_place "$about")"
}
# Where the client area stands when the outer frame is centred on the screen; without a window
# manager the frame is the client area.
centred_client() {
  local left right top bottom
  read -r left right top bottom <<<"$(frame_extents "$about")"
  echo "$(((1024 - (aw + left + right)) / 2 + left)),$(((768 - (ah + top + bottom)) / 2 + top))"
}

step "About shows the About window, its outer frame centred on the 1024 x 768 screen at once"
show_about
[[ "$(title_of "$about")" == "About" ]] || fail "caption '$(title_of "$about")'"
[[ "$aw x $ah" == "298 x 213" ]] || fail "size $aw x $ah"
centre="$(centred_client)"
[[ "$ax,$ay" == "$centre" ]] || fail "placed at $ax,$ay, centred is $centre (frame $(frame_extents "$about"))"
# No jump: it stays where it first showed.
for i in $(seq 10); do
  sleep 0.1
  [[ "$(window_place "$about")" == "$ax $ay $aw $ah" ]] || fail "moved after showing: $(window_place "$about")"
done
sleep 0.5
shot "$work/about.png"
about_pixel() { convert "$work/about.png" -crop "1x1+$((ax + $1))+$((ay + $2))" -depth 8 txt:- \
  | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | tail -1; }
[[ "$(about_pixel 200 205)" == "128,0,0" ]] || fail "window not maroon: $(about_pixel 200 205)"
[[ "$(about_pixel 150 176)" == "191,127,127" ]] || fail "OK button's top bevel: $(about_pixel 150 176)"

step "the mail link runs the mail opener with mailto: and the address"
about_press 30 118
wait_until 5 test -f "$e2e_dir/opened" || fail "no opener ran"
[[ "$(cat "$e2e_dir/opened")" == $'xdg-email\nmailto:orrelin@example.org' ]] \
  || fail "the opener got: $(cat "$e2e_dir/opened")"
rm "$e2e_dir/opened"

step "the web link runs xdg-open with the address unchanged"
about_press 30 142
wait_until 5 test -f "$e2e_dir/opened" || fail "no opener ran"
[[ "$(cat "$e2e_dir/opened")" == $'xdg-open\nhttps://example.org/orrelin/' ]] \
  || fail "the opener got: $(cat "$e2e_dir/opened")"
kill -0 "$app" || fail "the program ended"

step "OK hides it; About shows the window again, in the same place"
about_press 152 188
wait_no_other || fail "OK left the window shown"
show_about
one_about
[[ "$ax,$ay" == "$centre" ]] || fail "shown again at $ax,$ay"

step "moved, closed by the close request, shown again where it was moved to"
xdotool windowmove "$about" 600 420
# A window manager may put its frame or the client area there; either way it left the centre.
moved() { read -r ax ay aw ah <<<"$(window_place "$about")"; [[ "$ax,$ay" != "$centre" ]]; }
wait_until 5 moved || fail "the window did not move"
sleep 0.3
read -r ax ay aw ah <<<"$(window_place "$about")"
moved_to="$ax,$ay"
managed || [[ "$moved_to" == "600,420" ]] || fail "moved to $moved_to"
"$work/close_window" "$about"
wait_no_other || fail "the close request left the window shown"
show_about
one_about
[[ "$ax,$ay" == "$moved_to" ]] || fail "shown again at $ax,$ay, not where it was moved to ($moved_to)"

step "Enter and Escape do nothing"
timeout 5 xdotool windowfocus --sync "$about" key Return key KP_Enter key Escape
sleep 0.5
[[ -n "$(others)" ]] || fail "a key closed the About window"

step "the main window's commands keep working while the About window shows"
error_box() { local w; for w in $(others); do [[ "$(title_of "$w")" == "orrelin" ]] && { echo "$w"; return 0; }; done; return 1; }
press 36 20 # Play with no file open: the error box
wait_until 10 error_box >/dev/null || fail "Play gave no error box"
timeout 5 xdotool windowfocus --sync "$(error_box)" key Return
wait_until 10 one_about || fail "the error box stays"

step "closing the main window while the About window shows ends the program with exit code 0"
close_main_window
echo PASS
