#!/usr/bin/env bash
# CPU time and wake-ups of the whole player, its window up, playing a 60 s song to a private PulseAudio
# null sink, against `audacious -H -q` on the same file and sink in the same run, with the X server's CPU
# over each, and the floor that the timers' tick sets on this machine: a bare Qt window doing nothing but
# waking at the pace of a song playing in sight, for as long, and what a wake-up of a bare Qt clock label
# costs. Then the steady CPU of both players on a 3-minute 128 kbps sine, the player's wake-ups while it
# plays with its window unmapped, and in sight again, and while a 3-minute song plays in sight. Prints
# figures; fails only when a run could not be made.
#   scripts/bench/playback_cpu.sh [ROUNDS, 3]    ($ORRELIN: the program, default build/app/orrelin)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export ORRELIN="${ORRELIN:-$root/build/app/orrelin}"
bare="${BARE_WINDOW:-$root/build/bench/app/bare_window}"
rounds="${1:-3}"
bash "$root/scripts/setup.sh" audacious >/dev/null
source "$root/scripts/e2e/player.sh"
source "$root/scripts/e2e/recording.sh"
source "$root/scripts/bench/threads.sh"

# User + system seconds of a live process so far, all its threads.
cpu_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.3f\n", ($12 + $13) / tick }' "/proc/$1/stat"
}
# Nanoseconds of CPU of a live process's threads so far (schedstat): fine enough for the X server's share.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'; }
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }'; }
least() { tr ' ' '\n' | sort -g | head -1; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx\n", a / b; else print "n/a" }'; }
# CPU seconds of all threads in a rates file over SECONDS.
span_cpu() { awk -v s="$2" '{ c += $3 } END { printf "%.3f\n", c * s / 100 }' "$1"; }
# Steady play: from a second after the first sound, for 50 s (the song is 60 s), both players alike.
steady=50
# Also sets steady_x: the X server's CPU over the span, in ms.
steady_span() { # pid rates-file
  sleep 1
  local x_before
  x_before="$(cpu_ns "$xvfb_pid")"
  rates_of "$1" "$steady" >"$2"
  steady_x="$(ms_between "$x_before" "$(cpu_ns "$xvfb_pid")")"
}

# A 60 s song with some movement in it, so the decoder works as on music: a chord that slides.
sox -n -r 44100 -c 2 "$work/song.wav" synth 60 sine 220-440 sine 330-660 sine 550-275 vol 0.3 remix 1,2,3 1,2,3
lame --quiet -b 192 "$work/song.wav" "$work/song.mp3"

start_display
xvfb_pid="${e2e_pids[-1]}"
start_sound
rec="$work/sink.wav"
record_sink "$rec"

# Orrelin: the whole process from its start to the end of the song, the play (Play pressed to the end
# heard on the sink), and its threads' rates over the steady span.
orrelin_round() {
  local x_start x_play x_end play_cpu end_cpu
  x_start="$(cpu_seconds "$xvfb_pid")"
  start_player "$work/app.log"
  open_song "$work/song.mp3"
  wait_no_other
  play_cpu="$(cpu_seconds "$app")"
  x_play="$(cpu_seconds "$xvfb_pid")"
  press 36 20
  wait_until 20 hears_sound "$rec" || fail "orrelin: nothing heard"
  steady_span "$app" "$work/orrelin.rates"
  orrelin_steady_x="$steady_x"
  wait_until 120 hears_silence "$rec" || fail "orrelin: the song did not end"
  end_cpu="$(cpu_seconds "$app")"
  x_end="$(cpu_seconds "$xvfb_pid")"
  kill "$app"
  wait "$app" 2>/dev/null || true
  orrelin_total="$end_cpu" orrelin_play="$(minus "$end_cpu" "$play_cpu")"
  orrelin_steady="$(span_cpu "$work/orrelin.rates" "$steady")"
  orrelin_x_total="$(minus "$x_end" "$x_start")" orrelin_x_play="$(minus "$x_end" "$x_play")"
}

# audacious, headless, quits once the song has played: the whole process by /usr/bin/time, and its
# threads' rates over the same steady span.
audacious_round() {
  local x_start x_end heard_from timer pid
  heard_from="$(recorded_seconds "$rec")"
  x_start="$(cpu_seconds "$xvfb_pid")"
  /usr/bin/time -f "%U %S" -o "$work/audacious.time" audacious -H -q "$work/song.mp3" >"$work/audacious.log" 2>&1 &
  timer=$!
  started() { pid="$(pgrep -P "$timer" | head -1)"; [[ -n "$pid" ]]; }
  wait_until 20 started || fail "audacious did not start"
  wait_until 20 hears_sound "$rec" || fail "audacious: nothing heard"
  steady_span "$pid" "$work/audacious.rates"
  audacious_steady_x="$steady_x"
  wait "$timer" || true
  x_end="$(cpu_seconds "$xvfb_pid")"
  audacious_total="$(awk '{ printf "%.3f\n", $1 + $2 }' "$work/audacious.time")"
  audacious_steady="$(span_cpu "$work/audacious.rates" "$steady")"
  audacious_x="$(minus "$x_end" "$x_start")"
  # What it played must have reached the sink, or the figure means nothing.
  audacious_length="$(sox --ignore-length "$rec" -n trim "$heard_from" remix 1 silence 1 1s 1% reverse silence 1 1s 1% reverse stat 2>&1 |
    awk '/Length/ { printf "%.1f\n", $3 }')"
}

# The floor: a bare Qt window with an empty 125 ms tick, the pace of a song playing in sight, over as
# long as the song plays.
tick_floor_round() {
  "$bare" --tick 125 >/dev/null 2>&1 &
  local pid=$! before
  sleep 1
  before="$(cpu_seconds "$pid")"
  sleep 60
  tick_floor="$(minus "$(cpu_seconds "$pid")" "$before")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# What a wake-up of the user-interface thread costs a bare Qt window whose label shows the time, set by a
# 1 s timer: the least clock, idle, over 30 s.
clock_label_round() {
  "$bare" --clock >/dev/null 2>&1 &
  local pid=$!
  sleep 2
  rates_of "$pid" 30 >"$work/clock.rates"
  clock_cost="$(ui_cost "$work/clock.rates" "$pid")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
cost_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b == 0) print "n/a"; else printf "%.2f\n", a / b }'; }

echo "CPU seconds (user+sys) for one 60 s song to the null sink; X server (Xvfb) CPU over the same span"
echo "steady: all threads (schedstat) over ${steady} s from a second after the first sound; audacious whole by /usr/bin/time"
printf "%-6s %-32s %-22s %-30s %-6s %s\n" round "orrelin whole (play, steady)" "Xvfb whole (play)" "audacious whole (steady, length)" \
  "Xvfb" "bare Qt + 125 ms tick"
wholes=() plays=() steadies=() audaciouses=() audacious_steadies=() floors=() ui_costs=() clock_costs=()
for ((round = 1; round <= rounds; round++)); do
  orrelin_round
  audacious_round
  tick_floor_round
  clock_label_round
  ui_costs+=("$(ui_cost "$work/orrelin.rates" "$app")") clock_costs+=("$clock_cost")
  wholes+=("$orrelin_total") plays+=("$orrelin_play") steadies+=("$orrelin_steady") floors+=("$tick_floor")
  audaciouses+=("$audacious_total") audacious_steadies+=("$audacious_steady")
  printf "%-6s %-32s %-22s %-30s %-6s %s\n" "$round" "$orrelin_total ($orrelin_play, $orrelin_steady)" \
    "$orrelin_x_total ($orrelin_x_play)" "$audacious_total ($audacious_steady, ${audacious_length:-?} s)" "$audacious_x" "$tick_floor"
  echo "  wake-ups a second over the steady span: orrelin all threads $(all_wakeups "$work/orrelin.rates") (target at most 30)," \
    "UI thread $(ui_wakeups "$work/orrelin.rates" "$app"); audacious -H all threads $(all_wakeups "$work/audacious.rates")"
  echo "  UI thread CPU a wake-up: orrelin playing ${ui_costs[-1]} ms, bare clock label idle $clock_cost ms," \
    "ratio $(cost_ratio "${ui_costs[-1]}" "$clock_cost") (target at most 0.6)"
  echo "  X server CPU over the steady span: orrelin's window $orrelin_steady_x ms, audacious -H $audacious_steady_x ms"
  echo "  orrelin's threads: $(per_thread "$work/orrelin.rates")"
  echo "  audacious's threads: $(per_thread "$work/audacious.rates")"
  echo "  ratio orrelin/audacious over the steady span $(ratio "$orrelin_steady" "$audacious_steady") (target at most 0.6x);" \
    "play only vs audacious whole $(ratio "$orrelin_play" "$audacious_total")"
done
# The machine is shared: the least of each over the rounds is the figure least disturbed by others.
whole="$(least <<<"${wholes[*]}")" play="$(least <<<"${plays[*]}")" steady_least="$(least <<<"${steadies[*]}")"
audacious="$(least <<<"${audaciouses[*]}")" audacious_steady_least="$(least <<<"${audacious_steadies[*]}")" floor="$(least <<<"${floors[*]}")"
echo "least of $rounds rounds: orrelin whole $whole, play $play, steady $steady_least; audacious whole $audacious," \
  "steady $audacious_steady_least; tick floor $floor (60 s); ratio steady $(ratio "$steady_least" "$audacious_steady_least")," \
  "play vs audacious whole $(ratio "$play" "$audacious")"
ui_cost_least="$(least <<<"${ui_costs[*]}")" clock_cost_least="$(least <<<"${clock_costs[*]}")"
echo "  UI thread CPU a wake-up, least of the rounds: orrelin playing $ui_cost_least ms, bare clock label" \
  "$clock_cost_least ms, ratio $(cost_ratio "$ui_cost_least" "$clock_cost_least") (target at most 0.6)"

# A 3-minute 128 kbps sine, whose decoding is cheap, so the rest of the work shows: both players over
# the same steady span, each stopped after it.
sox -n -r 44100 -c 2 "$work/long.wav" synth 180 sine 440 vol 0.3
lame --quiet -b 128 "$work/long.wav" "$work/long.mp3"
long_orrelin=() long_audacious=()
for ((round = 1; round <= rounds; round++)); do
  start_player "$work/app.log"
  open_song "$work/long.mp3"
  wait_no_other
  press 36 20
  wait_until 20 hears_sound "$rec" || fail "orrelin: nothing heard"
  steady_span "$app" "$work/long_orrelin.rates"
  kill "$app"
  wait "$app" 2>/dev/null || true
  audacious -H -q "$work/long.mp3" >"$work/audacious.log" 2>&1 &
  pid=$!
  wait_until 20 hears_sound "$rec" || fail "audacious: nothing heard"
  steady_span "$pid" "$work/long_audacious.rates"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  long_orrelin+=("$(span_cpu "$work/long_orrelin.rates" "$steady")")
  long_audacious+=("$(span_cpu "$work/long_audacious.rates" "$steady")")
  echo "3-minute 128 kbps sine, round $round, steady ${steady} s: orrelin ${long_orrelin[-1]} s, audacious -H ${long_audacious[-1]} s," \
    "ratio $(ratio "${long_orrelin[-1]}" "${long_audacious[-1]}")"
done
echo "  least of $rounds rounds: orrelin $(least <<<"${long_orrelin[*]}") s, audacious $(least <<<"${long_audacious[*]}") s, ratio" \
  "$(ratio "$(least <<<"${long_orrelin[*]}")" "$(least <<<"${long_audacious[*]}")") (target at most 0.6x)"

# The same song with the window unmapped a while into the play, then mapped again: the UI thread's
# wake-ups over 10 s each.
start_player "$work/app.log"
open_song "$work/song.mp3"
wait_no_other
press 36 20
wait_until 20 hears_sound "$rec" || fail "orrelin: nothing heard"
xdotool windowunmap --sync "$wid"
sleep 2
rates_of "$app" 10 >"$work/unmapped.rates"
xdotool windowmap --sync "$wid"
sleep 2
rates_of "$app" 10 >"$work/mapped.rates"
kill "$app"
wait "$app" 2>/dev/null || true
echo "playing, window unmapped: UI thread $(ui_wakeups "$work/unmapped.rates" "$app") wake-ups a second (target at most 1.5)," \
  "all threads $(all_wakeups "$work/unmapped.rates"); mapped again: UI thread $(ui_wakeups "$work/mapped.rates" "$app")," \
  "all threads $(all_wakeups "$work/mapped.rates")"
echo "  unmapped: $(per_thread "$work/unmapped.rates")"

# A 3-minute song in sight, a few seconds into its play: the UI thread's wake-ups over 20 s. Its thumb
# moves a pixel every 1.4 s and the clock once a second.
start_player "$work/app.log"
open_song "$work/long.mp3"
wait_no_other
press 36 20
wait_until 20 hears_sound "$rec" || fail "orrelin: nothing heard"
sleep 3
rates_of "$app" 20 >"$work/long.rates"
kill "$app"
wait "$app" 2>/dev/null || true
echo "a 3-minute song playing in sight: UI thread $(ui_wakeups "$work/long.rates" "$app") wake-ups a second (target at most 2)," \
  "all threads $(all_wakeups "$work/long.rates")"
echo "  $(per_thread "$work/long.rates")"
