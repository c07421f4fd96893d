#!/usr/bin/env bash
# The user-interface thread's wake-ups a second, its window in sight, under a private X display and
# PulseAudio null sink: idle with a song open, the second after Play, songs of 10 s, 20 s, 60 s and
# 3 minutes playing (10 s from a second into the play; 8 s of the 10 s song), the second after a click
# in the track bar's channel (a seek) and after Stop. One column for each program given (to set a
# build beside another), against a bare Qt window in the same run: with nothing to do, with an empty
# 125 ms timer (8 a second), and the second after a click on it (what a click costs any Qt window).
# After a click, two figures: the wake-ups from the click to 1.15 s after it, which hold the click's
# events and the wait for the command it ran, and those of the second from 0.15 s after it.
# Prints figures; fails only when a run could not be made.
#   scripts/bench/ui_wakeups.sh [PROGRAM...]    (default build/app/orrelin)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bare="${BARE_WINDOW:-$root/build/bench/app/bare_window}"
programs=("$@")
((${#programs[@]})) || programs=("$root/build/app/orrelin")
source "$root/scripts/e2e/player.sh"
source "$root/scripts/e2e/recording.sh"
source "$root/scripts/bench/threads.sh"

for length in 10 20 60 180; do
  sox -n -r 44100 -c 2 "$work/tone$length.wav" synth "$length" sine 440 vol 0.3
  lame --quiet -b 128 "$work/tone$length.wav" "$work/tone$length.mp3"
done

start_display
start_sound
rec="$work/sink.wav"
record_sink "$rec"

# The wake-ups a second of thread PID over SECONDS from now.
rate_of() { # pid seconds
  local before after
  before="$(mktemp)" after="$(mktemp)"
  thread_counters "$1" >"$before"
  sleep "$2"
  thread_counters "$1" >"$after"
  thread_rates "$before" "$after" "$2" | awk -v pid="$1" '$1 == pid { printf "%.2f\n", $4 }'
  rm -f "$before" "$after"
}
ui_rate() { rate_of "$app" "$1"; }
# A left click at the pointer (moved there beforehand) and the wake-ups of thread PID: "A B", A from
# the click to 1.15 s after it, the click's own events and the command it ran included, B over the
# second from 0.15 s after it, when those are done. The thread's count alone is read, so each span
# is its length to a millisecond or two.
woken() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status"; }
click_wakeups() { # pid
  local from settled to
  from="$(woken "$1")"
  xdotool click 1
  sleep 0.15
  settled="$(woken "$1")"
  sleep 1
  to="$(woken "$1")"
  echo "$((to - from)) $((to - settled))"
}
# The same after a click at X,Y of the main window.
click_second() { pointer_to $((wx + $1)) $((wy + $2)) && sleep 0.3 && click_wakeups "$app"; }
play_x=36 stop_x=96 buttons_y=20 channel_x=$((thumb_bar_x + 140)) channel_y=$((thumb_bar_y + 12))

declare -A figure
measure() { # column program
  local column="$1" length steady
  export ORRELIN="$2"
  for length in 10 20 60 180; do
    start_player "$work/app.log"
    open_song "$work/tone$length.mp3"
    wait_no_other
    sleep 2
    [[ "$length" == 20 ]] && figure[idle,$column]="$(ui_rate 10)"
    figure[play$length,$column]="$(click_second "$play_x" "$buttons_y")"
    steady=10
    ((length > 10)) || steady=8
    figure[song$length,$column]="$(ui_rate "$steady")"
    if [[ "$length" == 20 ]]; then
      figure[seek,$column]="$(click_second "$channel_x" "$channel_y")"
      figure[stop,$column]="$(click_second "$stop_x" "$buttons_y")"
    fi
    kill "$app"
    wait "$app" 2>/dev/null || true
  done
}

bare_rate() { # seconds|click [args]: a bare window's UI thread over SECONDS, or after a click on it
  local what="$1" pid
  shift
  "$bare" "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 2
  if [[ "$what" == click ]]; then
    pointer_to 300 200 # on the bare window
    sleep 0.3
    click_wakeups "$pid"
  else
    rate_of "$pid" "$what"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
bare_idle="$(bare_rate 10)"
bare_tick="$(bare_rate 10 --tick 125)"
bare_click="$(bare_rate click)"

for ((i = 0; i < ${#programs[@]}; i++)); do measure "$i" "${programs[$i]}"; done

echo "UI thread wake-ups a second, window in sight (bare Qt window: idle $bare_idle, 125 ms timer $bare_tick;" \
  "after a click: $bare_click)"
echo "after a click: wake-ups from the click to 1.15 s after it (its own events and command included), then over the second from 0.15 s after it"
printf '%-34s %-8s' state target
for ((i = 0; i < ${#programs[@]}; i++)); do printf ' %-12s' "program $((i + 1))"; done
echo
row() { # key label target
  printf '%-34s %-8s' "$2" "$3"
  for ((i = 0; i < ${#programs[@]}; i++)); do printf ' %-12s' "${figure[$1,$i]}"; done
  echo
}
row idle "idle, a song open (10 s)" "1"
row play20 "the second after Play (20 s song)" "8"
row song10 "10 s song playing (8 s)" "8"
row song20 "20 s song playing (10 s)" "8"
row song60 "60 s song playing (10 s)" "8"
row song180 "3-minute song playing (10 s)" "2"
row seek "the second after a seek (20 s)" "8"
row stop "the second after Stop (20 s)" "8"
for ((i = 0; i < ${#programs[@]}; i++)); do echo "program $((i + 1)): ${programs[$i]}"; done
