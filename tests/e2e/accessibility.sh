#!/usr/bin/env bash
# The player as a screen reader sees it, over AT-SPI on a private session bus: roles and names of the
# main window's and the About window's controls, the track bar's range and its announced values, the
# clock's announced times, and presses through the controls' actions (tests/e2e/accessibility_client.py).
set -euo pipefail
root="${ORRELIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
source "$root/tests/e2e/main_window_steps.bash"
start_display
start_sound
start_bus
# Qt's bridge joins the accessibility bus without waiting for a desktop to switch screen reading on.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_main_window
open_song "$work/tone.mp3" || fail "the song did not open"
/usr/bin/python3 "$root/tests/e2e/accessibility_client.py" "$app" || fail "the screen reader's view"
close_main_window
echo PASS
