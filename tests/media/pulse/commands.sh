# The driver taking commands one at a time, through two pipes (PlayDriver commands). Source after
# scripts/e2e/session.sh and report.sh, with driver (the PlayDriver) and limits (media_limits) set.
# Every wait ends within seconds, and the driver is among the processes the session's cleanup ends.
#   start_commands SONG   starts the driver on SONG; sets driver_pid
#   ask COMMAND           sets answer, took (the milliseconds the driver measured) and queued (the
#                         part of them its commanding thread waited for a processor)
#   quit_commands         closes the song and ends the driver; sets answer and took (the close's) and
#                         ended (milliseconds from quit to the driver's exit)
#   within_bound [MS]     took, less what the machine kept the driver waiting for a processor, is under
#                         MS, by default command_bound_ms: the command limit, and the slack for what
#                         follows its deadline (which waits on nothing)

command_limit_ms="$("$limits" command)"
command_bound_ms=$((command_limit_ms + 100))
within_bound() { awk -v t="$took" -v q="$queued" -v b="${1:-$command_bound_ms}" 'BEGIN { exit !(t - q < b) }'; }

start_commands() {
  rm -f "$work/to" "$work/from"
  mkfifo "$work/to" "$work/from"
  "$driver" commands "$1" <"$work/to" >"$work/from" &
  driver_pid=$!
  e2e_pids+=("$driver_pid")
  # Both ends opened for reading and writing: no open waits for the driver, nor a write fails.
  exec {to_driver}<>"$work/to" {from_driver}<>"$work/from"
}

ask() {
  echo "$1" >&"$to_driver"
  read -r -t 10 answer took queued <&"$from_driver" || fail "no answer to $1 within 10 s"
}

# (A recorder started meanwhile holds the pipe open too: the driver sees no end of its input.)
quit_commands() {
  local quitting="$EPOCHREALTIME"
  ask quit
  wait_gone "$driver_pid" 10 || fail "the driver does not end after its close"
  ended="$(ms_since "$quitting")"
  exec {to_driver}>&- {from_driver}<&-
}
