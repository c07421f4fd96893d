#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the tree (scripts/package.sh) and checks what a
# Debian user gets: lintian finds no error and no warning, the package holds exactly the files the
# install puts under /usr (plus Debian's copyright and changelog), its control fields name what the
# program needs at run time, and, unpacked into a scratch folder with nothing installed, the program
# starts, loads its media module from its packaged place and plays a song.
#   check_package.sh SOURCE_DIR
set -euo pipefail
root="$1"
source "$root/scripts/e2e/player.sh"
source "$root/scripts/e2e/recording.sh"

step "the package builds from a clean copy of the tree"
out="$work/out"
bash "$root/scripts/package.sh" "$out" >/dev/null || fail "scripts/package.sh"
version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
arch="$(dpkg --print-architecture)"
deb="$out/orrelin_${version}_${arch}.deb"
changes="$out/orrelin_${version}_${arch}.changes"
[[ -f "$deb" && -f "$changes" ]] || fail "no $deb and .changes: $(ls "$out")"
ls -l "$deb"

step "lintian: no error, no warning"
lintian --display-info --pedantic --fail-on error,warning "$changes" "$deb" || fail "lintian"

step "the package holds the install tree's files under /usr, and Debian's own"
triplet="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
DESTDIR="$work/tree" cmake --install "$out/source/obj-$triplet" --prefix /usr >/dev/null || fail "cmake --install"
# Debian compresses the man pages and adds the copyright and changelog in the package's doc folder,
# and the package's lintian overrides.
expected="$( (cd "$work/tree" && find . \( -type f -o -type l \) | sed 's|^\(\./usr/share/man/.*\)|\1.gz|'
              printf '%s\n' ./usr/share/doc/orrelin/copyright ./usr/share/doc/orrelin/changelog.gz \
                ./usr/share/lintian/overrides/orrelin) | LC_ALL=C sort)"
packaged="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)"
[[ "$packaged" == "$expected" ]] || fail "contents differ (< install, > package):
$(diff <(echo "$expected") <(echo "$packaged") | grep '^[<>]')"
for file in ./usr/bin/orrelin "./usr/lib/$triplet/orrelin/orrelin-media.so" \
            ./usr/share/applications/io.github.orrelin.Orrelin.desktop; do
  grep -qx "$file" <<<"$packaged" || fail "no $file"
done

step "its control fields name what the program needs"
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package) $(field Version) $(field Section)" == "orrelin $version sound" ]] \
  || fail "package, version, section: $(field Package) $(field Version) $(field Section)"
# One dependency a line, as apt reads them; the linked ones come from the program and the module.
depends="$(field Depends | sed 's/ *, */\n/g')"
for needed in 'libc6 (' 'libqt6widgets6 (' 'libqt6dbus6 (' 'libfontconfig1 (' 'libmpg123-0 (' \
              'libout123-0 (' 'libpulse0 (' 'qt6-qpa-plugins' 'fonts-liberation | fonts-dejavu-core' \
              'xdg-utils' 'libglib2.0-bin'; do
  grep -qF -- "$needed" <<<"$depends" || fail "Depends lacks '$needed': $(field Depends)"
done
recommends="$(field Recommends | sed 's/ *, */\n/g')"
for wanted in 'pipewire-pulse | pulseaudio' 'qt6-wayland'; do
  grep -qxF -- "$wanted" <<<"$recommends" || fail "Recommends lacks '$wanted': $(field Recommends)"
done
echo "Depends: $(field Depends)"
echo "Recommends: $(field Recommends)"

step "unpacked, the program starts, loads its module from its packaged place and plays a song"
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
module="$unpacked/usr/lib/$triplet/orrelin/orrelin-media.so"
sox -n -r 44100 -c 2 "$work/tone.wav" synth 4 sine 440 vol 0.5
lame --quiet -b 128 "$work/tone.wav" "$work/tone.mp3"
start_display
start_sound
record_sink "$work/sink.wav"
ORRELIN="$unpacked/usr/bin/orrelin" start_player "$work/app.log" || fail "no window"
grep -qF "$module" "/proc/$app/maps" && fail "the module loaded before the first Open"
open_song "$work/tone.mp3" || fail "Open"
sleep 0.5
[[ -z "$(others)" ]] || fail "a window came up after Open: $(xdotool getwindowname "$(others | head -1)")"
grep -qF "$module" "/proc/$app/maps" || fail "the packaged module is not loaded: $(grep orrelin "/proc/$app/maps")"
press 36 20 # Play
wait_until 10 hears_tone "$work/sink.wav" 440 || fail "no 440 Hz tone after Play: $(tail_stat "$work/sink.wav" 0.4)"
echo PASS
