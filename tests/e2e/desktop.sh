#!/usr/bin/env bash
# The built program on a private display, sound server and session bus. Started with Qt's own options,
# it shows its window as designed all the same (the command line is not read). The desktop's media
# controls (MPRIS2) play the song opened in the window: Play is heard on the null sink, Pause silences
# it and keeps the place, SetPosition jumps in the song, and the status follows. A burst of opens from
# the desktop leaves one error box, and the next open works once it is answered.
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/tests/e2e/main_window_steps.bash"
source "$root/scripts/e2e/recording.sh"

bus_name=org.mpris.MediaPlayer2.orrelin
player=org.mpris.MediaPlayer2.Player

# One call to the player object; prints the reply's values.
mpris() { dbus-send --session --print-reply=literal --dest="$bus_name" /org/mpris/MediaPlayer2 "$@"; }
command_ok() { mpris "$player.$1" "${@:2}" >/dev/null || fail "$1 answered an error"; }
property() { mpris org.freedesktop.DBus.Properties.Get "string:$player" "string:$1" | awk '{ print $NF }'; }
status_is() { [[ "$(property PlaybackStatus)" == "$1" ]]; }
served() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$bus_name" | grep -q true
}

start_bus
start_display
start_sound
rec="$work/sink.wav"
record_sink "$rec"

step "started with Qt's options, the window maps on the display as designed"
start_main_window -platform offscreen -reverse -style windows -qwindowgeometry 400x300+0+0 -qwindowtitle Other
sleep 1.2
shot "$work/start.png"
[[ "$(pixel "$work/start.png" 10 9)" == "245,235,235" ]] || fail "Play's face is not where designed"
[[ "$(thumb_now)" == 7 ]] || fail "the thumb at $(thumb_now): the bar runs right to left"

step "the media controls are served once the window is up; nothing is open yet"
wait_until 10 served || fail "no $bus_name on the bus"
status_is Stopped || fail "status $(property PlaybackStatus) with nothing open"
mpris "$player.Play" >/dev/null 2>"$work/play.err" && fail "Play with nothing open answered no error"
grep -q "No MCI device open" "$work/play.err" || fail "Play's error: $(cat "$work/play.err")"
no_other || fail "an error box shows for a call of the desktop"

step "a song opened in the window plays through the controls and is heard"
sox -n -r 44100 -c 2 "$work/a.wav" synth 4 sine 440
sox -n -r 44100 -c 2 "$work/b.wav" synth 4 sine 660
sox "$work/a.wav" "$work/b.wav" "$work/song.wav"
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
open_song "$work/song.mp3" || fail "Open"
wait_until 10 hears_silence "$rec" || fail "sound before Play"
command_ok Play
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard after Play"
pitch_near "$pitch" 440 || fail "Play starts at $pitch Hz, not at 440 Hz"
status_is Playing || fail "status $(property PlaybackStatus) while playing"

step "Pause silences and keeps the place"
command_ok Pause
wait_until 10 hears_silence "$rec" || fail "still sounding after Pause: $(tail_stat "$rec" 0.4)"
status_is Paused || fail "status $(property PlaybackStatus) after Pause"
held="$(property Position)"
sleep 1
[[ "$(property Position)" == "$held" ]] || fail "the position moved from $held while paused"

step "SetPosition jumps to the second pitch; PlayPause plays from there"
track="$(mpris org.freedesktop.DBus.Properties.Get "string:$player" string:Metadata |
  grep -o '/org/orrelin/track/[0-9]*' | head -1)"
[[ -n "$track" ]] || fail "no track id in the metadata"
command_ok SetPosition "objpath:$track" int64:5000000
[[ "$(property Position)" == 5000000 ]] || fail "at $(property Position) after SetPosition"
command_ok PlayPause
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard after PlayPause"
pitch_near "$pitch" 660 || fail "heard $pitch Hz after the jump, not 660 Hz"

step "the song's end: silence, and the status says Stopped"
wait_until 15 status_is Stopped || fail "status $(property PlaybackStatus) after the end"
wait_until 10 hears_silence "$rec" || fail "still sounding after the end"

step "five OpenUri calls at once for a missing song leave one error box; answered, the next open works"
burst() { /usr/bin/python3 "$root/tests/e2e/open_burst.py" "file://$1" "$2"; }
outcomes="$(burst "$work/gone.mp3" 5)" || fail "the burst's client failed"
[[ "$(head -1 <<<"$outcomes")" == ok ]] || fail "the first call answered $(head -1 <<<"$outcomes")"
[[ "$(tail -n +2 <<<"$outcomes" | sort -u)" == org.freedesktop.DBus.Error.Failed ]] ||
  fail "the others answered: $(tail -n +2 <<<"$outcomes" | paste -sd' ')"
wait_other >/dev/null || fail "no error box"
sleep 1
[[ "$(others | wc -l)" == 1 ]] || fail "$(others | wc -l) error boxes"
dismiss_error_box
[[ "$(burst "$work/song.mp3" 1)" == ok ]] || fail "the open after the box was refused"
has_song() { mpris org.freedesktop.DBus.Properties.Get "string:$player" string:Metadata | grep -q 'song\.mp3'; }
wait_until 10 has_song || fail "the song did not open after the box"
no_other || fail "a box after the song opened"

close_main_window
echo PASS
