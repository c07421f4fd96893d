#!/usr/bin/env bash
# Songs opened with the player from the file manager, as GIO's launchers do it: the program installed
# into a scratch prefix, a private session bus that starts it from the installed D-Bus service file,
# and the desktop entry the default for MP3 files. `gio open` starts the program through the bus and
# shows the song; a second one reaches the same program; the desktop entry's own command
# (`gapplication launch`) opens one too; a web address answers a bus error, a FIFO gives the Open
# command's error box, and Activate brings the window to the front.
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
build="${ORRELIN_BUILD:-$root/build}"
source "$root/tests/e2e/main_window_steps.bash"
source "$root/scripts/e2e/recording.sh"
id=io.github.orrelin.Orrelin

start_display
start_sound
start_window_manager
prefix="$e2e_dir/prefix"
build_close_window

step "the program installed into a scratch prefix, its entry the default for MP3 files"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
export XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_CONFIG_HOME="$e2e_dir/config" XDG_DATA_HOME="$e2e_dir/data"
export PATH="$prefix/bin:$PATH" # the entry's TryExec
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
printf '[Default Applications]\naudio/mpeg=%s.desktop\n' "$id" >"$XDG_CONFIG_HOME/mimeapps.list"
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$e2e_dir/bus</listen>
  <servicedir>$prefix/share/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
start_bus "$work/bus.conf"
[[ "$(gio mime audio/mpeg | head -1)" == *"$id.desktop"* ]] || fail "not the default: $(gio mime audio/mpeg)"

song() { # NAME PITCH TITLE
  sox -n -r 44100 -c 2 "$work/$1.wav" synth 3 sine "$2"
  lame --quiet --id3v1-only --tt "$3" "$work/$1.wav" "$work/$1.mp3"
}
song a 440 "A"
song b 660 "Bee, whose title is long"
song c 880 "C"
owner_pid() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID "$id" 2>/dev/null | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p'
}
served() { [[ -n "$(owner_pid)" ]]; }
mpris_title() {
  gdbus call --session --dest org.mpris.MediaPlayer2.orrelin --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player Metadata 2>/dev/null |
    sed -n "s/.*'xesam:title': <'\([^']*\)'>.*/\1/p"
}
title_is() { [[ "$(mpris_title)" == "$1" ]]; }
# Where the title label's lime text ends in the display panel.
title_right() { shot "$work/now.png"; lime_right "$work/now.png" 12 44 140 13; }
running() { # programs started from the scratch prefix
  local pid
  for pid in $(pgrep -x orrelin); do readlink -f "/proc/$pid/exe"; done | grep -cx "$prefix/bin/orrelin" || true
}
active_window() { xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*'; }
is_active() { (($(active_window) == $1)); }

step "gio open with no program running starts it through the bus and shows the song"
served && fail "a program serves before any start"
timeout 30 gio open "$work/a.mp3" || fail "gio open a.mp3"
wait_until 20 served || fail "nothing took the bus name"
app="$(owner_pid)"
e2e_pids+=("$app")
[[ "$(readlink -f /proc/$app/exe)" == "$prefix/bin/orrelin" ]] || fail "the bus started $(readlink -f /proc/$app/exe)"
find_main_window || fail "no window"
wait_until 10 title_is "A" || fail "the song's title is '$(mpris_title)'"
short="$(title_right)"
no_other || fail "a box came up"

step "Play is heard"
rec="$work/sink.wav"
record_sink "$rec"
press 36 20
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard after Play"
pitch_near "$pitch" 440 || fail "Play sounds at $pitch Hz, not at 440 Hz"

step "a second gio open reaches the same program, which shows that song"
timeout 30 gio open "$work/b.mp3" || fail "gio open b.mp3"
wait_until 10 title_is "Bee, whose title is long" || fail "the title is '$(mpris_title)'"
[[ "$(owner_pid)" == "$app" && "$(running)" == 1 ]] || fail "another program serves: $(owner_pid), $(running) running"
long="$(title_right)"
((long > short + 40)) || fail "the panel shows no longer title: its text ends at $long, was $short"

step "the desktop entry's command opens a song in the running program"
timeout 30 gapplication launch "$id" "file://$work/c.mp3" || fail "gapplication launch"
wait_until 10 title_is "C" || fail "the title is '$(mpris_title)'"
[[ "$(running)" == 1 ]] || fail "another program started"

step "a web address answers a bus error and nothing changes"
if timeout 30 gapplication launch "$id" "http://example.org/song.mp3" 2>"$work/http.err"; then
  fail "a web address was taken"
fi
grep -q "No local file" "$work/http.err" || fail "the error: $(cat "$work/http.err")"
sleep 0.5
no_other || fail "a box came up"
title_is "C" || fail "the title is now '$(mpris_title)'"

step "a FIFO named .mp3 gives the Open command's error box"
mkfifo "$work/pipe.mp3"
timeout 30 gapplication launch "$id" "file://$work/pipe.mp3" || fail "the launcher was held or refused"
dismiss_error_box

step "Activate brings the window to the front"
press 224 92 # About, which takes the focus
about="$(wait_other)" || fail "no About window"
wait_until 10 is_active "$about" || fail "the About window is not active: $(active_window)"
gdbus call --session --dest "$id" --object-path /io/github/orrelin/Orrelin \
  --method org.freedesktop.Application.Activate '{}' >/dev/null || fail "Activate"
wait_until 10 is_active "$wid" || fail "the main window is not active: $(active_window)"

step "closing the window ends the program"
"$work/close_window" "$wid"
gone() { ! kill -0 "$app" 2>/dev/null; }
wait_until 10 gone || fail "still running after close"
echo PASS
