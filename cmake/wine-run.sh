#!/bin/sh
# Runs one Windows program under Wine in a throwaway prefix of its own.
#   wine-run.sh <template prefix> <seconds> <program.exe> [arguments...]
# The prefix is hard-linked from the template (the registry files are copied, as Wine
# rewrites them), so test programs can run side by side without sharing a wineserver. The
# program gets <seconds> to finish; its wineserver is ended afterwards either way, so nothing
# it left running can hold the output open. Wine's debugger is disabled: a crash ends the
# program at once with its exception code instead of waiting in winedbg. The loader is the
# template's architecture's own (wine-env.sh). Exits 77 (a skip) where that cannot run here.
set -u
template=$1
limit=$2
shift 2
. "$(dirname -- "$0")/wine-env.sh"
if [ -f "$template/corvala-skip" ]; then
  echo "wine-run: skipped: $(cat "$template/corvala-skip")" >&2
  exit 77
fi
arch=$(cat "$template/corvala-arch" 2>/dev/null) || {
  echo "wine-run: no Wine prefix at $template" >&2
  exit 1
}
wine_env "$arch"
if ! wine_can_run "$arch"; then
  echo "wine-run: skipped on this machine" >&2
  exit 77
fi
prefix=$(mktemp -d "${TMPDIR:-/tmp}/corvala-wine.XXXXXX")
cleanup() {
  WINEPREFIX="$prefix" "$WINE_SERVER" -k 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
cp -al "$template/." "$prefix/"
for reg in "$template"/*.reg; do
  cp --remove-destination "$reg" "$prefix/"
done
export WINEPREFIX="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
timeout --kill-after=5 "$limit" "$WINE_LOADER" "$@"
rc=$?
if [ "$rc" -eq 124 ]; then
  echo "wine-run: $1 did not finish within $limit s" >&2
fi
exit "$rc"
