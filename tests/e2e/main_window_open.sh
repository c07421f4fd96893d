#!/usr/bin/env bash
# Open under a private X display: a tagged MP3 chosen through the dialog with the keyboard opens
# without an error and its tag shows in the display panel.
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/tests/e2e/main_window_steps.bash"
start_display
start_sound
start_main_window
sleep 1.2
shot "$work/start.png"

step "Open: the chosen file's tag shows"
open_song "$work/tone.mp3" || fail "the open dialog"
sleep 0.5
[[ -z "$(others)" ]] || fail "a window came up after the dialog: $(title_of "$(others | head -1)")"
shot "$work/opened.png"
# title at 12,44 and genre at 92,60 in the window: "E2E Title" and "Genre:Rock" are far wider
# than the designed "Title" and "Genre".
for label in "title 12 44 80 13 15" "genre 92 60 90 13 15"; do
  read -r name x y w h grow <<<"$label"
  before="$(lime_right "$work/start.png" "$x" "$y" "$w" "$h")"
  after="$(lime_right "$work/opened.png" "$x" "$y" "$w" "$h")"
  (( after > before + grow )) || fail "$name not shown: its text ends at $after, was $before"
done

step "closing the window ends the program with exit code 0"
close_main_window
echo PASS
