#!/usr/bin/env bash
# The media service's audio threads through a private PulseAudio null sink, each against a baseline
# measured in the same run. Prints figures; fails only when a run could not be made.
#   1. Wake-ups (voluntary context switches) and CPU of every thread over SPAN seconds of steady play,
#      against `audacious -H` playing the same song to the same sink.
#   2. Stop through the server: how long the command takes while playing.
#   3. Play to first sound on the sink, from the launch of the player, against `paplay` of the same
#      song; both measured on one running recording of the sink's monitor.
#   scripts/bench/audio_threads.sh [ROUNDS, 5] [SPAN, 10]    ($BUILD: the build dir, default build;
#   $BASELINE_DRIVER: a PlayDriver built from an earlier commit, whose threads are measured too)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD:-$root/build}"
rounds="${1:-5}" span="${2:-10}"
bash "$root/scripts/setup.sh" audacious
cmake --build "$build" -j2 --target PlayDriver >/dev/null
driver="$build/tests/media/PlayDriver"
source "$root/scripts/e2e/session.sh"
source "$root/scripts/e2e/report.sh"
source "$root/scripts/e2e/recording.sh"

median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
maximum() { tr ' ' '\n' | sed '/^$/d' | sort -g | tail -1; }

sox -q -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 40 sine 220-440 sine 330-660 vol 0.3
lame --quiet -b 192 "$work/song.wav" "$work/song.mp3"
sox -q -n -r 44100 -c 2 -b 16 "$work/beep.wav" synth 2 sine 440 vol 0.5
lame --quiet -b 128 "$work/beep.wav" "$work/beep.mp3"
start_sound

# "tid name voluntary nonvoluntary cpu-nanoseconds" for every thread of a live process.
thread_counts() {
  local task
  for task in /proc/"$1"/task/*; do
    printf "%s %s %s %s %s\n" "${task##*/}" "$(tr ' ' _ <"$task/comm")" \
      "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")" \
      "$(awk '/^nonvoluntary_ctxt_switches/ { print $2 }' "$task/status")" \
      "$(cut -d' ' -f1 "$task/schedstat")"
  done
}
# PROCESS-ID LABEL: per thread over SPAN seconds from now, wake-ups a second and CPU milliseconds.
thread_figures() {
  thread_counts "$1" >"$work/before"
  sleep "$span"
  thread_counts "$1" >"$work/after"
  awk -v span="$span" -v label="$2" '
    NR == FNR { v[$1] = $3; n[$1] = $4; c[$1] = $5; next }
    ($1 in v) { wakes = ($3 - v[$1]) / span; forced = ($4 - n[$1]) / span; cpu = ($5 - c[$1]) / 1e6
                total += wakes; all_forced += forced; all_cpu += cpu
                printf "  %-10s %-16s %6.1f wake-ups/s (+%.1f forced)  %6.1f ms CPU\n", label, $2, wakes, forced, cpu }
    END { printf "  %-10s %-16s %6.1f wake-ups/s (+%.1f forced)  %6.1f ms CPU\n", label, "all threads", total, all_forced, all_cpu }' \
    "$work/before" "$work/after"
}
# PLAYER LABEL: the threads of PlayDriver (or another build of it) playing the song.
driver_figures() {
  "$1" end "$work/song.mp3" >/dev/null &
  local pid=$!
  sleep 5
  thread_figures "$pid" "$2"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

echo "== wake-ups and CPU per thread over $span s of steady play (5 s after the start)"
driver_figures "$driver" orrelin
if [[ -n "${BASELINE_DRIVER:-}" ]]; then driver_figures "$BASELINE_DRIVER" before; fi
audacious -H -q "$work/song.mp3" >"$work/audacious.log" 2>&1 &
theirs=$!
sleep 5
thread_figures "$theirs" audacious
kill "$theirs"
wait "$theirs" 2>/dev/null || true

echo "== Stop while playing, through the server ($rounds rounds)"
mkfifo "$work/to" "$work/from"
"$driver" commands "$work/song.mp3" <"$work/to" >"$work/from" &
exec {to_driver}>"$work/to" {from_driver}<"$work/from"
ask() { echo "$1" >&"$to_driver"; read -r answer took _ <&"$from_driver"; }
stops=()
for ((round = 1; round <= rounds; round++)); do
  ask play
  sleep 1.5
  ask stop
  stops+=("$took")
done
echo quit >&"$to_driver"
exec {to_driver}>&- {from_driver}<&-
echo "  Stop: median $(median <<<"${stops[*]}") ms, max $(maximum <<<"${stops[*]}") ms (each: ${stops[*]})"

# Milliseconds from LAUNCH (an EPOCHREALTIME) to the first sound recorded after it. The recording's
# frames are mapped to the clock from when the recorder keeps pace; the recorder's own
# lag, and the sink's rendering ahead, are one constant for both players (so the figures may even
# fall below 0), and their difference is exact to a few milliseconds. The search begins 0.3 s early.
first_sound_after() {
  local from
  from="$(awk -v t="$1" -v t0="$rec_start" -v f0="$rec_frames" -v r="$recording_rate" 'BEGIN { printf "%d\n", f0 + (t - t0 - 0.3) * r }')"
  wait_until 20 recorded_past $((from + 4 * recording_rate)) || fail "the recording stalled"
  sox --ignore-length "$rec" -t dat - trim "${from}s" 4 remix 1 |
    awk 'BEGIN { last = -1 } !/^;/ && ($2 > 0.02 || $2 < -0.02) { if (onset == "" && $1 - last > 0.2) onset = $1; last = $1 }
         END { if (onset == "") print "none"; else printf "%.0f\n", onset * 1000 - 300 }'
}
recorded_past() { (($(recorded_frames "$rec" 2>/dev/null || echo 0) > $1)); }
# Runs the player (its command line) once the sink is quiet; sets heard_after in milliseconds.
first_sound() {
  wait_until 20 hears_silence "$rec" || fail "the sink did not fall quiet"
  sleep 0.5
  local launch="$EPOCHREALTIME"
  "$@" >/dev/null 2>&1
  heard_after="$(first_sound_after "$launch")"
}

echo "== play to first sound on the null sink, from the player's launch ($rounds rounds, alternating)"
# A recorder of its own that writes every 10 ms (record_sink's writes every 2 s; the sink then runs
# at that latency too).
rec="$work/sink.wav"
parec --latency-msec=10 --device=orrelin_null.monitor --file-format=wav --rate=44100 --channels=2 "$rec" \
  2>>"$e2e_dir/parec.log" &
e2e_pids+=($!)
wait_until 20 recorded_past $((recording_rate / 10)) || fail "the recorder got nothing"
sleep 3 # the recorder's first second or two come in a burst: map from when it keeps pace
rec_start="$EPOCHREALTIME" rec_frames="$(recorded_frames "$rec")"
ours_ms=() paplay_ms=()
for ((round = 1; round <= rounds; round++)); do
  first_sound "$driver" end "$work/beep.mp3"
  ours_ms+=("$heard_after")
  first_sound paplay "$work/beep.wav"
  paplay_ms+=("$heard_after")
done
echo "  orrelin (open + play): ${ours_ms[*]} ms"
echo "  paplay (same song as WAV): ${paplay_ms[*]} ms"
awk -v a="$(median <<<"${ours_ms[*]}")" -v b="$(median <<<"${paplay_ms[*]}")" \
  'BEGIN { printf "  median: orrelin %d ms, paplay %d ms: orrelin later by %d ms (target at most 50)\n", a, b, a - b }'
