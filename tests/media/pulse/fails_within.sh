#!/usr/bin/env bash
# Passes when COMMAND, a check set up to fail, fails within SECONDS and leaves none of its processes
# behind (it runs in a session of its own; what is left of it is killed and named).
#   fails_within.sh SECONDS COMMAND...
set -uo pipefail
seconds="$1"
shift
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/scripts/e2e/wait.sh"
began="$EPOCHREALTIME"
setsid "$@" &
session=$!
if ! wait_gone "$session" "$seconds"; then
  kill -KILL -- "-$session" 2>/dev/null
  echo "FAIL: still running after $seconds s" >&2
  exit 1
fi
wait "$session"
status=$?
took="$(awk -v a="$began" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f\n", b - a }')"
left="$(pgrep -s "$session" || true)"
if [[ -n "$left" ]]; then
  ps -o pid,stat,args -p "$(paste -sd, <<<"$left")" >&2
  kill -KILL -- "-$session" 2>/dev/null
  echo "FAIL: processes left behind" >&2
  exit 1
fi
((status != 0)) || { echo "FAIL: the check passed" >&2; exit 1; }
echo "the failing check ended in $took s (status $status), nothing left behind"
echo "PASS"
