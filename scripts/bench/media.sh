#!/usr/bin/env bash
# The media service's figures: open, seek, position query and stop latencies (bench/media), and the CPU
# time to play 60 s through a private PulseAudio null sink against audacious' headless mode on the
# same file and sink, in the same run. Installs audacious for this only.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD:-$root/build}"
bash "$root/scripts/setup.sh" audacious
cmake --build "$build" -j2 --target media_bench PlayDriver >/dev/null
source "$root/scripts/e2e/session.sh"

tone() { # NAME SECONDS LAME-OPTIONS...
  local name="$1" seconds="$2"
  shift 2
  sox -q -n -r 44100 -c 2 -b 16 "$work/$name.wav" synth "$seconds" sine 440 sine 660 vol 0.4
  lame --quiet "$@" "$work/$name.wav" "$work/$name.mp3"
  rm "$work/$name.wav"
}
tone info 600 -V 2
tone noinfo 600 -b 192 -t
tone minute 60 -b 192

start_sound
echo "== latencies (10-minute files)"
"$build/bench/media/media_bench" "$work/info.mp3" "$work/noinfo.mp3"

cpu_of() { # COMMAND...: user + system seconds of the command and its children
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  tail -1 "$work/time" | awk '{ printf "%.3f\n", $1 + $2 }'
}

echo "== CPU to play 60 s through the null sink"
ours="$(cpu_of "$build/tests/media/PlayDriver" end "$work/minute.mp3")"
theirs="$(cpu_of audacious -H -q "$work/minute.mp3")"
echo "orrelin media service: $ours s"
echo "audacious -H -q:       $theirs s"
awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "ratio: %.2f (target at most 1.2)\n", a / b }'
