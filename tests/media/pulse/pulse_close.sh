#!/usr/bin/env bash
# Stop and the close of a playing song with the sound server stopped (SIGSTOP): 20 runs in a row,
# each command answering within the command limit (media_limits command, with the slack for what
# follows its deadline; what the machine kept the driver waiting for a processor is not the program's),
# the driver ending soon after the close; the longest of each is printed.
#   pulse_close.sh DRIVER LIMITS [BOUND-MS]
# A bound the commands cannot meet, in place of the limit's, makes the check fail, and shows that a
# failing case ends within seconds: the server continued, the driver ended.
set -euo pipefail
driver="$1" limits="$2"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
source "$root/scripts/e2e/session.sh"
source "$root/scripts/e2e/report.sh"
source "$root/tests/media/pulse/commands.sh"
bound="${3:-$command_bound_ms}"
exit_ms=500 # from the close's answer to the driver's exit, the program's own end


# COMMAND, with the server stopped while the song plays; sets answer, took and queued.
frozen() {
  sleep 0.5
  kill -STOP "$e2e_pulse_pid"
  if [[ "$1" == quit ]]; then quit_commands; else ask "$1"; fi
  kill -CONT "$e2e_pulse_pid"
}

sox -q -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 10 sine 440 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
start_sound

stops=() closes=()
for run in $(seq 20); do
  start_commands "$work/song.mp3"
  ask play
  [[ "$answer" == 0 ]] || fail "run $run: Play answered $answer"
  frozen stop
  within_bound "$bound" || fail "run $run: Stop took $took ms ($queued ms of them waiting for a processor), past $bound ms"
  stops+=("$took") stop_queued="$queued"
  # The Stop lost the output; the next Play opens it again, and the close meets a stopped server.
  ask play
  [[ "$answer" == 0 ]] || fail "run $run: Play answered $answer once the server answers again"
  frozen quit
  echo "run $run: Stop took ${stops[-1]} ms ($stop_queued waiting for a processor), the close $took ms ($queued), the driver ended $ended ms after the quit"
  within_bound "$bound" || fail "run $run: the close took $took ms ($queued ms of them waiting for a processor), past $bound ms"
  ((ended < bound + exit_ms)) || fail "run $run: the driver ended $ended ms after the quit"
  closes+=("$took")
done
longest() { printf '%s\n' "$@" | sort -g | tail -1; }
echo "with the server stopped, 20 runs: longest Stop $(longest "${stops[@]}") ms, longest close $(longest "${closes[@]}") ms (bound $bound ms)"
echo "PASS"
