#!/usr/bin/env bash
# The built program plays to a private PulseAudio null sink, driven like a person: Play is heard and
# moves the thumb; Stop silences and the thumb holds; Play again goes on from there; a drag of the
# thumb seeks; at the end of a song the thumb stops at the right end and Play starts it from the
# beginning; the thumb spans a song longer than 100 s to its end.
# The songs step through pitches, so the pitch heard tells where in the song the audio is.
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/scripts/e2e/player.sh"
source "$root/scripts/e2e/recording.sh"
rec="$work/sink.wav"


# A song of pitches, each "seconds:hz".
make_song() {
  local out="$1" parts=() part
  shift
  for part in "$@"; do
    sox -n -r 44100 -c 2 "$work/part${#parts[@]}.wav" synth "${part%%:*}" sine "${part##*:}" vol 0.5
    parts+=("$work/part${#parts[@]}.wav")
  done
  sox "${parts[@]}" "$work/song.wav"
  lame --quiet -b 128 "$work/song.wav" "$out"
}

thumb_beyond() { local x; x="$(thumb_now)" && ((x > $1)); }
thumb_before() { local x; x="$(thumb_now)" && ((x < $1)); }
# Where the thumb stands once it has stood still for two seconds.
thumb_held() {
  local first later
  first="$(thumb_now)" || return 1
  sleep 2
  later="$(thumb_now)" || return 1
  [[ "$first" == "$later" ]] || { echo "the thumb moved from $first to $later" >&2; return 1; }
  echo "$first"
}

# The bar is 145 wide and spans the whole song, whatever its length: the thumb's centre runs from 7
# to 137.
thumb_at_start=7
thumb_at_end=137
thumb_at() { echo $((thumb_at_start + (thumb_at_end - thumb_at_start) * $1 / $2)); } # SECONDS SONG-SECONDS
thumb_at_30s="$(thumb_at 30 70)"

make_song "$work/steps.mp3" 20:440 20:660 30:880
make_song "$work/short.mp3" 2:440 2:660
make_song "$work/long.mp3" 100:440 20:880

start_display
start_sound
record_sink "$rec"
start_player "$work/app.log"
play_x=36 stop_x=96 buttons_y=20

step "Open: the song chosen through the dialog stands at its start"
open_song "$work/steps.mp3" || fail "Open"
wait_until 10 hears_silence "$rec" || fail "sound before Play"
[[ "$(thumb_now)" == "$thumb_at_start" ]] || fail "the thumb at $(thumb_now), not at the start"

step "Play: the tone is heard and the thumb moves"
press "$play_x" "$buttons_y"
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard after Play"
pitch_near "$pitch" 440 || fail "Play starts at $pitch Hz, not at 440 Hz"
wait_until 15 thumb_beyond "$thumb_at_start" || fail "the thumb stays at $(thumb_now)"

step "a drag of the thumb seeks: the pitch 30 s in is heard, the thumb stays where dropped"
drag_thumb "$thumb_at_30s"
dropped="$(thumb_now)"
((dropped >= thumb_at_30s && dropped <= thumb_at_30s + 2)) || fail "dropped at $thumb_at_30s, the thumb is at $dropped"
wait_until 5 hears_tone "$rec" 660 || fail "no 660 Hz tone after the seek: $(tail_stat "$rec" 0.4)"
wait_until 15 thumb_beyond "$dropped" || fail "the thumb stays at $(thumb_now) after the seek"

step "Stop: silence follows and the thumb holds"
press "$stop_x" "$buttons_y"
wait_until 10 hears_silence "$rec" || fail "still sounding after Stop: $(tail_stat "$rec" 0.4)"
stopped="$(thumb_held)" || fail "the thumb moves after Stop"
((stopped > thumb_at_30s)) || fail "stopped at $stopped"

step "Play again: it goes on from there, not from the start"
press "$play_x" "$buttons_y"
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard after Play again"
pitch_near "$pitch" 660 || fail "Play again starts at $pitch Hz, not at the 660 Hz where it stopped"
resumed="$(thumb_now)"
((resumed >= stopped)) || fail "the thumb went back from $stopped to $resumed"
wait_until 15 thumb_beyond "$stopped" || fail "the thumb stays at $(thumb_now) after Play again"

step "a short song: at its end the thumb stops; Play starts it from the beginning"
open_song "$work/short.mp3" || fail "Open of the short song"
wait_until 10 thumb_before "$((thumb_at_start + 1))" || fail "the thumb at $(thumb_now) after Open"
press "$play_x" "$buttons_y"
wait_until 15 hears_tone "$rec" 660 || fail "the short song's second pitch not heard: $(tail_stat "$rec" 0.4)"
wait_until 15 hears_silence "$rec" || fail "still sounding after the song's end"
ended="$(thumb_held)" || fail "the thumb moves after the end"
((ended >= thumb_at_end - 1)) || fail "the thumb at $ended at the end, not at the right end"
press "$play_x" "$buttons_y"
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard after Play at the end"
pitch_near "$pitch" 440 || fail "Play at the end starts at $pitch Hz, not at the 440 Hz of the beginning"
wait_until 5 thumb_before "$ended" || fail "Play at the end: the thumb stays at $(thumb_now)"

step "a song over 100 s: the thumb dragged near the right end plays its last part; at the end the thumb stands at the right end"
open_song "$work/long.mp3" || fail "Open of the long song"
wait_until 10 thumb_before "$((thumb_at_start + 1))" || fail "the thumb at $(thumb_now) after Open of the long song"
press "$play_x" "$buttons_y"
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard of the long song"
near_end="$(thumb_at 110 120)"
drag_thumb "$near_end"
wait_until 5 hears_tone "$rec" 880 || fail "no 880 Hz tone of the last 20 s after the drag: $(tail_stat "$rec" 0.4)"
wait_until 20 hears_silence "$rec" || fail "still sounding after the long song's end"
ended="$(thumb_held)" || fail "the thumb moves after the long song's end"
((ended >= thumb_at_end - 1)) || fail "the thumb at $ended at the long song's end, not at the right end"

kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "PASS"
