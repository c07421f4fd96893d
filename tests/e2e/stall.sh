#!/usr/bin/env bash
# A song on storage that stops answering while it plays: a FUSE mount (tests/e2e/stalling_fs.py)
# whose reads wait while a flag file exists. The sound stops; Stop leaves the window going (the clock
# changes, About opens); closing the window ends the program within a second past the command limit
# (the device's close, then the program's own end), the storage still stuck. Opening a song there
# gives the error box once the open's limit (media_limits storage_silence) has passed, and the window
# goes on. Skips (77), saying why, where FUSE cannot run. The mount never outlives the test.
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/tests/e2e/main_window_steps.bash"
source "$root/scripts/e2e/recording.sh"
rec="$work/sink.wav"

limits="${ORRELIN_BUILD:-$root/build}/tests/media/media_limits"
command_limit_ms="$("$limits" command)"
ends_within_s=$(((command_limit_ms + 999) / 1000 + 1))
open_limit_ms="$("$limits" storage_silence)"

source "$root/scripts/e2e/stalling_mount.sh"
mount_stalling

sox -n -r 44100 -c 2 "$work/song.wav" synth 60 sine 440 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$store/song.mp3"
cp "$store/song.mp3" "$store/other.mp3"

# The time panel (73 x 25 at 8,112 of the window) changes within 3 s: the clock goes on.
clock_shot() { import -window root -crop "73x25+$((wx + 8))+$((wy + 112))" +repage rgb:- | md5sum; }
clock_changes() {
  local first
  first="$(clock_shot)"
  changed() { [[ "$(clock_shot)" != "$first" ]]; }
  wait_until 3 changed
}
# Closes the main window; the program must end within ends_within_s, with exit code 0.
close_and_end() {
  local closing="$EPOCHREALTIME" status=0
  "$work/close_window" "$wid"
  wait_gone "$app" "$ends_within_s" || fail "still running $ends_within_s s after its window was closed"
  echo "the program ended $(ms_since "$closing") ms after its window was closed"
  wait "$app" || status=$?
  ((status == 0)) || fail "exit code $status"
}

start_display
start_sound
record_sink "$rec"
build_close_window
start_player "$work/app.log"
play_x=36 stop_x=96 buttons_y=20

step "a song on the mount plays"
open_song "$mount/song.mp3" || fail "Open"
press "$play_x" "$buttons_y"
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard after Play"
pitch_near "$pitch" 440 || fail "Play gave $pitch Hz"

step "the mount stops answering: the sound stops"
touch "$flag"
wait_until 20 test -e "$held" || fail "no read of the song came to be held"
wait_until 10 hears_silence "$rec" || fail "still sounding with the storage stuck: $(tail_stat "$rec" 0.4)"

step "Stop with the storage stuck: the clock goes on, About opens"
press "$stop_x" "$buttons_y"
clock_changes || fail "the clock stands still after Stop"
press 224 92
about="$(wait_other)" || fail "no About window"
[[ "$(title_of "$about")" == "About" ]] || fail "a window '$(title_of "$about")' instead of About"
"$work/close_window" "$about"
wait_no_other || fail "the About window stays"
clock_changes || fail "the clock stands still after About"

step "closing the window with the storage still stuck ends the program"
close_and_end

step "Open of a song on the stuck mount: the error box once the open's limit has passed"
rm -f "$held"
start_player "$work/app2.log"
open_song "$mount/other.mp3" || fail "Open"
opening="$EPOCHREALTIME"
box="$(wait_other)" || fail "no error box"
took="$(ms_since "$opening")"
echo "the error box came $took ms after the dialog closed"
test -e "$held" || fail "the open read nothing from the mount"
# (The dialog's close is seen up to a second late.)
((took >= open_limit_ms - 1000)) || fail "the error box came after $took ms, before the open's limit"
[[ "$(title_of "$box")" == "orrelin" ]] || fail "error box caption '$(title_of "$box")'"
timeout 5 xdotool windowfocus --sync "$box" key Return || fail "the error box takes no focus"
wait_no_other || fail "the error box stays"
clock_changes || fail "the clock stands still after the error box"
close_and_end
echo "PASS"
