#!/usr/bin/env bash
# Start-up to the first mapped and painted window, resident memory once idle, idle CPU and wake-ups with
# the clock running, of the player against a bare Qt window (and audacious with its window), and how soon
# after each whole second the clock label is redrawn, under a private X display.
#   bash bench/app/startup.sh [BUILD_DIR]     (default build/; builds the benchmark targets)
#   ($ORRELIN: the player to measure, default the build's)
# Figures only; nothing here fails on a target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" -j2 --target orrelin bare_window startup_probe change_probe >/dev/null
bash "$root/scripts/setup.sh" audacious >/dev/null
source "$root/scripts/e2e/player.sh"
source "$root/scripts/bench/threads.sh"
start_display
start_sound

player="${ORRELIN:-$build/app/orrelin}"
bare="$build/bench/app/bare_window"
probe="$build/bench/app/startup_probe"
changes="$build/bench/app/change_probe"
runs=15
# A point of the window's maroon face right of the About button, in screen coordinates.
at=(467 274 800000)

minimum() { sort -n | head -1; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "start-up to the first mapped and painted window, $runs warm runs each, alternating (median, minimum)"
"$probe" "${at[@]}" "$bare" >/dev/null
"$probe" "${at[@]}" "$player" >/dev/null
: >"$e2e_dir/bare.ms"
: >"$e2e_dir/player.ms"
for i in $(seq "$runs"); do
  "$probe" "${at[@]}" "$bare" >>"$e2e_dir/bare.ms"
  "$probe" "${at[@]}" "$player" >>"$e2e_dir/player.ms"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
for figure in median minimum; do
  bare_ms="$("$figure" <"$e2e_dir/bare.ms")"
  player_ms="$("$figure" <"$e2e_dir/player.ms")"
  printf '  %-8s bare Qt window %7.1f ms, orrelin %7.1f ms, ratio %s (target at most 1.3)\n' \
    "$figure" "$bare_ms" "$player_ms" "$(ratio "$player_ms" "$bare_ms")"
done

# Starts a program, lets it settle, then writes its resident memory (MB) to FILE.rss and its threads'
# rates over SECONDS to FILE; the program's pid is in FILE.pid.
idle() { # file seconds program [args]
  local file="$1" seconds="$2"
  shift 2
  "$@" >/dev/null 2>&1 &
  local pid=$!
  e2e_pids+=("$pid")
  sleep 3
  echo "$pid" >"$file.pid"
  awk '/VmRSS/ { print $2 / 1024 }' "/proc/$pid/status" >"$file.rss"
  rates_of "$pid" "$seconds" >"$file"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

seconds=30
idle "$e2e_dir/bare" "$seconds" "$bare"
idle "$e2e_dir/tick" "$seconds" "$bare" --tick 1000
idle "$e2e_dir/clock" "$seconds" "$bare" --clock
idle "$e2e_dir/player" "$seconds" "$player"
idle "$e2e_dir/audacious" "$seconds" audacious
echo "idle, the window up (the player's clock running), over $seconds s: resident memory 3 s after start, CPU of all"
echo "threads, wake-ups a second of the user-interface thread and of all threads, the UI thread's CPU a wake-up and"
echo "that beyond the floor (the bare window's empty 1 s timer: what waking at all costs)"
floor="$(ui_cost "$e2e_dir/tick" "$(cat "$e2e_dir/tick.pid")")"
printf '  %-22s %8s %9s %8s %8s %10s %10s\n' "" "memory" "CPU" "UI" "all" "UI/wake" "beyond"
for run in bare:"bare Qt window" tick:"bare, 1 s timer" clock:"bare, clock label" player:orrelin audacious:"audacious, its window"; do
  file="$e2e_dir/${run%%:*}"
  cost="$(ui_cost "$file" "$(cat "$file.pid")")"
  printf '  %-22s %5.1f MB %7.3f %% %6.2f/s %6.2f/s %7s ms %7s ms\n' "${run#*:}" "$(cat "$file.rss")" "$(all_cpu "$file")" \
    "$(ui_wakeups "$file" "$(cat "$file.pid")")" "$(all_wakeups "$file")" "$cost" \
    "$(awk -v c="$cost" -v f="$floor" 'BEGIN { if (c == "n/a") print "n/a"; else printf "%.3f", c - f }')"
done
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }
echo "  orrelin against the bare clock label: UI CPU a wake-up $(ratio_of "$(ui_cost "$e2e_dir/player" "$(cat "$e2e_dir/player.pid")")" \
  "$(ui_cost "$e2e_dir/clock" "$(cat "$e2e_dir/clock.pid")")") (target at most 0.6), idle CPU" \
  "$(ratio_of "$(all_cpu "$e2e_dir/player")" "$(all_cpu "$e2e_dir/clock")") (target at most 0.5);" \
  "memory against the bare window $(ratio_of "$(cat "$e2e_dir/player.rss")" "$(cat "$e2e_dir/bare.rss")") (target at most 1.1)"
echo "  orrelin's threads: $(per_thread "$e2e_dir/player")"

# The clock label (inside the time panel at 8,112 of the window) watched for changes: each is placed
# between the last read that saw the old text and the first that saw the new, and taken at the middle.
ORRELIN="$player" start_player "$e2e_dir/clock.log"
sleep 2
"$changes" $((wx + 10)) $((wy + 114)) 69 21 20 >"$e2e_dir/clock.changes"
echo "clock label redrawn after each whole second, over 20 s (target: median within 2 ms, never later than 5 ms)"
awk '{ mid = ($1 + $2) / 2; ms = (mid - int(mid)) * 1000; if (ms > 500) ms -= 1000; print ms, ($2 - $1) * 1000 }' \
  "$e2e_dir/clock.changes" | sort -g | awk '{ v[NR] = $1; read += $2 }
  END { if (NR == 0) { print "  no change seen"; exit 1 }
        printf "  %d changes: median %.1f ms, min %.1f ms, max %.1f ms after the second; screen read every %.2f ms\n",
          NR, (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR], read / NR }'
awk 'NR == 1 { first = int($2) } { last = int($2) } END { printf "  seconds left out between the first change and the last: %d\n", last - first - (NR - 1) }' \
  "$e2e_dir/clock.changes"
