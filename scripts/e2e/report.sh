# What a run says: its steps, and why it failed, with the program's output. Source it; player.sh does.
#   step TEXT    names the step that follows
#   fail TEXT    says FAIL and why, then the log of the program start_player started last (app_log),
#                when there is one; ends the run with status 1

app_log=""

step() { echo "-- $*"; }

fail() {
  echo "FAIL: $*" >&2
  [[ -z "$app_log" ]] || cat "$app_log" >&2 2>/dev/null || true
  exit 1
}
