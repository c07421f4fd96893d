# What the X server and the window manager say of a window. Source it; player.sh does.
#   window_place WID    "x y width height" of its client area on the screen
#   title_of WID        its caption
#   managed             a window manager runs on the display
#   wait_framed WID     under a window manager, waits until it has framed the window; at once without one
#   frame_extents WID   the window manager's frame around it: "left right top bottom", zeros with none

source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

window_place() {
  xwininfo -id "$1" | awk -F: '$1 ~ /^ *Absolute upper-left X$/ { x = $2 } $1 ~ /^ *Absolute upper-left Y$/ { y = $2 }
                               $1 ~ /^ *Width$/ { w = $2 } $1 ~ /^ *Height$/ { h = $2 }
                               END { if (h == "") exit 1; print x + 0, y + 0, w + 0, h + 0 }'
}

title_of() { xprop -id "$1" _NET_WM_NAME | sed -n 's/.* = "\(.*\)"$/\1/p'; }

managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

wait_framed() {
  framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '; }
  ! managed || wait_until 10 framed "$1"
}

frame_extents() {
  local extents
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ,)"
  echo "${extents:-0 0 0 0}"
}
