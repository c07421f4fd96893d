#!/usr/bin/env bash
# The instructions the user-interface thread runs for each second of an idle window, which is one
# clock tick (callgrind, counted over SECONDS once the window is up), under a private X display: the
# player idle, against a bare Qt window whose label shows the time by a 1 s timer, and one with an
# empty 1 s timer (the floor: what waking at all costs). Prints figures and ratios; fails only when a
# run could not be made. One row for each program given (to set a build beside another).
#   scripts/bench/ui_tick_cost.sh [SECONDS [PROGRAM...]]    (default 20, build/app/orrelin)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-20}"
shift || true
players=("$@")
((${#players[@]})) || players=("$root/build/app/orrelin")
bare="$root/build/bench/app/bare_window"
source "$root/scripts/e2e/player.sh"
start_display
start_sound

# Starts each program under callgrind with counting off; valgrind's start-up is slow, so counting
# begins well after the window is up, for the same span for all.
declare -A pids
names=()
run() { # name command...
  local name="$1"; shift
  valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes \
    --callgrind-out-file="$work/$name.%p" "$@" >"$work/$name.log" 2>&1 &
  pids[$name]=$!
  names+=("$name")
  e2e_pids+=("$!")
}
for i in "${!players[@]}"; do run "player$i" "${players[$i]}"; done
run clock "$bare" --clock
run timer "$bare" --tick 1000
sleep 15
for name in "${names[@]}"; do callgrind_control -i on "${pids[$name]}" >/dev/null 2>&1; done
sleep "$seconds"
for name in "${names[@]}"; do callgrind_control -d "${pids[$name]}" >/dev/null 2>&1; done
sleep 1

# The UI thread is the first; its dump is numbered 1.
per_second() { # name
  awk -v s="$seconds" '/^summary:/ { printf "%.0f\n", $2 / s }' "$work/$1.${pids[$1]}.1-01"
}
clock_ir="$(per_second clock)" timer_ir="$(per_second timer)"
printf '%-34s %12s %9s %9s %18s\n' "UI thread, instructions a second" "per tick" "x clock" "x timer" "beyond timer, x"
row() { # label instructions
  awk -v n="$1" -v i="$2" -v c="$clock_ir" -v t="$timer_ir" \
    'BEGIN { printf "%-34s %12d %9.2f %9.1f %18.2f\n", n, i, i / c, i / t, (i - t) / (c - t) }'
}
for i in "${!players[@]}"; do row "idle: ${players[$i]##*/}" "$(per_second "player$i")"; done
row "bare clock label" "$clock_ir"
row "bare empty 1 s timer" "$timer_ir"
