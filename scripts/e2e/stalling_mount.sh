# A FUSE mount of a folder whose reads can be paced and made to stop answering
# (tests/e2e/stalling_fs.py). Source after session.sh.
#   mount_stalling [PACE]  serves $e2e_dir/store at $e2e_dir/mount, reads paced to PACE bytes a second
#                       when given; sets store, mount, flag (reads wait while it exists) and held (exists
#                       once a read was held; $held.answered has the time of the last answered read).
#                       Exits 77, saying why, where FUSE cannot run. The mount never outlives the test.
store="$e2e_dir/store" mount="$e2e_dir/mount" flag="$e2e_dir/stalled" held="$e2e_dir/held"
stalling_pid=""

skip() { echo "SKIP: $*"; exit 77; }

# The flag goes first, so no read stays held; the lazy unmount takes the mount away even while the
# program still holds a file there; then the server ends.
unmount_stalling() {
  rm -f "$flag" "$flag.after" "$flag.pace" "$flag.delay"
  fusermount -u -z "$mount" 2>/dev/null || true
  [[ -z "$stalling_pid" ]] || end_processes "$stalling_pid"
}

mount_stalling() {
  mkdir -p "$store" "$mount"
  trap 'unmount_stalling; e2e_cleanup' EXIT
  [[ -c /dev/fuse ]] || skip "there is no /dev/fuse here"
  { exec {fuse}<>/dev/fuse; } 2>/dev/null || skip "/dev/fuse cannot be opened here (no permission in this sandbox)"
  exec {fuse}>&-
  command -v fusermount >/dev/null || skip "fusermount is missing (Debian's fuse3)"
  /usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "/usr/bin/python3 has no fusepy (Debian's python3-fusepy)"
  /usr/bin/python3 "$root/tests/e2e/stalling_fs.py" "$store" "$mount" "$flag" "$held" "$@" >"$e2e_dir/fs.log" 2>&1 &
  stalling_pid=$!
  mounted() { grep -qs " $mount fuse" /proc/mounts; }
  settled() { mounted || ! kill -0 "$stalling_pid" 2>/dev/null; }
  wait_until 10 settled && mounted || skip "the FUSE mount does not come up here: $(tr '\n' ' ' <"$e2e_dir/fs.log")"
}
