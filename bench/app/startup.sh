#!/usr/bin/env bash
# Start-up to the first mapped and painted window, resident memory once idle, and idle CPU with the
# clock running, of the player against a bare Qt window, under a private X display.
#   bash bench/app/startup.sh [BUILD_DIR]     (default build/; builds the benchmark targets)
# Figures only; nothing here fails on a target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" -j2 --target orrelin bare_window startup_probe >/dev/null
source "$root/scripts/e2e/session.sh"
start_display
start_sound

player="$build/app/orrelin"
bare="$build/bench/app/bare_window"
probe="$build/bench/app/startup_probe"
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

# Starts a program, lets it settle, prints its resident memory (MB) and CPU share over a period.
idle() { # seconds program [args]
  local seconds="$1"
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$! t0 t1 rss
  e2e_pids+=("$pid")
  sleep 3
  rss="$(awk '/VmRSS/ {print $2 / 1024}' "/proc/$pid/status")"
  t0="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  sleep "$seconds"
  t1="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v r="$rss" -v d="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN {printf "%.1f %.3f\n", r, 100 * d / hz / s}'
}

seconds=30
read -r bare_rss bare_cpu <<<"$(idle "$seconds" "$bare")"
read -r _ tick_cpu <<<"$(idle "$seconds" "$bare" --tick)"
read -r player_rss player_cpu <<<"$(idle "$seconds" "$player")"
echo "resident memory once idle (3 s after start)"
printf '  bare Qt window  %6.1f MB\n  orrelin         %6.1f MB   (target at most 36 MB)\n' "$bare_rss" "$player_rss"
echo "CPU of the idle window over $seconds s (the player's clock running)"
printf '  bare Qt window  %6.3f %%\n  bare, 16 ms tick %5.3f %%\n  orrelin         %6.3f %%   (target under 0.3 %% of a core)\n' \
  "$bare_cpu" "$tick_cpu" "$player_cpu"
