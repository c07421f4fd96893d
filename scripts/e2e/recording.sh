# Reads the null sink's recording (record_sink: 44.1 kHz, 2 channels, 16 bits) while it grows.
#   recorded_seconds FILE      how much the recorder has written so far
#   tail_stat FILE SECONDS     "RMS FREQUENCY MAX" of the last SECONDS written (frequency from zero crossings)
#   span_stat FILE START N     the same of N frames from frame START
#   hears_tone FILE HZ         the last 0.4 s hold a clear tone within 4% of HZ
#   pitch_near HZ WANT         HZ is within 4% of WANT
#   hears_silence FILE         the last 0.4 s are silent
#   hears_sound FILE           the last 0.4 s hold sound of any kind
#   onset_pitch FILE T         waits up to T seconds for sound, then prints the pitch of what started
#   sound_from FILE FROM       the frame of the first sound at or after frame FROM
#   first_sound FILE           seconds from the recording's start to its first sound

source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

recording_rate=44100 recording_frame=4

# Where the samples start: after the "data" chunk's id and size.
recording_data() {
  local at
  at="$(grep -obUa -m1 data "$1" | head -1 | cut -d: -f1)"
  [[ -n "$at" ]] && echo $((at + 8))
}

recorded_frames() {
  local data size
  data="$(recording_data "$1")" || return 1
  size="$(stat -c %s "$1")"
  echo $(((size - data) / recording_frame))
}

recorded_seconds() { awk -v f="$(recorded_frames "$1")" -v r="$recording_rate" 'BEGIN { printf "%.3f\n", f / r }'; }

# "RMS FREQUENCY MAX" of FRAMES frames from frame START.
span_stat() { # FILE START FRAMES
  sox --ignore-length "$1" -n trim "${2}s" "${3}s" remix 1 stat 2>&1 |
    awk '/RMS +amplitude/ { rms = $3 } /Rough +frequency/ { hz = $3 } /Maximum amplitude/ { max = $3 }
         END { if (rms == "") exit 1; print rms, hz, max }'
}

tail_stat() {
  local frames length start
  frames="$(recorded_frames "$1")" || return 1
  length=$(awk -v s="$2" -v r="$recording_rate" 'BEGIN { print int(s * r) }')
  start=$((frames - length))
  ((start >= 0)) || return 1
  span_stat "$1" "$start" "$length"
}

hears_tone() {
  local rms hz max
  read -r rms hz max < <(tail_stat "$1" 0.4) || return 1
  awk -v rms="$rms" 'BEGIN { exit !(rms > 0.1) }' && pitch_near "$hz" "$2"
}

pitch_near() { awk -v got="$1" -v want="$2" 'BEGIN { exit !(got > want * 0.96 && got < want * 1.04) }'; }

hears_silence() {
  local rms hz max
  read -r rms hz max < <(tail_stat "$1" 0.4) || return 1
  awk -v max="$max" 'BEGIN { exit !(max < 0.01) }'
}

hears_sound() {
  local rms hz max
  read -r rms hz max < <(tail_stat "$1" 0.4) || return 1
  awk -v rms="$rms" 'BEGIN { exit !(rms > 0.1) }'
}

# The pitch of the sound that starts after the call, read from the recording 0.1 to 0.5 s after its
# onset (a window over the onset reads a lower pitch). The window is found in the recording, so a busy
# machine that reads late does not move it into a later part of the song.
onset_pitch() {
  local from onset
  from="$(recorded_frames "$1")" || return 1
  onset_found() { onset="$(sound_from "$1" "$from")"; }
  wait_until "$2" onset_found "$1" || return 1
  recorded_past() { (($(recorded_frames "$1") >= onset + recording_rate / 2)); }
  wait_until 10 recorded_past "$1" || return 1
  span_stat "$1" "$((onset + recording_rate / 10))" "$((recording_rate * 2 / 5))" | awk '{ print $2 }'
}

# The frame of the first sound at or after frame FROM, among the frames recorded so far; fails while
# there is none. The silence effect drops everything before the first sample above 1%; what is left
# tells where it was. Both lengths are of the same frames: a recording still growing would otherwise
# gain between the two reads, and its sound would seem to start that much earlier.
sound_from() {
  local frames rest
  frames="$(recorded_frames "$1")" || return 1
  ((frames > $2)) || return 1
  rest="$(sox --ignore-length "$1" -n trim "${2}s" "$((frames - $2))s" silence 1 1s 1% stat 2>&1 | awk '/Length/ { print $3 }')"
  [[ -n "$rest" ]] && awk -v f="$frames" -v rate="$recording_rate" -v r="$rest" 'BEGIN { if (r <= 0) exit 1; printf "%d\n", f - r * rate }'
}

first_sound() {
  local at
  at="$(sound_from "$1" 0)" && awk -v a="$at" -v rate="$recording_rate" 'BEGIN { printf "%.4f\n", a / rate }'
}
