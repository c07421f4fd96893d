#!/usr/bin/env bash
# The close of a playing song with the sound server stopped (SIGSTOP): 20 in a row, each within the
# limit (1.5 s: the close waits for the server at most 1 s) from the quit to the driver's exit.
#   pulse_close.sh DRIVER [LIMIT-MS]
# A limit the close cannot meet makes the check fail, and shows that a failing case ends within
# seconds: the server continued, the driver ended.
set -euo pipefail
driver="$1" limit="${2:-1500}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
source "$root/scripts/e2e/session.sh"
source "$root/tests/media/pulse/commands.sh"
work="$e2e_dir/work"
mkdir -p "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

sox -q -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 10 sine 440 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
start_sound

closes=()
for run in $(seq 20); do
  start_commands "$work/song.mp3"
  ask play
  [[ "$answer" == 0 ]] || fail "run $run: Play answered $answer"
  sleep 0.5
  kill -STOP "$e2e_pulse_pid"
  quit_commands
  kill -CONT "$e2e_pulse_pid"
  echo "run $run: the close took $took ms, the driver ended $ended ms after the quit"
  ((ended < limit)) || fail "run $run: the driver ended $ended ms after the quit, past the limit of $limit ms"
  closes+=("$ended")
done
echo "closes with the server stopped, quit to exit: $(printf '%s\n' "${closes[@]}" | sort -n | sed -n '1p;$p' | paste -sd' ' | awk '{ print "least " $1 " ms, most " $2 " ms" }')"
echo "PASS"
