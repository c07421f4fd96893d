#!/usr/bin/env bash
# The built program under a private X display, driven like a person: the window maps with its size,
# caption and look; errors show in the error box and the program goes on (a FIFO chosen as a song
# among them, at once); closing the window ends
# the process with exit code 0.
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/tests/e2e/main_window_steps.bash"
start_display
start_sound

step "the window maps with its size, place and caption"
start_main_window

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
check "display panel, lowered bevel" 100 40 128,128,128
check "time panel" 70 130 0,0,0
check "Play, upper face" 10 9 245,235,235
check "Play, middle" 10 20 128,0,0
check "Open, lower face" 194 71 11,0,0
check "About, top bevel" 200 80 191,127,127
check "Stop, bottom bevel" 90 32 51,0,0
(( $(lime_right "$work/start.png" 12 116 66 20) > 50 )) || fail "the clock shows no time"

step "Play before any Open: the error box, then the program goes on"
press 36 20
dismiss_error_box

step "Open of a typed name that does not exist: the media error box"
open_song "$work/missing.mp3" || fail "the open dialog"
dismiss_error_box

step "Open of a FIFO named like a song: the media error box at once, not a frozen window"
mkfifo "$work/pipe.mp3"
open_song "$work/pipe.mp3" || fail "the open dialog"
started=$SECONDS
dismiss_error_box
((SECONDS - started <= 3)) || fail "the error box took $((SECONDS - started)) s"

step "closing the window ends the program with exit code 0"
close_main_window
echo PASS
