#!/usr/bin/env bash
# Start-up to the first mapped and painted window, resident memory once idle, idle CPU and wake-ups with
# the clock running, of the player against a bare Qt window (and audacious with its window), and how soon
# after each whole second the clock label is redrawn, under a private X display.
#   bash bench/app/startup.sh [BUILD_DIR]     (default build/; builds the benchmark targets)
#   ORRELIN=PROGRAM measures that program in the player's place; ORRELIN_BEFORE=PROGRAM adds it as a
#   second player to the start-up and memory figures (another build, to compare in one run).
# Figures only; nothing here fails on a target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" -j2 --target orrelin bare_window startup_probe startup_steps change_probe >/dev/null
bash "$root/scripts/setup.sh" audacious >/dev/null
source "$root/scripts/e2e/player.sh"
source "$root/scripts/bench/threads.sh"
start_display
start_sound

player="${ORRELIN:-$build/app/orrelin}"
before="${ORRELIN_BEFORE:-}"
bare="$build/bench/app/bare_window"
probe="$build/bench/app/startup_probe"
steps="$build/bench/app/startup_steps"
changes="$build/bench/app/change_probe"
runs=15
# A point of the window's maroon face right of the About button, in screen coordinates.
at=(467 274 800000)

minimum() { sort -n | head -1; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Each run's figure to NAME.ms; the steps program's own lines ("step MS CPU_MS NAME") to steps.log.
startup_runs=(bare:"$bare" label:"$bare --label" player:"$player")
[[ -z "$before" ]] || startup_runs+=(before:"$before")
startup_runs+=(steps:"$steps")
echo "start-up to the first mapped and painted window, $runs warm runs each, alternating (median, minimum)"
for run in "${startup_runs[@]}"; do
  # shellcheck disable=SC2086 # a run is a program and its arguments
  "$probe" "${at[@]}" ${run#*:} >/dev/null 2>&1
  : >"$e2e_dir/${run%%:*}.ms"
done
: >"$e2e_dir/steps.log"
for i in $(seq "$runs"); do
  for run in "${startup_runs[@]}"; do
    # shellcheck disable=SC2086
    "$probe" "${at[@]}" ${run#*:} >>"$e2e_dir/${run%%:*}.ms" 2>>"$e2e_dir/steps.log"
  done
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
for figure in median minimum; do
  bare_ms="$("$figure" <"$e2e_dir/bare.ms")"
  printf '  %-8s bare Qt window %7.1f ms\n' "$figure" "$bare_ms"
  for run in label:"bare, one label" player:orrelin before:"orrelin before" steps:"its steps timed"; do
    [[ -s "$e2e_dir/${run%%:*}.ms" ]] || continue
    ms="$("$figure" <"$e2e_dir/${run%%:*}.ms")"
    printf '  %-8s %-14s %7.1f ms, ratio %s\n' "" "${run#*:}" "$ms" "$(ratio "$ms" "$bare_ms")"
  done
done
echo "  target: orrelin at most 1.15 times the bare window's median"

# Where the player's start-up goes: the median time each step ends at, from the probe's start, what
# the step took (between those medians) and its share of the median time to the painted window; the
# user-interface thread's CPU in the step says how much of it was work and how much waiting.
echo "the player's start-up step by step, over the $runs timed runs (median end, step, share, UI thread's CPU in it)"
awk -v seen="$(median <"$e2e_dir/steps.ms")" '
  $1 == "step" { name = $4; for (i = 5; i <= NF; i++) name = name " " $i
                 if (!(name in count)) order[++steps] = name
                 count[name]++; at[name, count[name]] = $2; cpu[name, count[name]] = $3 }
  function median_of(table, name,    n, i, j, v, t) {
    n = count[name]; for (i = 1; i <= n; i++) v[i] = table[name, i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }
  END { last = 0; last_cpu = 0
        for (s = 1; s <= steps; s++) {
          name = order[s]; end = median_of(at, name); used = median_of(cpu, name)
          if (end > seen) { printf "  %7.1f ms  after the window was seen: %s\n", end, name; continue }
          printf "  %7.1f ms  %6.1f ms  %3.0f %%  CPU %5.1f ms  %s\n", end, end - last, 100 * (end - last) / seen, used - last_cpu, name
          last = end; last_cpu = used }
        printf "  %7.1f ms  %6.1f ms  %3.0f %%  %14s  the screen shows it (the probe sees the pixel)\n", seen, seen - last, 100 * (seen - last) / seen, "" }
' "$e2e_dir/steps.log"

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
[[ -z "$before" ]] || idle "$e2e_dir/before" "$seconds" "$before"
idle "$e2e_dir/audacious" "$seconds" audacious
echo "idle, the window up (the player's clock running), over $seconds s: resident memory 3 s after start, CPU of all"
echo "threads, wake-ups a second of the user-interface thread and of all threads, the UI thread's CPU a wake-up and"
echo "that beyond the floor (the bare window's empty 1 s timer: what waking at all costs)"
floor="$(ui_cost "$e2e_dir/tick" "$(cat "$e2e_dir/tick.pid")")"
printf '  %-22s %8s %9s %8s %8s %10s %10s\n' "" "memory" "CPU" "UI" "all" "UI/wake" "beyond"
for run in bare:"bare Qt window" tick:"bare, 1 s timer" clock:"bare, clock label" player:orrelin before:"orrelin before" \
  audacious:"audacious, its window"; do
  file="$e2e_dir/${run%%:*}"
  [[ -s "$file.pid" ]] || continue
  cost="$(ui_cost "$file" "$(cat "$file.pid")")"
  printf '  %-22s %5.1f MB %7.3f %% %6.2f/s %6.2f/s %7s ms %7s ms\n' "${run#*:}" "$(cat "$file.rss")" "$(all_cpu "$file")" \
    "$(ui_wakeups "$file" "$(cat "$file.pid")")" "$(all_wakeups "$file")" "$cost" \
    "$(awk -v c="$cost" -v f="$floor" 'BEGIN { if (c == "n/a") print "n/a"; else printf "%.3f", c - f }')"
done
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }
for run in player:orrelin before:"orrelin before"; do
  file="$e2e_dir/${run%%:*}"
  [[ -s "$file.pid" ]] || continue
  echo "  ${run#*:} against the bare clock label: UI CPU a wake-up $(ratio_of "$(ui_cost "$file" "$(cat "$file.pid")")" \
    "$(ui_cost "$e2e_dir/clock" "$(cat "$e2e_dir/clock.pid")")") (target at most 0.6), idle CPU" \
    "$(ratio_of "$(all_cpu "$file")" "$(all_cpu "$e2e_dir/clock")") (target at most 0.5)"
done
echo "  orrelin's threads: $(per_thread "$e2e_dir/player")"
# Memory beside the bare window's (target at most 1.1 times), and beside the bare clock label's, the least
# window that draws text: what the fonts, the shaping and the glyphs cost is in that one too.
for run in player:orrelin before:"orrelin before"; do
  [[ -s "$e2e_dir/${run%%:*}.rss" ]] || continue
  rss="$(cat "$e2e_dir/${run%%:*}.rss")"
  printf '  memory of %s: %.1f MB, %s times the bare window'"'"'s, %s times the bare clock label'"'"'s\n' "${run#*:}" \
    "$rss" "$(ratio "$rss" "$(cat "$e2e_dir/bare.rss")")" "$(ratio "$rss" "$(cat "$e2e_dir/clock.rss")")"
done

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
