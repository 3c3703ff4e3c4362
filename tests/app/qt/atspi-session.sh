#!/bin/sh
# Runs one test program as a screen reader's session would have it: on an X server of its
# own (Xvfb, on the first free display) and a session bus of its own, where the AT-SPI bus
# and registry start on demand.
#   atspi-session.sh <program> [arguments...]
set -u
for tool in Xvfb dbus-run-session; do
  command -v "$tool" >/dev/null || {
    echo "atspi-session: $tool is missing (scripts/setup installs it)" >&2
    exit 1
  }
done
fifo=$(mktemp -u "${TMPDIR:-/tmp}/corvala-atspi.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
display=$(head -n 1 "$fifo")
rm -f "$fifo"
trap 'kill "$xvfb" 2>/dev/null' EXIT
[ -n "$display" ] || {
  echo "atspi-session: Xvfb did not start" >&2
  exit 1
}
DISPLAY=":$display" dbus-run-session -- "$@"
