# Shared steps of the main window's end-to-end runs. Source it (it brings scripts/e2e/player.sh, with
# the session, window and report helpers).
#   start_main_window [ARG...]  writes the fixtures (work/tone.mp3, tagged), starts the program with the
#                       arguments, checks that its window maps with its size, place, caption and fixed
#                       size; sets app, wid, wx, wy
#   close_main_window   closes the window as a window manager would; the process must end with code 0
#   pixel FILE X Y, lime_right FILE X Y W H   window-relative pixels
#   dismiss_error_box   dismisses the error box; the program must go on

source "$root/scripts/e2e/player.sh"

# Asks a window to close (WM_DELETE_WINDOW), as a window manager would; there is none here.
build_close_window() {
  cc -o "$work/close_window" -x c - -lX11 <<'C'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv)
{
    Display* d = XOpenDisplay(NULL);
    if (!d || argc != 2) return 2;
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = strtoul(argv[1], NULL, 0);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XCloseDisplay(d);
    return 0;
}
C
}

write_fixtures() {
  sox -n -r 44100 -c 2 "$work/tone.wav" synth 2 sine 440
  lame --quiet --id3v1-only --tt "E2E Title" --ta "E2E Artist" --tl "E2E Album" --ty 2024 \
    --tc "E2E comment" --tg Rock "$work/tone.wav" "$work/tone.mp3"
}

start_main_window() {
  build_close_window
  write_fixtures
  start_player "$work/app.log" "$@" || fail "no window"
  local width height hints
  read -r _ _ width height <<<"$(window_place "$wid")"
  [[ "$width x $height" == "284 x 170" ]] || fail "size $width x $height"
  local left right top bottom
  read -r left right top bottom <<<"$(frame_extents "$wid")"
  [[ "$((wx - left)),$((wy - top))" == "192,114" ]] || fail "frame placed at $((wx - left)),$((wy - top))"
  [[ "$(title_of "$wid")" == "Orrelin" ]] || fail "caption '$(title_of "$wid")'"
  hints="$(xprop -id "$wid" WM_NORMAL_HINTS)"
  grep -q 'minimum size: 284 by 170' <<<"$hints" && grep -q 'maximum size: 284 by 170' <<<"$hints" \
    || fail "resizable: $hints"
}

close_main_window() {
  "$work/close_window" "$wid"
  local i rc
  for i in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "still running after close"
  set +e
  wait "$app"
  rc=$?
  set -e
  [[ $rc -eq 0 ]] || fail "exit code $rc"
}

pixel() {
  convert "$1" -crop "1x1+$((wx + $2))+$((wy + $3))" -depth 8 txt:- \
    | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | tail -1
}
# Right edge (window-relative, exclusive) of the lime text inside a region of the window; 0 when none.
lime_right() {
  local box
  box="$(convert "$1" -crop "$4x$5+$((wx + $2))+$((wy + $3))" +repage -fuzz 35% -fill black +opaque '#00ff00' \
    -format '%@' info:)"
  [[ "$box" =~ ^([0-9]+)x[0-9]+\+([0-9]+)\+ ]] || { echo 0; return; }
  echo $(($2 + BASH_REMATCH[2] + BASH_REMATCH[1]))
}
# Dismisses the error box (focus and Return) and checks that the program goes on.
dismiss_error_box() {
  local box
  box="$(wait_other)" || fail "no error box"
  [[ "$(title_of "$box")" == "orrelin" ]] || fail "error box caption '$(title_of "$box")'"
  timeout 5 xdotool windowfocus --sync "$box" key Return || fail "the error box takes no focus"
  wait_no_other || fail "the error box stays"
  kill -0 "$app" || fail "the program ended"
}
