#!/usr/bin/env bash
# Steps on the seek bar start from where the song is, and so do the reports at their keys' release: a
# 60 s song played to its end, with the Right arrow (a step of one unit forward) tapped 20 times, 2.5 s
# apart, each held 150 ms as a person holds a key, gives the sink no more than 0.6 s of sound beyond the
# song's length. A step taken from the thumb, which shows the song up to a pixel late (0.46 s of this
# song), would seek back and play that stretch again; so would a release reported from the thumb the
# press left, by as long as the key was held. The sound is measured as the loud time of the sink's
# recording: the silent gaps a seek may leave do not count.
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/scripts/e2e/player.sh"
source "$root/scripts/e2e/recording.sh"
rec="$work/sink.wav"


song=60 taps=20 apart=2.5 held=0.15 most_added=0.6
sox -n -r 44100 -c 2 "$work/song.wav" synth "$song" sine 440 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"

start_display
start_sound
record_sink "$rec"
start_player "$work/app.log"
open_song "$work/song.mp3" || fail "Open"
wait_no_other || fail "a window besides the main one after Open"

# A click on the thumb gives the bar the keyboard focus (a seek to where it stands, the start); the
# buttons take no focus, so the arrows still reach the bar after Play.
press $((thumb_bar_x + 7)) $((thumb_bar_y + 12))
timeout 5 xdotool windowfocus --sync "$wid" || fail "the window takes no focus"
press 36 20
wait_until 15 hears_sound "$rec" || fail "nothing heard after Play"
for ((i = 0; i < taps; i++)); do
  sleep "$apart"
  xdotool keydown Right
  sleep "$held"
  xdotool keyup Right
done
wait_until $((song + 20)) hears_silence "$rec" || fail "the song did not end"

# What is left once every silent stretch of 10 ms or more is taken out.
loud="$(sox --ignore-length "$rec" -n remix 1 silence 1 0.01 1% -1 0.01 1% stat 2>&1 | awk '/Length/ { print $3 }')"
[[ -n "$loud" ]] || fail "the recording could not be read"
echo "loud time of the recording: $loud s for a $song s song with $taps taps forward, each held $held s"
awk -v l="$loud" -v s="$song" -v m="$most_added" 'BEGIN { exit !(l <= s + m && l >= s - 1) }' ||
  fail "$loud s of sound for a $song s song (at most $most_added s more allowed)"
echo "PASS"
