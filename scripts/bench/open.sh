#!/usr/bin/env bash
# The open's figures for songs of any length (bench/media/OpenBench.cpp), each beside bare libmpg123's
# open and scan of the same file in the same run: a minute, an hour and ten hours with no Info header
# (frames of one bit rate), a minute whose ID3v2 tag holds a 10 MB picture, a 3-minute song and an
# hour as LAME makes them by default (an Info header; the hour also at a variable rate, with a Xing
# header), warm in the page cache; then the hour on a FUSE share that serves 8 MB a second
# (tests/e2e/stalling_fs.py), and the 3-minute song on one that serves 40 KB a second, where FUSE
# runs. BEFORE=OPEN_BENCH runs another build's open_bench on the same files in the same run, after
# each of this build's (the local songs only).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD:-$root/build}"
cmake --build "$build" -j2 --target open_bench >/dev/null
source "$root/scripts/e2e/session.sh"

sox -q -n -r 44100 -c 2 -b 16 "$work/minute.wav" synth 60 sine 440 vol 0.5
lame --quiet -b 128 -t "$work/minute.wav" "$work/minute.mp3"
lame --quiet -b 32 -t "$work/minute.wav" "$work/minute32.mp3"
lame --quiet -b 128 "$work/minute.wav" "$work/info.mp3"
for _ in $(seq 60); do cat "$work/minute.mp3"; done >"$work/hour.mp3"
sox -q -n -r 44100 -c 2 -b 16 "$work/three.wav" synth 180 sine 440 vol 0.5
lame --quiet -b 128 --id3v1-only --tt "Three Minutes" "$work/three.wav" "$work/three.mp3"
rm -f "$work/three.wav"
sox -q -n -r 44100 -c 2 -b 16 "$work/hour.wav" synth 3600 sine 440 vol 0.5
lame --quiet -b 128 -q 9 "$work/hour.wav" "$work/hourcbr.mp3" &
lame --quiet -V 2 -q 9 "$work/hour.wav" "$work/hourvbr.mp3"
wait
rm -f "$work/hour.wav"
for _ in $(seq 600); do cat "$work/minute32.mp3"; done >"$work/tenhours.mp3"
# An ID3v2.3 tag of one APIC frame, 10 MB of picture.
python3 - "$work/info.mp3" "$work/pictured.mp3" <<'PY'
import os, struct, sys
picture = b"\0image/jpeg\0\3\0" + os.urandom(10 << 20)
frame = b"APIC" + struct.pack(">I", len(picture)) + b"\0\0" + picture
size = len(frame)
syncsafe = bytes([(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127])
with open(sys.argv[2], "wb") as out:
    out.write(b"ID3\3\0\0" + syncsafe + frame + open(sys.argv[1], "rb").read())
PY
cat "$work"/*.mp3 >/dev/null # warm

# Each song through this build's bench, then through BEFORE's when given.
bench() {
  for song in "$@"; do
    echo "-- this build"
    "$build/bench/media/open_bench" "$song"
    if [[ -n "${BEFORE:-}" ]]; then
      echo "-- $BEFORE"
      "$BEFORE" "$song"
    fi
  done
}

echo "== local, warm"
bench "$work/minute.mp3" "$work/hour.mp3" "$work/tenhours.mp3" "$work/pictured.mp3" "$work/three.mp3" \
  "$work/hourcbr.mp3" "$work/hourvbr.mp3"

echo "== on a FUSE share at 8 MB/s"
source "$root/scripts/e2e/stalling_mount.sh"
skip() { echo "not measured: $*"; exit 0; }
mount_stalling 8000000
# The bare scan of an hour takes minutes here, and so does the other build's first far seek in a song
# with an Info header: this build alone, without the bare baseline.
cp "$work/hour.mp3" "$work/hourcbr.mp3" "$work/hourvbr.mp3" "$work/three.mp3" "$store/"
export OPEN_BENCH_BARE=0
BEFORE="" bench "$mount/hour.mp3" "$mount/hourcbr.mp3" "$mount/hourvbr.mp3"

echo "== on a FUSE share at 40 KB/s"
echo 40000 >"$flag.pace"
BEFORE="" bench "$mount/three.mp3"
