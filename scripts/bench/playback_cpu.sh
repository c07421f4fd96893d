#!/usr/bin/env bash
# CPU time (user + system, every thread) of the whole player, its window up, playing a 60 s song to a
# private PulseAudio null sink, against `audacious -H -q` on the same file and sink in the same run,
# with the X server's CPU over each, and the floor that the timers' tick sets on this machine: a bare Qt
# window doing nothing but waking at that pace for as long. Prints figures; fails only when a run
# could not be made.
#   scripts/bench/playback_cpu.sh [ROUNDS, 3]    ($ORRELIN: the program, default build/app/orrelin)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export ORRELIN="${ORRELIN:-$root/build/app/orrelin}"
bare="${BARE_WINDOW:-$root/build/bench/app/bare_window}"
rounds="${1:-3}"
bash "$root/scripts/setup.sh" audacious
source "$root/scripts/e2e/session.sh"
source "$root/scripts/e2e/player.sh"
source "$root/scripts/e2e/recording.sh"
work="$e2e_dir/work"
mkdir -p "$work"

# User + system seconds of a live process so far, all its threads.
cpu_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.3f\n", ($12 + $13) / tick }' "/proc/$1/stat"
}
# "tid name seconds" for every thread of a live process.
thread_seconds() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tick="$(getconf CLK_TCK)" -v tid="${task##*/}" -v name="$(tr ' ' _ <"$task/comm")" \
      '{ sub(/.*\) /, ""); printf "%s %s %.2f\n", tid, name, ($12 + $13) / tick }' "$task/stat"
  done
}
least() { tr ' ' '\n' | sort -g | head -1; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx\n", a / b; else print "n/a" }'; }

# A 60 s song with some movement in it, so the decoder works as on music: a chord that slides.
sox -n -r 44100 -c 2 "$work/song.wav" synth 60 sine 220-440 sine 330-660 sine 550-275 vol 0.3 remix 1,2,3 1,2,3
lame --quiet -b 192 "$work/song.wav" "$work/song.mp3"

start_display
xvfb_pid="${e2e_pids[-1]}"
start_sound
rec="$work/sink.wav"
record_sink "$rec"

# Orrelin: the whole process from its start to the end of the song, and the play alone (Play pressed
# to the end heard on the sink).
orrelin_round() {
  local x_start x_play x_end play_cpu end_cpu
  x_start="$(cpu_seconds "$xvfb_pid")"
  start_player "$work/app.log"
  open_song "$work/song.mp3"
  wait_no_other
  play_cpu="$(cpu_seconds "$app")"
  thread_seconds "$app" >"$work/threads.before"
  x_play="$(cpu_seconds "$xvfb_pid")"
  press 36 20
  wait_until 20 hears_sound "$rec" || { echo "orrelin: nothing heard" >&2; exit 1; }
  wait_until 120 hears_silence "$rec" || { echo "orrelin: the song did not end" >&2; exit 1; }
  end_cpu="$(cpu_seconds "$app")"
  thread_seconds "$app" >"$work/threads.after"
  x_end="$(cpu_seconds "$xvfb_pid")"
  kill "$app"
  wait "$app" 2>/dev/null || true
  orrelin_total="$end_cpu" orrelin_play="$(minus "$end_cpu" "$play_cpu")"
  orrelin_x_total="$(minus "$x_end" "$x_start")" orrelin_x_play="$(minus "$x_end" "$x_play")"
}

# audacious, headless, quits once the song has played: the whole process by /usr/bin/time.
audacious_round() {
  local x_start x_end heard_from
  heard_from="$(recorded_seconds "$rec")"
  x_start="$(cpu_seconds "$xvfb_pid")"
  /usr/bin/time -f "%U %S" -o "$work/audacious.time" audacious -H -q "$work/song.mp3" >"$work/audacious.log" 2>&1
  x_end="$(cpu_seconds "$xvfb_pid")"
  audacious_total="$(awk '{ printf "%.3f\n", $1 + $2 }' "$work/audacious.time")"
  audacious_x="$(minus "$x_end" "$x_start")"
  # What it played must have reached the sink, or the figure means nothing.
  audacious_heard="$(sox --ignore-length "$rec" -n trim "$heard_from" remix 1 silence 1 1s 1% reverse silence 1 1s 1% reverse stat 2>&1 |
    awk '/Length/ { printf "%.1f\n", $3 }')"
}

# The floor: a bare Qt window with an empty tick, over as long as the song plays.
tick_floor_round() {
  "$bare" --tick >/dev/null 2>&1 &
  local pid=$! before
  sleep 1
  before="$(cpu_seconds "$pid")"
  sleep 60
  tick_floor="$(minus "$(cpu_seconds "$pid")" "$before")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

echo "CPU seconds (user+sys) for one 60 s song to the null sink; X server (Xvfb) CPU over the same span"
printf "%-6s %-28s %-28s %-24s %-6s %s\n" round "orrelin whole (play only)" "Xvfb whole (play only)" "audacious -H -q (heard)" \
  "Xvfb" "bare Qt + 16 ms tick"
wholes=() plays=() audaciouses=() floors=()
for ((round = 1; round <= rounds; round++)); do
  orrelin_round
  audacious_round
  tick_floor_round
  wholes+=("$orrelin_total") plays+=("$orrelin_play") audaciouses+=("$audacious_total") floors+=("$tick_floor")
  printf "%-6s %-28s %-28s %-24s %-6s %s\n" "$round" "$orrelin_total ($orrelin_play)" "$orrelin_x_total ($orrelin_x_play)" \
    "$audacious_total (${audacious_heard:-?} s)" "$audacious_x" "$tick_floor"
  echo "orrelin's threads over the play: $(awk 'NR == FNR { was[$1] = $3; next } { printf "%s %.2f  ", $2, $3 - was[$1] }' \
    "$work/threads.before" "$work/threads.after")"
  echo "ratio orrelin/audacious: whole $(ratio "$orrelin_total" "$audacious_total"), play only $(ratio "$orrelin_play" "$audacious_total") (target at most 1.5x)"
done
# The machine is shared: the least of each over the rounds is the figure least disturbed by others.
whole="$(least <<<"${wholes[*]}")" play="$(least <<<"${plays[*]}")" audacious="$(least <<<"${audaciouses[*]}")"
floor="$(least <<<"${floors[*]}")"
echo "least of $rounds rounds: orrelin whole $whole, play only $play, audacious $audacious, tick floor $floor;" \
  "ratio whole $(ratio "$whole" "$audacious"), play only $(ratio "$play" "$audacious"), tick floor alone $(ratio "$floor" "$audacious")"
