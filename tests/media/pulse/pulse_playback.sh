#!/usr/bin/env bash
# The media service through a private PulseAudio null sink, recorded from its monitor: the tone
# arrives at its pitch and for as long as the position says; Stop silences it; the end of a song
# comes at its length, and is heard whole, also when the song is shorter than the output's buffer,
# when the connection takes the audio slowly, and when the sink falls behind as the end plays out;
# the server sees a music player; a server that stops answering holds no command past the limit,
# and plays again once it answers; losing the server mid-song ends the play quietly; no server, no
# output. (The close with the server stopped: pulse_close.sh.) Every wait ends within seconds.
#   pulse_playback.sh DRIVER LIMITS CROWDED   LIMITS: media_limits; CROWDED: the library that makes
#                                             the driver's connection often full
set -euo pipefail
driver="$1"
limits="$2"
crowded="$3"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
source "$root/scripts/e2e/session.sh"
source "$root/scripts/e2e/report.sh"
source "$root/scripts/e2e/recording.sh"
source "$root/tests/media/pulse/commands.sh"

# A song of 440 Hz that opens with a 200 ms marker at 880 Hz: where the marker ends in a recording
# tells how much of the song's start the sound server swallowed (its null sink drops the first
# few tens of milliseconds of a stream).
tone() { # NAME SECONDS
  sox -q -n -r 44100 -c 2 -b 16 "$work/marker.wav" synth 0.2 sine 880 vol 0.5
  sox -q -n -r 44100 -c 2 -b 16 "$work/rest.wav" synth "$(awk -v s="$2" 'BEGIN { print s - 0.2 }')" sine 440 vol 0.5
  sox "$work/marker.wav" "$work/rest.wav" "$work/$1.wav"
  lame --quiet -b 128 "$work/$1.wav" "$work/$1.mp3"
}
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !((a - b) <= d && (b - a) <= d) }'; }

pitch_at() { # FILE SECONDS: pitch of the 10 ms from there
  sox "$1" -n trim "$2" 0.01 remix 1 stat 2>&1 | awk '/Rough +frequency/ { print $3 }'
}

# Milliseconds of the song that were heard (silence trimmed, the swallowed start added back),
# and the pitch after the marker.
heard() {
  sox "$1" "$work/trimmed.wav" silence 1 0.005 1% reverse silence 1 0.005 1% reverse
  local seconds marker=0 hz
  seconds="$(soxi -D "$work/trimmed.wav")"
  while near "$(pitch_at "$work/trimmed.wav" "$(awk -v m="$marker" 'BEGIN { print m / 1000 }')")" 880 60; do
    marker=$((marker + 5))
  done
  hz="$(sox "$work/trimmed.wav" -n trim 0.3 remix 1 stat 2>&1 | awk '/Rough +frequency/ { print $3 }')"
  awk -v s="$seconds" -v m="$marker" -v hz="$hz" 'BEGIN { printf "%d %d\n", s * 1000 + 200 - m, hz }'
}

record() { # OUTPUT, then the driver's arguments; with preload set, the library loaded into the driver
  local out="$1"
  shift
  record_sink "$out"
  sleep 0.5
  timeout 30 env ${preload:+LD_PRELOAD="$preload"} "$driver" "$@" >"$work/driver.out" || fail "the driver failed or hung: $*"
  sleep 0.5
  end_processes "$record_pid"
}

tone long 10
tone short 1.5
tone shorter 0.5
start_sound

record "$work/stop.wav" stop "$work/long.mp3" 2500
read -r position <"$work/driver.out"
read -r ms hz < <(heard "$work/stop.wav")
echo "stop: position $position ms, heard $ms ms at $hz Hz"
near "$hz" 440 15 || fail "pitch $hz"
near "$ms" "$position" 50 || fail "heard $ms ms, position said $position ms"

# SONG MS [crowded]: the shorter song never fills the output's buffer. Crowded, the connection takes
# the audio only bit by bit (a server slow to read it): all the same, what was written reaches the
# server before the end is told, and none of it is kept back for the next play.
for case in "short 1500" "shorter 500" "short 1500 crowded"; do
  read -r song want how <<<"$case"
  preload="${how:+$crowded}" record "$work/end.wav" end "$work/$song.mp3"
  read -r position length <"$work/driver.out"
  read -r ms hz < <(heard "$work/end.wav")
  echo "end ($song${how:+, $how}): position $position of $length ms, heard $ms ms at $hz Hz"
  [[ "$position" == "$length" && "$length" == "$want" ]] || fail "end at $position of $length"
  near "$ms" "$want" 40 || fail "heard $ms ms of $want"
  near "$hz" 440 15 || fail "pitch $hz"
done

# A user's own latency for the sound server brings back its prebuffer, which the shorter song
# doesn't fill: the end must come all the same. (What is heard is not checked: with latencies this
# large the null sink's monitor loses much of a stream this short, whatever plays it.)
read -r position length < <(PULSE_LATENCY_MSEC=2000 timeout 20 "$driver" end "$work/shorter.mp3") ||
  fail "no end with the user's own latency"
echo "end with the user's own latency: position $position of $length ms"
[[ "$position" == "$length" && "$length" == 500 ]] || fail "end at $position of $length with the user's own latency"

# What the server shows of the stream while it plays.
start_commands "$work/long.mp3"
ask play
properties="$(timeout 10 pactl list sink-inputs)"
ask stop
quit_commands
for property in 'application.name = "Orrelin"' 'application.icon_name = "io.github.orrelin.Orrelin"' 'media.role = "music"'; do
  grep -qF "$property" <<<"$properties" || fail "the stream lacks $property"
done
echo "stream properties: application name, icon name and role shown"

# The sink falls behind (suspended for 0.6 s) while the end of a song plays out, all of it queued: the
# end is told once the server has played it all, so the close that follows cuts none of it off. (The
# suspended sink drops the little it had taken.)
position_past() { ask position && ((answer >= $1)); }
ended() { ask notice && ((answer == 1)); }
record_sink "$work/behind.wav"
sleep 0.5
start_commands "$work/long.mp3"
ask play
wait_until 15 position_past 8600 || fail "the song does not reach 8.6 s"
pactl suspend-sink orrelin_null 1 && sleep 0.6 && pactl suspend-sink orrelin_null 0
wait_until 10 ended || fail "no end once the sink plays again"
quit_commands
sleep 0.5
end_processes "$record_pid"
read -r ms hz < <(heard "$work/behind.wav")
echo "sink behind during the end: heard $ms ms of 10000"
((ms >= 9900)) || fail "heard $ms ms of 10000: the end was told before the sink had played it"

# The server stopped (SIGSTOP) while a song plays: Stop, then Play, each come back within the
# command limit with the failure code; once the server answers again, Play is heard. So for a seek
# while playing.
start_commands "$work/long.mp3"
ask play
sleep 1
kill -STOP "$e2e_pulse_pid"
ask stop
echo "server stopped: Stop answered $answer in $took ms ($queued waiting for a processor)"
within_bound || fail "Stop took $took ms with the server stopped"
[[ "$answer" == 326 ]] || fail "Stop answered $answer with the server stopped"
ask notice
[[ "$answer" == 8 ]] || fail "the play ended with notice $answer, not a failure"
ask play
echo "server stopped: Play answered $answer in $took ms ($queued waiting for a processor)"
within_bound || fail "Play took $took ms with the server stopped"
[[ "$answer" == 326 ]] || fail "Play answered $answer with the server stopped"
kill -CONT "$e2e_pulse_pid"
record_sink "$work/again.wav"
ask play
[[ "$answer" == 0 ]] || fail "Play answered $answer once the server answers again"
wait_until 10 hears_tone "$work/again.wav" 440 || fail "not heard once the server answers again"
echo "server answers again: Play heard"
kill -STOP "$e2e_pulse_pid"
ask seek
echo "server stopped: a seek while playing answered $answer in $took ms ($queued waiting for a processor)"
within_bound || fail "the seek took $took ms with the server stopped"
[[ "$answer" == 326 ]] || fail "the seek answered $answer with the server stopped"
kill -CONT "$e2e_pulse_pid"
ask play
[[ "$answer" == 0 ]] || fail "Play answered $answer after the seek, once the server answers again"
quit_commands
end_processes "$record_pid"

# Plays SONG and stops the server SECONDS later: the play must end as a failure (the driver's "lose"),
# never hang; sets held (the position it holds) and cpu (its CPU in the second after).
lose_server() { # SONG SECONDS
  "$driver" lose "$1" >"$work/driver.out" &
  local pid=$!
  e2e_pids+=("$pid")
  sleep "$2"
  stop_sound
  wait_gone "$pid" 20 || fail "hangs when the server goes after $2 s of $1"
  wait "$pid" || fail "the server lost after $2 s of $1 was not taken for a failure"
  read -r held cpu <"$work/driver.out"
}

lose_server "$work/long.mp3" 2.5
echo "lost server: held at $held ms, $cpu s CPU in the second after"
((held < 2500)) || fail "held at $held, past what was heard"
awk -v c="$cpu" 'BEGIN { exit !(c < 0.1) }' || fail "busy after the failure: $cpu s"

# The server going while the end of a song plays out (all of it decoded and queued): a failure too,
# not the song's end, and the position holds short of the end.
start_sound
lose_server "$work/shorter.mp3" 0.3
echo "server lost during the end: held at $held ms"
((held < 500)) || fail "held at $held, at the end that was never heard"

answer="$(PULSE_SERVER="unix:$e2e_dir/nowhere" ALSA_CONFIG_PATH=/dev/null timeout 20 "$driver" none "$work/short.mp3")" ||
  fail "no output: open failed"
echo "no output: play answered $answer"
[[ "$answer" == 326 ]] || fail "play answered $answer"
echo "PASS"
