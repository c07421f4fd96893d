#!/usr/bin/env bash
# How far the track bar's thumb trails the audio heard. The player plays a tone to a private
# PulseAudio null sink whose monitor is recorded; the screen is read as fast as it can be. Each time
# the thumb's centre steps to the next pixel, the position has just crossed that pixel's boundary
# (known from the bar's geometry); the audio heard by then is the wall time since the first sound on
# the monitor. The difference is the trail. Prints figures; fails only when a run could not be made.
#   scripts/bench/playback_trail.sh [SECONDS]    ($ORRELIN: the program, default build/app/orrelin)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export ORRELIN="${ORRELIN:-$root/build/app/orrelin}"
seconds="${1:-30}"
source "$root/scripts/e2e/player.sh"
source "$root/scripts/e2e/recording.sh"

sox -n -r 44100 -c 2 "$work/tone.wav" synth $((seconds + 10)) sine 440 vol 0.5
lame --quiet -b 128 "$work/tone.wav" "$work/tone.mp3"

start_display
start_sound
rec="$work/sink.wav"
# A short capture latency keeps the recording close behind the sink, which tightens the bound below.
PULSE_LATENCY_MSEC=10 record_sink "$rec"
start_player "$work/app.log"
open_song "$work/tone.mp3"
wait_no_other

# Reads the thumb's row off the screen every 2 ms, far finer than screenshots allow. One line a reading:
# screen read from, to (wall seconds), thumb centre; then when the recording held how many bytes.
cc -O2 -o "$work/thumb_reader" -x c - -lX11 <<'C'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc != 6) return 2;
    const int x = atoi(argv[1]), y = atoi(argv[2]), width = atoi(argv[3]);
    const double end = now() + atof(argv[4]);
    Display* d = XOpenDisplay(NULL);
    if (!d) return 2;
    const struct timespec pause = {0, 2000000};
    while (now() < end) {
        const double from = now();
        XImage* row = XGetImage(d, DefaultRootWindow(d), x, y, width, 1, AllPlanes, ZPixmap);
        const double to = now();
        if (!row) return 1;
        int left = -1, right = -1;
        for (int i = 0; i < width; ++i)
            if ((XGetPixel(row, i, 0) & 0xffffff) != 0x800000) {
                if (left < 0) left = i;
                right = i;
            }
        XDestroyImage(row);
        struct stat file;
        const double at = now();
        if (left >= 0 && stat(argv[5], &file) == 0)
            printf("%.6f %.6f %d %.6f %lld\n", from, to, (left + right) / 2, at, (long long)file.st_size);
        nanosleep(&pause, NULL);
    }
    return 0;
}
C

press 36 20
"$work/thumb_reader" $((wx + thumb_bar_x + 2)) $((wy + thumb_bar_y + 3)) 141 "$seconds" "$rec" >"$work/readings"
press 96 20
onset="$(first_sound "$rec")"

# The recording lags the sink by its buffering, so its start is at most min(when - frames / rate).
# Centre c (bar of 145: travel from 7, 130 pixels for 0..99999, which span the whole song) is reached
# at (c - 7.5) / 130 of the song's length.
awk -v song="$((seconds + 10))" -v rate="$recording_rate" -v frame="$recording_frame" -v data="$(recording_data "$rec")" -v onset="$onset" '
  { from[NR] = $1; to[NR] = $2; c[NR] = $3 + 2; start = $4 - ($5 - data) / frame / rate
    if (NR == 1 || start < rec_start) rec_start = start
    if (NR == 1 || start > rec_late) rec_late = start }
  END {
    for (i = 2; i <= NR; i++) {
      gap += to[i] - to[i - 1]
      if (c[i] != c[i - 1] + 1) continue
      at = ((from[i - 1] + to[i - 1]) + (from[i] + to[i])) / 4
      heard = at - rec_start - onset
      trail = heard - (c[i] - 7.5) * song / 130
      sum += trail; n++
      if (n == 1 || trail < lo) lo = trail
      if (n == 1 || trail > hi) hi = trail
    }
    if (n == 0) { print "no thumb steps seen" > "/dev/stderr"; exit 1 }
    printf "thumb trail behind the audio heard: mean %.0f ms, min %.0f ms, max %.0f ms over %d pixel steps\n",
      1000 * sum / n, 1000 * lo, 1000 * hi, n
    printf "screen read every %.0f ms (each step is known to within half of that); recorder buffering spread %.0f ms\n",
      1000 * gap / (NR - 1), 1000 * (rec_late - rec_start)
  }' "$work/readings"
