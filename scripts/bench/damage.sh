#!/usr/bin/env bash
# How much of each damaged, joined or odd file is heard through the media service, against ffmpeg's
# decoder on the same file in the same run (milliseconds decoded, and the loudest sample: the tone
# is made at half of full scale, so a burst of noise shows as a peak far above 16384). Installs
# ffmpeg for this only.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD:-$root/build}"
bash "$root/scripts/setup.sh" ffmpeg
cmake --build "$build" -j2 --target heard_frames >/dev/null
work="$(mktemp -d /tmp/orrelin-damage.XXXXXX)"
trap 'rm -rf "$work"' EXIT

tone() { # NAME SECONDS RATE CHANNELS LAME-OPTIONS...
  local name="$1" seconds="$2" rate="$3" channels="$4"
  shift 4
  sox -q -n -r "$rate" -c "$channels" -b 16 "$work/$name.wav" synth "$seconds" sine 440 vol 0.5
  lame --quiet "$@" "$work/$name.wav" "$work/$name.mp3"
}
zeros() { head -c "$1" /dev/zero; }
# Junk that starts like MPEG-1 layer II frames at 48 kHz: a header, then 600 bytes of pattern.
other_layer_junk() {
  local i pattern
  for ((i = 0; i < $1; i++)); do
    pattern="$(printf "orrelin $i %04d " $(seq 60))"
    printf '\xff\xfd\x94\x00%s' "${pattern:0:600}"
  done
}
# NAME, then the bytes to put in at the middle of the tone (stdin); OVER=1 lays them over it instead.
damaged() {
  local song="$work/tone.mp3" size middle
  size="$(stat -c %s "$song")"
  middle=$((size / 2))
  cat >"$work/insert"
  local skip=0
  [[ "${OVER:-0}" == 1 ]] && skip="$(stat -c %s "$work/insert")"
  { head -c "$middle" "$song"; cat "$work/insert"; tail -c +$((middle + skip + 1)) "$song"; } >"$work/$1.mp3"
}

tone tone 5 44100 2 -b 128
tone at48 3 48000 2 -b 128
tone mono22 2 22050 1 -b 64
zeros 300 | damaged zeros300
zeros 4096 | damaged zeros4k
zeros 40960 | damaged zeros40k
zeros 20480 | OVER=1 damaged zeros20k_over
other_layer_junk 8 | damaged layer2junk
other_layer_junk 30 | OVER=1 damaged layer2junk_over
cat "$work/tone.mp3" "$work/at48.mp3" >"$work/joined48.mp3"
cat "$work/tone.mp3" "$work/mono22.mp3" >"$work/joined_mono22.mp3"
sox -q -n -r 44100 -c 2 -b 16 "$work/noise.wav" synth 3 whitenoise vol 0.5
cp "$work/noise.wav" "$work/noise_wav.mp3"

files=(tone zeros300 zeros4k zeros40k zeros20k_over layer2junk layer2junk_over joined48 joined_mono22 noise_wav)
printf "%-16s %13s %8s %10s %8s %8s\n" file ours_ms peak ffmpeg_ms peak diff_ms
for name in "${files[@]}"; do
  read -r _ ours peak < <("$build/bench/media/heard_frames" "$work/$name.mp3")
  [[ "$ours" == refused ]] && ours="refused($peak)" peak=-
  theirs=-1 their_peak=-
  if ffmpeg -nostdin -y -v quiet -i "$work/$name.mp3" -f s16le -ac 2 -ar 44100 "$work/ff.raw" 2>/dev/null; then
    read -r theirs their_peak < <(od -An -v -t d2 -w2 "$work/ff.raw" |
      awk '{ v = $1 < 0 ? -$1 : $1; if (v > p) p = v; n++ } END { printf "%d %d\n", n / 2 * 1000 / 44100, p }')
  fi
  diff=-
  [[ "$ours" =~ ^[0-9]+$ && "$theirs" -ge 0 ]] && diff=$((ours - theirs))
  printf "%-16s %13s %8s %10s %8s %8s\n" "$name" "$ours" "$peak" "$theirs" "$their_peak" "$diff"
done
