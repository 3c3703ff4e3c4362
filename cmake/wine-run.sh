#!/bin/sh
# Runs one Windows program under Wine in a throwaway prefix of its own.
#   wine-run.sh <template prefix> <seconds> <program.exe> [arguments...]
# The prefix is hard-linked from the template (the registry files are copied, as Wine
# rewrites them), so test programs can run side by side without sharing a wineserver. The
# program gets <seconds> to finish; its wineserver is ended afterwards either way, so nothing
# it left running can hold the output open. Wine's debugger is disabled: a crash ends the
# program at once with its exception code instead of waiting in winedbg. The loader is the
# template's architecture's own (wine-env.sh). Exits 77 (a skip) where the template was not
# made because that architecture cannot run here.
set -u
template=$1
limit=$2
shift 2
. "$(dirname -- "$0")/wine-env.sh"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/corvala-wine.XXXXXX")
cleanup() {
  [ -n "${WINE_SERVER:-}" ] && WINEPREFIX="$prefix" "$WINE_SERVER" -k 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
wine_prefix_from "$template" "$prefix" || {
  rc=$?
  echo "wine-run: $1 not run" >&2
  exit "$rc"
}
export WINEPREFIX="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
timeout --kill-after=5 "$limit" "$WINE_LOADER" "$@"
rc=$?
if [ "$rc" -eq 124 ]; then
  echo "wine-run: $1 did not finish within $limit s" >&2
fi
exit "$rc"
