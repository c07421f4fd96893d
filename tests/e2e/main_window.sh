#!/usr/bin/env bash
# The built program under a private X display, driven like a person: the window maps with its size,
# caption and look; errors show in the error box and the program goes on; a file chosen through the
# dialog shows its tag; closing the window ends the process with exit code 0.
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/scripts/e2e/session.sh"
start_display
start_sound
work="$e2e_dir/work"
mkdir -p "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

# Asks a window to close as a window manager would (WM_DELETE_WINDOW); there is no manager here.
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

sox -n -r 44100 -c 2 "$work/tone.wav" synth 2 sine 440
lame --quiet --id3v1-only --tt "E2E Title" --ta "E2E Artist" --tl "E2E Album" --ty 2024 \
  --tc "E2E comment" --tg Rock "$work/tone.wav" "$work/tone.mp3"

"$ORRELIN" >"$work/app.log" 2>&1 &
app=$!
e2e_pids+=("$app")

# Visible windows of the program other than the main one: the dialog or an error box.
others() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$wid" || true; }
wait_other() {
  local i w
  for i in $(seq 100); do
    w="$(others | head -1)"
    [[ -n "$w" ]] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_no_other() {
  local i
  for i in $(seq 100); do [[ -z "$(others)" ]] && return 0; sleep 0.1; done
  return 1
}
title_of() { xprop -id "$1" _NET_WM_NAME | sed -n 's/.* = "\(.*\)"$/\1/p'; }
press() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1; }
shot() { import -window root "$1"; }
pixel() { convert "$1" -crop "1x1+$((wx + $2))+$((wy + $3))" -depth 8 txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | tail -1; }
# Right edge (exclusive, relative to the window) of the lime text inside a region of the window.
lime_right() {
  local box
  box="$(convert "$1" -crop "$4x$5+$((wx + $2))+$((wy + $3))" +repage -fuzz 35% -fill black +opaque '#00ff00' \
    -format '%@' info:)"
  [[ "$box" =~ ^([0-9]+)x[0-9]+\+([0-9]+)\+ ]] || { echo 0; return; }
  echo $(($2 + BASH_REMATCH[2] + BASH_REMATCH[1]))
}

step "the window maps with its size, place and caption"
wid="$(timeout 20 xdotool search --sync --onlyvisible --name '^Orrelin$' | head -1)"
[[ -n "$wid" ]] || fail "no window"
info="$(xwininfo -id "$wid")"
wx="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
wy="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
grep -q 'Width: 284$' <<<"$info" || fail "width: $info"
grep -q 'Height: 170$' <<<"$info" || fail "height: $info"
[[ "$wx,$wy" == "192,114" ]] || fail "placed at $wx,$wy"
[[ "$(title_of "$wid")" == "Orrelin" ]] || fail "caption '$(title_of "$wid")'"
hints="$(xprop -id "$wid" WM_NORMAL_HINTS)"
grep -q 'minimum size: 284 by 170' <<<"$hints" && grep -q 'maximum size: 284 by 170' <<<"$hints" \
  || fail "resizable: $hints"

step "the painted window: maroon, black panels, button gradients, the clock"
sleep 1.2
shot "$work/start.png"
check() { # name x y expected
  local got
  got="$(pixel "$work/start.png" "$2" "$3")"
  [[ "$got" == "$4" ]] || fail "$1 at $2,$3 is $got, not $4"
}
check "window" 275 160 128,0,0
check "display panel" 100 80 0,0,0
check "time panel" 70 130 0,0,0
check "Play, upper face" 10 9 245,235,235
check "Play, middle" 10 20 128,0,0
check "Open, lower face" 194 71 11,0,0
check "About, top bevel" 200 80 191,127,127
check "Stop, bottom bevel" 90 32 51,0,0
(( $(lime_right "$work/start.png" 12 116 66 20) > 50 )) || fail "the clock shows no time"
title_before="$(lime_right "$work/start.png" 12 44 80 13)"

step "Play before any Open: the error box, then the program goes on"
press 36 20
box="$(wait_other)" || fail "no error box"
[[ "$(title_of "$box")" == "orrelin" ]] || fail "error box caption '$(title_of "$box")'"
xdotool windowfocus --sync "$box" key Return
wait_no_other || fail "the error box stays"
kill -0 "$app" || fail "the program ended"

step "Open: a file chosen through the dialog shows its tag"
press 224 60
dialog="$(wait_other)" || fail "no dialog"
sleep 0.5
xdotool windowfocus --sync "$dialog"
xdotool type --delay 5 "$work/tone.mp3"
xdotool key Return
wait_no_other || fail "a window stays after the dialog: $(title_of "$(others | head -1)")"
sleep 0.5
shot "$work/opened.png"
title_after="$(lime_right "$work/opened.png" 12 44 80 13)"
genre_after="$(lime_right "$work/opened.png" 92 60 90 13)"
(( title_after > title_before + 15 )) || fail "title not shown: text ends at $title_after, was $title_before"
(( genre_after > 92 + 45 )) || fail "genre not shown: text ends at $genre_after"

step "Open of a typed name that does not exist: the media error box"
press 224 60
dialog="$(wait_other)" || fail "no dialog"
sleep 0.5
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 5 "$work/missing.mp3"
xdotool key Return
sleep 0.5
box="$(wait_other)" || fail "no error box"
[[ "$(title_of "$box")" == "orrelin" ]] || fail "error box caption '$(title_of "$box")'"
xdotool windowfocus --sync "$box" key Return
wait_no_other || fail "the error box stays"
kill -0 "$app" || fail "the program ended"

step "closing the window ends the program with exit code 0"
"$work/close_window" "$wid"
for i in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "still running after close"
set +e
wait "$app"
rc=$?
set -e
[[ $rc -eq 0 ]] || { cat "$work/app.log"; fail "exit code $rc"; }
echo "PASS"
