# What the threads of a live process cost: source it, then
#   thread_counters PID > FILE           one line a thread: tid, name, CPU nanoseconds, wake-ups so far
#   thread_rates BEFORE AFTER SECONDS     one line a thread in both: tid, name, % of a core, wake-ups a second
#   rates_of PID SECONDS > FILE          the rates over the next SECONDS
#   ui_wakeups RATES PID / all_wakeups RATES / all_cpu RATES    figures of a rates file
#   ui_cost RATES PID                    the user-interface thread's milliseconds of CPU a wake-up
# A wake-up is a voluntary context switch: the thread slept (in poll, on a futex) and was woken.
# CPU time comes from schedstat, in nanoseconds, as the clock-tick counts of /proc/PID/stat are too
# coarse for a process that is nearly idle.

thread_counters() {
  local task
  for task in /proc/"$1"/task/*; do
    [[ -d "$task" ]] || continue
    printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm")" "$(cut -d' ' -f1 "$task/schedstat")" \
      "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
  done 2>/dev/null
}

thread_rates() {
  awk -v s="$3" 'NR == FNR { cpu[$1] = $3; woken[$1] = $4; next }
    ($1 in cpu) { printf "%s %s %.4f %.2f\n", $1, $2, ($3 - cpu[$1]) / 1e7 / s, ($4 - woken[$1]) / s }' "$1" "$2"
}

rates_of() {
  local before after
  before="$(mktemp)" after="$(mktemp)"
  thread_counters "$1" >"$before"
  sleep "$2"
  thread_counters "$1" >"$after"
  thread_rates "$before" "$after" "$2"
  rm -f "$before" "$after"
}

ui_wakeups() { awk -v ui="$2" '$1 == ui { printf "%.2f\n", $4 }' "$1"; }
all_wakeups() { awk '{ n += $4 } END { printf "%.2f\n", n }' "$1"; }
ui_cost() { awk -v ui="$2" '$1 == ui { if ($4 > 0) printf "%.3f\n", $3 * 10 / $4; else print "n/a" }' "$1"; }
all_cpu() { awk '{ c += $3 } END { printf "%.4f\n", c }' "$1"; }
# "name wake-ups/s (cpu %)" for each thread, on one line.
per_thread() { awk '{ printf "%s %.1f/s (%.3f %%)  ", $2, $4, $3 }' "$1"; }
