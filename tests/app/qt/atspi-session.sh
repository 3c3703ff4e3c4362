#!/bin/sh
# Runs one test program as a screen reader's session would have it: on an X server of its
# own (x-session.sh) and a session bus of its own, where the AT-SPI bus and registry start on
# demand.
#   atspi-session.sh <program> [arguments...]
command -v dbus-run-session >/dev/null || {
  echo "atspi-session: dbus-run-session is missing (scripts/setup installs it)" >&2
  exit 1
}
exec sh "$(dirname "$0")/x-session.sh" dbus-run-session -- "$@"
