#!/usr/bin/env bash
# Runs every test that waits on time, a server or a process RUNS times in a row and prints, for each
# test that failed at least once, how often. A test that fails once in such a run is a fault of the
# test (or the code), never bad luck. Run after a build; CORES pins the run (and BUSY, a command run
# in a loop beside it, such as a build, to load the same cores).
#   repeat_timing_tests.sh [RUNS]        CORES=0,1 BUSY='...' repeat_timing_tests.sh 20
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20}"
timing='^(e2e_|media_pulse_|StallTest|OutputStall|OpenReadsTest|MpegDeviceTest|EngineSequences|SeekMeetsEnd|DryOutput|Scheduler|ApplicationScheduler|Timer|TrackBar|MediaPlayer|Playback\.|DesktopControl|DesktopOpens|BusObject|BusInterfaces|StartupOrder|Launchers|ZoneWatch|Clock/)'
log="$(mktemp -d /tmp/orrelin-repeat.XXXXXX)"
pin=()
[[ -z "${CORES:-}" ]] || pin=(taskset -c "$CORES")

busy_pid=""
set -m # the busy loop in a process group of its own, so it ends with all it started
if [[ -n "${BUSY:-}" ]]; then
  "${pin[@]}" bash -c "while :; do $BUSY; done" >"$log/busy.log" 2>&1 &
  busy_pid=$!
fi
trap '[[ -z "$busy_pid" ]] || kill -- -"$busy_pid" 2>/dev/null || true' EXIT

cd "$root/build"
jobs="$(nproc)"
[[ -z "${CORES:-}" ]] || jobs=$(( $(tr ',' '\n' <<<"$CORES" | wc -l) * 2 ))
for run in $(seq "$runs"); do
  "${pin[@]}" ctest -R "$timing" -j"$jobs" --timeout 600 --output-on-failure >"$log/run$run.log" 2>&1 || true
  failed="$(grep -E '^\s+[0-9]+ - .* \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)' "$log/run$run.log" | sed -E 's/^\s+[0-9]+ - //; s/ \(.*//' || true)"
  echo "run $run: $(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log/run$run.log")${failed:+: $(tr '\n' ' ' <<<"$failed")}"
  [[ -z "$failed" ]] || echo "$failed" >>"$log/failed"
done
echo "failures over $runs runs (logs in $log):"
if [[ -s "$log/failed" ]]; then sort "$log/failed" | uniq -c | sort -rn; else echo "  none"; fi
