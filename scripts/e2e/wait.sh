# Polling with a time limit, for conditions that take their time on a slow shared machine.
#   wait_until T CMD...   runs CMD every 0.1 s until it succeeds; fails once T seconds have passed

wait_until() {
  local end=$((${EPOCHREALTIME%.*} + $1))
  shift
  until "$@"; do
    ((${EPOCHREALTIME%.*} < end)) || return 1
    sleep 0.1
  done
}
