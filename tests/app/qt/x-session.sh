#!/bin/sh
# Runs one test program on an X server of its own (Xvfb, on a free display).
#   x-session.sh <program> [arguments...]
set -u
for tool in Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || {
    echo "x-session: $tool is missing (scripts/setup installs it)" >&2
    exit 1
  }
done
# A display of its own: tests may run side by side, and servers started at the same moment
# can each take the first free number. Each try starts a server on a number of this run's
# own and waits until it answers; a number that is taken makes that server exit at once.
# -noreset: a server resets when its last client leaves (the readiness probe, a client that
# reads the root window and goes), and a client that connects meanwhile fails.
xvfb=
display=
try=0
while [ $try -lt 20 ]; do
  n=$(( ($$ + try * 37) % 900 + 100 ))
  try=$((try + 1))
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  waited=0
  while [ $waited -lt 100 ] && kill -0 "$xvfb" 2>/dev/null; do
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then
      display=$n
      break
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  [ -n "$display" ] && break
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
done
trap 'kill "$xvfb" 2>/dev/null' EXIT
[ -n "$display" ] || {
  echo "x-session: Xvfb did not start" >&2
  exit 1
}
DISPLAY=":$display" "$@"
