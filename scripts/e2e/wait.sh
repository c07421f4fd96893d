# Polling with a time limit, for conditions that take their time on a slow shared machine.
#   wait_until T CMD...   runs CMD every 0.1 s until it succeeds; fails once T seconds have passed
#   wait_gone PID T       until the process has ended, looking every 20 ms; fails once T seconds have passed
#   ms_between FROM TO    the milliseconds from one EPOCHREALTIME to another; ms_since FROM, to now

wait_until() {
  local end=$((${EPOCHREALTIME%.*} + $1))
  shift
  until "$@"; do
    ((${EPOCHREALTIME%.*} < end)) || return 1
    sleep 0.1
  done
}

wait_gone() {
  local end=$((${EPOCHREALTIME/./} + $2 * 1000000))
  while kill -0 "$1" 2>/dev/null; do
    ((${EPOCHREALTIME/./} < end)) || return 1
    sleep 0.02
  done
}

ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f\n", (b - a) * 1000 }'; }
ms_since() { ms_between "$1" "$EPOCHREALTIME"; }
