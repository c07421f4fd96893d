#!/usr/bin/env bash
# The desktop's media controls as a real client (playerctl) sees them, on a private display, sound
# server and session bus: the volume is the song's stream's on the sound server, both ways (a level
# set over the bus is the stream's in the server's mixer, one set in the mixer is read back and told);
# with nothing playing it is the level the next play starts at, and each start is at 1.0. Next and
# Previous answer and change nothing; Quit ends the program as closing its window does. The figures
# are printed as measured (lines "figure: ...").
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/tests/e2e/main_window_steps.bash"

command -v playerctl >/dev/null || fail "no playerctl (scripts/packages.txt names it)"
ctl() { playerctl --player=orrelin "$@"; }
served() { ctl status >/dev/null 2>&1; }

# Our stream on the server, and its level in percent (the loudest channel, from the raw volume).
stream() {
  pactl list sink-inputs | awk '/^Sink Input #/ { index_ = substr($3, 2) }
    /application.name = "Orrelin"/ { print index_; exit }'
}
has_stream() { [[ -n "$(stream)" ]]; }
stream_percent() {
  pactl list sink-inputs | awk -v want="$1" '/^Sink Input #/ { at = substr($3, 2) }
    at == want && $1 == "Volume:" {
      top = 0
      for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+$/ && $i + 0 > top) top = $i + 0
      printf "%.2f\n", top * 100 / 65536; exit
    }'
}
near() { awk -v got="$1" -v want="$2" -v by="$3" 'BEGIN { d = got - want; exit !(d <= by && -d <= by) }'; }
percent_near() { near "$(stream_percent "$1")" "$2" 1; }
volume_near() { near "$(ctl volume)" "$1" 0.01; }

start_bus
start_display
start_sound

step "a fresh start is at the server's 100 %: 1.0 with nothing open"
start_main_window
wait_until 10 served || fail "playerctl finds no player"
volume_near 1.0 || fail "volume $(ctl volume) at the start"

step "a song opened and played: its stream starts at 100 %"
sox -n -r 44100 -c 2 "$work/song.wav" synth 60 sine 440 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
ctl open "file://$work/song.mp3" || fail "open"
wait_until 10 eval '[[ "$(ctl metadata xesam:url 2>/dev/null)" == *song.mp3 ]]' || fail "the song did not open"
ctl play || fail "play"
wait_until 10 has_stream || fail "no stream of ours on the server"
sink_input="$(stream)"
percent_near "$sink_input" 100 || fail "the stream starts at $(stream_percent "$sink_input") %"

step "playerctl volume 0.5: the stream's volume in the server's mixer is 50 %"
ctl --follow volume >"$work/follow.txt" 2>&1 &
follow_pid=$!
e2e_pids+=("$follow_pid")
ctl volume 0.5 || fail "volume 0.5 answered an error"
wait_until 5 percent_near "$sink_input" 50 || fail "the stream at $(stream_percent "$sink_input") % after volume 0.5"
echo "figure: after playerctl volume 0.5 the stream is at $(stream_percent "$sink_input") %"
volume_near 0.5 || fail "volume reads $(ctl volume)"

step "pactl sets the stream to 30 %: playerctl reads 0.30, and a PropertiesChanged told it"
lines_before="$(wc -l <"$work/follow.txt")"
set_at=$EPOCHREALTIME
pactl set-sink-input-volume "$sink_input" 30%
told() { tail -n +"$((lines_before + 1))" "$work/follow.txt" | grep -q '^0\.3'; }
wait_until 5 told || fail "no change told; the follower printed: $(paste -sd' ' "$work/follow.txt")"
told_ms="$(ms_since "$set_at")"
volume_near 0.30 || fail "volume reads $(ctl volume) after the mixer's 30 %"
echo "figure: after pactl 30 % playerctl volume reads $(ctl volume); PropertiesChanged seen within $told_ms ms" \
  "(followed: $(tail -n +"$((lines_before + 1))" "$work/follow.txt" | paste -sd' '))"

step "stopped, a level set is the one the next play starts at; writes below 0 are 0"
ctl stop || fail "stop"
wait_until 5 eval '[[ "$(ctl status)" != Playing ]]' || fail "still playing after stop"
ctl volume 0.8 || fail "volume 0.8 while stopped"
volume_near 0.8 || fail "volume reads $(ctl volume) while stopped"
ctl play || fail "play"
wait_until 5 has_stream || fail "no stream after play"
sink_input="$(stream)"
wait_until 5 percent_near "$sink_input" 80 || fail "the next play at $(stream_percent "$sink_input") %, not 80 %"
echo "figure: volume 0.8 set while stopped, the next play's stream at $(stream_percent "$sink_input") %"
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.orrelin /org/mpris/MediaPlayer2 \
  org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player string:Volume variant:double:-0.25 \
  >/dev/null || fail "a negative volume answered an error"
wait_until 5 percent_near "$sink_input" 0 || fail "a negative volume left the stream at $(stream_percent "$sink_input") %"
volume_near 0 || fail "volume reads $(ctl volume) after a negative write"
ctl volume 1.0

step "Next and Previous answer the bus without an error; the song plays on where it was"
# playerctl asks CanGoNext and CanGoPrevious first, which are false (one song at a time), and then
# sends nothing: what it says is printed. The methods themselves are called as a desktop's keys do.
# The song has been playing a while first: a rewind to its start would then show.
played() { awk -v at="$(ctl position)" 'BEGIN { exit !(at >= 0.5) }'; }
wait_until 10 played || fail "the song does not play on: position $(ctl position)"
at_before="$(ctl position)"
for command in next previous; do
  said="$(ctl "$command" 2>&1)" && rc=0 || rc=$?
  echo "figure: playerctl $command: exit code $rc${said:+, \"$said\"}"
done
for method in Next Previous; do
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.orrelin /org/mpris/MediaPlayer2 \
    "org.mpris.MediaPlayer2.Player.$method" >/dev/null 2>"$work/$method.err" || fail "$method: $(cat "$work/$method.err")"
done
[[ "$(ctl status)" == Playing ]] || fail "status $(ctl status) after Next and Previous"
at_after="$(ctl position)"
awk -v a="$at_before" -v b="$at_after" 'BEGIN { exit !(b >= a) }' || fail "the position went back from $at_before to $at_after"
[[ "$(ctl metadata xesam:url)" == *song.mp3 ]] || fail "another song after Next and Previous"
echo "figure: Next and Previous answered no error; position $at_before s before, $at_after s after"

step "Quit over the bus ends the program, with exit code 0"
[[ "$(dbus-send --session --print-reply=literal --dest=org.mpris.MediaPlayer2.orrelin /org/mpris/MediaPlayer2 \
  org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 string:CanQuit)" == *true ]] || fail "CanQuit is not true"
quit_at=$EPOCHREALTIME
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.orrelin /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit answered an error"
wait_gone "$app" 3 || fail "still running 3 s after Quit"
quit_ms="$(ms_since "$quit_at")"
set +e
wait "$app"
rc=$?
set -e
[[ $rc -eq 0 ]] || fail "exit code $rc after Quit"
echo "figure: Quit ended the program in $quit_ms ms, exit code $rc"
echo PASS
