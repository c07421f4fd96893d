#!/usr/bin/env bash
# A song on a slow share that answers: a FUSE mount (tests/e2e/stalling_fs.py) serving 8 MB a second.
# A one-hour song with no Info header opens with no error box, its tag shows and 440 Hz is heard: the
# open reads its start and its tag, not the hour. A 192 kbps song on a link of twice its rate, which
# the play's reads and the background scan's share, plays without a gap. A share that falls silent in the middle of an open
# gives the error box the open's limit (media_limits storage_silence) after its last answered read,
# however long the reads before took. Skips (77), saying why, where FUSE cannot run.
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/tests/e2e/main_window_steps.bash"
source "$root/scripts/e2e/recording.sh"
source "$root/scripts/e2e/stalling_mount.sh"
rec="$work/sink.wav"
open_limit_ms="$("${ORRELIN_BUILD:-$root/build}/tests/media/media_limits" storage_silence)"

mount_stalling 8000000

# An hour made from a minute (frames of one bit rate, no Info header), its ID3v1 tag at the end.
sox -n -r 44100 -c 2 "$work/minute.wav" synth 60 sine 440 vol 0.5
lame --quiet -b 128 -t "$work/minute.wav" "$work/minute.mp3"
lame --quiet -b 128 -t --id3v1-only --tt "E2E Title" --tg Rock "$work/minute.wav" "$work/tagged.mp3"
for _ in $(seq 60); do cat "$work/minute.mp3"; done >"$store/hour.mp3"
tail -c 128 "$work/tagged.mp3" >>"$store/hour.mp3"
cp "$work/minute.mp3" "$store/minute.mp3"
# Three minutes at 192 kbps as LAME makes them by default (an Info header).
sox -n -r 44100 -c 2 "$work/link.wav" synth 180 sine 440 vol 0.5
lame --quiet -b 192 "$work/link.wav" "$store/link.mp3"
rm -f "$work/link.wav"
# An hour as LAME makes it by default (an Info header): 440 Hz, its last six minutes 660 Hz. Mono at
# 22.05 kHz, quick to make.
sox -n -r 22050 -c 1 "$work/first.wav" synth 3240 sine 440 vol 0.5
sox -n -r 22050 -c 1 "$work/last.wav" synth 360 sine 660 vol 0.5
sox "$work/first.wav" "$work/last.wav" "$work/infohour.wav"
lame --quiet -b 64 "$work/infohour.wav" "$store/infohour.mp3"
rm -f "$work/first.wav" "$work/last.wav" "$work/infohour.wav"

start_display
start_sound
record_sink "$rec"
build_close_window
start_player "$work/app.log"
shot "$work/start.png"

step "the one-hour song on the share opens: no box, its tag shows, 440 Hz is heard"
open_song "$mount/hour.mp3" || fail "Open"
opening="$EPOCHREALTIME"
sleep 1
no_other || fail "a window came up after the open: $(title_of "$(others | head -1)")"
shot "$work/opened.png"
before="$(lime_right "$work/start.png" 12 44 80 13)" after="$(lime_right "$work/opened.png" 12 44 80 13)"
((after > before + 15)) || fail "the title does not show: its text ends at $after, was $before"
press 36 20
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard after Play"
pitch_near "$pitch" 440 || fail "Play gave $pitch Hz"
press 96 20

step "a far seek right after the open of a LAME-default hour on the share: the target's pitch is heard at once"
open_song "$mount/infohour.mp3" || fail "Open"
press 36 20
pitch="$(onset_pitch "$rec" 15)" || fail "nothing heard after Play"
pitch_near "$pitch" 440 || fail "Play gave $pitch Hz"
# The thumb runs from 7 to 137 over the song: 94 % in is 3384 s, in the last six minutes.
drag_thumb 129
dropped="$EPOCHREALTIME"
wait_until 5 hears_tone "$rec" 660 || fail "no 660 Hz after the far seek: $(tail_stat "$rec" 0.4)"
heard_ms="$(ms_since "$dropped")"
echo "660 Hz heard (0.4 s of it recorded) $heard_ms ms after the thumb was dropped"
((heard_ms <= 1400)) || fail "the target's pitch came $heard_ms ms after the drop"
press 96 20

step "a 192 kbps song on a link of 48 KB/s, twice its rate, that the play's reads and the scan's share plays 30 s without a gap"
echo 48000 >"$flag.pace"
open_song "$mount/link.mp3" || fail "Open"
from="$(recorded_frames "$rec")"
press 36 20
onset_found() { onset="$(sound_from "$rec" "$from")"; }
wait_until 15 onset_found || fail "nothing heard after Play"
heard_30s() { (($(recorded_frames "$rec") >= onset + 30 * recording_rate)); }
wait_until 45 heard_30s || fail "the recording does not reach 30 s"
# Stretches of 30 ms or more with no sample above 1 % of full scale, in the 30 s from the onset.
gaps="$(sox --ignore-length "$rec" -t raw -e signed -b 16 -c 2 - trim "${onset}s" "$((30 * recording_rate))s" |
  python3 -c '
import array, sys
samples = array.array("h", sys.stdin.buffer.read())
window, quiet, run, gaps, silent, where = 441 * 2, 328, 0, 0, 0, []
for at in range(0, len(samples) - window + 1, window):
    if max(abs(s) for s in samples[at:at + window]) < quiet:
        run += 1
    else:
        if run >= 3:
            gaps += 1
            silent += run
            where.append("%.2f s" % ((at // window - run) / 100))
        run = 0
print(gaps, silent * 10, " ".join(where))')"
read -r gap_count gap_ms gap_places <<<"$gaps"
echo "30 s of play on the 48 KB/s link: $gap_count gaps, $gap_ms ms of silence in all ${gap_places:+(at $gap_places from the onset)}"
((gap_count == 0)) || fail "the play had $gap_count gaps ($gap_ms ms) on the shared link"
press 96 20
rm -f "$flag.pace"

step "the share falls silent in the middle of an open: the box the open's limit after its last answered read"
# The reads before the silence take a time set here, whatever their sizes and the machine: they are
# answered one at a time, each read_delay after the one before, so they span at least
# (answered_reads - 1) * read_delay, more than the box's margin below the limit. A box timed from the
# open's start would come that much early. The open of this song (no Info header) makes three reads:
# the stream's start, the rest of what its length from the start needs, the tags at the end; the
# silence falls after the second.
answered_reads=2 read_delay=1.2
echo "$read_delay" >"$flag.delay"
# Only the song's own reads count: a read of the song before, whose threads the open leaves behind,
# may still be answered after the song's last, while the open already counts the silence.
echo "$answered_reads /minute.mp3" >"$flag.after"
open_song "$mount/minute.mp3" || fail "Open"
box="$(wait_until 20 test -e "$flag" && wait_other)" || fail "no error box"
boxed="$EPOCHREALTIME"
mapfile -t counted <"$held.counted"
since_last="$(ms_between "${counted[-1]}" "$boxed")" span="$(ms_between "${counted[0]}" "${counted[-1]}")"
echo "the error box came $since_last ms after the last answered read; the ${#counted[@]} reads before the silence spanned $span ms"
((${#counted[@]} == answered_reads)) || fail "the share answered ${#counted[@]} reads, not $answered_reads"
set_up_span="$(awk -v n="$answered_reads" -v d="$read_delay" 'BEGIN { printf "%.0f\n", (n - 1) * d * 1000 }')"
((span >= set_up_span)) || fail "the reads before the silence spanned $span ms, less than the $set_up_span ms set up"
((since_last >= open_limit_ms - 500 && since_last <= open_limit_ms + 1500)) || fail "the box came $since_last ms after the last answer"
[[ "$(title_of "$box")" == "orrelin" ]] || fail "error box caption '$(title_of "$box")'"
rm -f "$flag" "$flag.delay"
timeout 5 xdotool windowfocus --sync "$box" key Return || fail "the error box takes no focus"
wait_no_other || fail "the error box stays"
close_main_window
echo PASS
