#!/usr/bin/env bash
# BUILD_TESTING=OFF configures the player alone: with the test framework and Qt's test module
# hidden from CMake, configuring works, and what the build links is the player, its libraries and
# the icon writer, nothing else.
#   check_player_alone.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
build="$(mktemp -d /tmp/orrelin-alone.XXXXXX)"
trap 'rm -rf "$build"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e/report.sh"

cmake -S "$source_dir" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log"; fail "configuring without the test framework"; }
linked="$(ninja -C "$build" -t targets all | sed -n 's/: CXX_[A-Z_]*LINKER__.*//p' | LC_ALL=C sort | tr '\n' ' ')"
expected="app/liborrelin_app.a app/orrelin app/orrelin_write_icon lib/orrelin/orrelin-media.so platform/base/liborrelin_base.a \
platform/desktop/liborrelin_desktop.a platform/media/liborrelin_media.a platform/media/liborrelin_media_texts.a \
platform/media/ondemand/liborrelin_media_loader.a platform/player/liborrelin_player.a platform/toolkit/liborrelin_toolkit.a tag/liborrelin_tag.a "
[[ "$linked" == "$expected" ]] || fail "linked: $linked"
echo PASS
