# Private display and sound server for end-to-end runs. Source it once, then call the functions;
# everything started here is stopped by the EXIT trap it installs, also what a test stopped
# (SIGSTOP), and within seconds whatever it was doing. Sets e2e_dir, the run's scratch folder
# (removed at exit), and work, a folder in it for the run's own files.
#   start_display       Xvfb on a free display number; exports DISPLAY
#   start_sound         PulseAudio with one null sink "orrelin_null" as default; exports PULSE_SERVER
#   record_sink FILE    records the null sink's monitor to FILE (WAV) in the background, from when
#                       samples come in; sets record_pid
#   stop_sound          stops the sound server early (to test its loss)
#   start_bus [CONFIG]  a private D-Bus session bus, by the session's own configuration or by CONFIG
#                       (which listens at $e2e_dir/bus); exports DBUS_SESSION_BUS_ADDRESS. Programs the
#                       bus starts get the environment of that moment
#   start_window_manager  openbox on the display, a reparenting window manager; returns once it manages

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"

e2e_pids=()
e2e_dir="$(mktemp -d /tmp/orrelin-e2e.XXXXXX)"
work="$e2e_dir/work"
mkdir "$work"

# A stopped process takes no signal but KILL until it is continued; one that does not end when asked
# is killed.
end_processes() {
  local pid
  for pid in "$@"; do
    kill -CONT "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
  for pid in "$@"; do
    wait_gone "$pid" 3 || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

e2e_cleanup() {
  end_processes "${e2e_pids[@]}"
  rm -rf "$e2e_dir"
}
trap e2e_cleanup EXIT

start_display() {
  local fifo="$e2e_dir/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$e2e_dir/xvfb.log" 2>&1 &
  e2e_pids+=($!)
  local number
  read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$number"
}

start_sound() {
  export XDG_RUNTIME_DIR="$e2e_dir/runtime" HOME="$e2e_dir/home"
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
    -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=orrelin_null rate=44100 channels=2" \
    -L "module-always-sink" \
    >"$e2e_dir/pulse.log" 2>&1 &
  e2e_pulse_pid=$!
  e2e_pids+=($e2e_pulse_pid)
  local i
  for i in $(seq 100); do
    pactl info >/dev/null 2>&1 && { pactl set-default-sink orrelin_null; return 0; }
    sleep 0.1
  done
  echo "PulseAudio did not start" >&2
  return 1
}

record_sink() {
  parec --device=orrelin_null.monitor --file-format=wav --rate=44100 --channels=2 "$1" \
    >>"$e2e_dir/parec.log" 2>&1 &
  record_pid=$!
  e2e_pids+=($record_pid)
  # An idle null sink sleeps through a long block before it serves a new recorder; what plays
  # meanwhile never reaches the recording. Returns once samples come in.
  local i
  for i in $(seq 100); do
    (($(stat -c %s "$1" 2>/dev/null || echo 0) > 44)) && return 0
    sleep 0.1
  done
  echo "the recorder got nothing" >&2
  return 1
}

stop_sound() {
  end_processes "$e2e_pulse_pid"
}

start_bus() {
  local address="$e2e_dir/bus.address"
  local config=(--session --address="unix:path=$e2e_dir/bus")
  [[ $# -eq 0 ]] || config=(--config-file="$1")
  dbus-daemon "${config[@]}" --nofork --nopidfile \
    --print-address=3 3>"$address" >"$e2e_dir/bus.log" 2>&1 &
  e2e_pids+=($!)
  local i
  for i in $(seq 100); do
    [[ -s "$address" ]] && { DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$address")"; export DBUS_SESSION_BUS_ADDRESS; return 0; }
    sleep 0.1
  done
  echo "the session bus did not start" >&2
  return 1
}

start_window_manager() {
  openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$e2e_dir/openbox.log" 2>&1 &
  e2e_pids+=($!)
  wait_until 10 managed || { echo "the window manager did not start" >&2; return 1; }
}
