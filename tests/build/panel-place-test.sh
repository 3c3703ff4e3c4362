#!/usr/bin/env bash
# scripts/panel-place: the panel beside the console where the screen has room, over its
# right-hand side where not, never past the screen's edges, in Qt's (scaled) pixels.
set -uo pipefail
place="$1"
failures=0
check() {
  local got
  got=$(bash "$place" "$1" "$2" 2>/dev/null)
  if [ "$got" != "$3" ]; then
    echo "panel-place $1 $2: got '$got', expected '$3'"
    failures=$((failures + 1))
  fi
}
check 1600x900 1 700x760+760+0    # room beside the console
check 3840x2160 2 700x760+760+0   # 1920x1080 of Qt's pixels
check 1280x1024 1 520x760+760+0   # narrower beside it, not past the edge
check 1600x900 1.5 700x560+366+0  # 1066 wide: over the console's right-hand side
check 1024x768 2 512x344+0+0      # smaller than the panel: the whole screen
if bash "$place" 1600 1 >/dev/null 2>&1; then
  echo "panel-place 1600: took a size without a height"
  failures=$((failures + 1))
fi
exit $((failures > 0))
