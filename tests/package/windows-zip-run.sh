#!/bin/sh
# Unpacks a Windows zip into an empty folder and starts the console from there under Wine.
#   windows-zip-run.sh <cmake> <template prefix> <zip> <version> <examples folder>
# Passes when the zip holds exactly the console, the panel, the device library, the README
# (which names the version, the library, the panel, the check-out and the rack files), the
# rack-file format and the example racks of the source tree, the console started from the
# folder on the faulty example rack, as the README says, loads the CorvalaAPI.dll of that
# folder as a native DLL (Wine's loader trace names each DLL it loads with its path) and is
# still running a second later, and the zip's panel, asked from the command line, prints its
# version and lists that running console's rack: the example's boards.
# Exits 77 (a skip) where the prefix's architecture cannot run here.
set -u
wine_env_dir="$(dirname -- "$0")/../../cmake"
. "$wine_env_dir/wine-env.sh"
cmake=$1
template=$2
zip=$3
version=$4
examples=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/corvala-zip.XXXXXX")
prefix="$work/prefix"
folder="$work/unpacked"
cleanup() {
  [ -n "${WINE_SERVER:-}" ] && WINEPREFIX="$prefix" "$WINE_SERVER" -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "windows-zip: $*" >&2
  exit 1
}

mkdir -p "$folder"
(cd "$folder" && "$cmake" -E tar xf "$zip") || fail "cannot unpack $zip"
listing=$(cd "$folder" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
expected="./CorvalaAPI.dll ./README.txt ./corvala-console.exe ./corvala-panel.exe ./examples "
expected="$expected$(cd "$examples" && ls *.json | LC_ALL=C sort | sed 's|^|./examples/|' | tr '\n' ' ')"
expected="$expected./rack-files.md "
[ "$listing" = "$expected" ] || fail "the zip holds: $listing
instead of: $expected"
for rack in "$examples"/*.json; do
  cmp -s "$rack" "$folder/examples/$(basename "$rack")" || fail "examples/$(basename "$rack") differs"
done
grep -q "CORVALA_SIM_RACK" "$folder/README.txt" || fail "README.txt does not name CORVALA_SIM_RACK"
grep -q "Ctrl+K" "$folder/README.txt" || fail "README.txt does not say how to open the check-out"
grep -q "rack-files.md" "$folder/README.txt" || fail "README.txt does not name the rack-file format"
grep -q "examples.faulty-panel.json" "$folder/README.txt" || fail "README.txt names no example rack"
grep -q "corvala-panel.exe" "$folder/README.txt" || fail "README.txt does not name the panel"
grep -q "CorvalaAPI.dll" "$folder/README.txt" || fail "README.txt does not name the library"
grep -q "Console $version for Windows" "$folder/README.txt" || fail "README.txt has another version"

wine_prefix_from "$template" "$prefix" || exit $?
export WINEPREFIX="$prefix" WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cd "$folder" || fail "no folder"

# The window stays open: it is ended once the library is seen loaded, or after 240 s (a
# 32-bit console under emulation takes a minute or more to start).
# On the faulty example rack, named relative to the folder as README.txt shows it.
CORVALA_SIM_RACK='examples\faulty-panel.json' WINEDEBUG=-all,+loaddll "$WINE_LOADER" ./corvala-console.exe >"$work/out.log" 2>"$work/err.log" &
pid=$!
loaded=""
i=0
while [ $i -lt 480 ]; do
  loaded=$(grep -i 'Loaded L"[^"]*CorvalaAPI\.dll"' "$work/err.log" | head -n 1)
  [ -n "$loaded" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
  i=$((i + 1))
done
# The window must still be up: a missing or refused library would have ended it or shown a box.
sleep 1
alive=no
kill -0 "$pid" 2>/dev/null && alive=yes
# The zip's panel answers on the streams it was given: its version, then the running console's
# rack (the console serves its endpoint once its library is open).
panel_version=""
panel_list=""
if [ "$alive" = yes ]; then
  panel_version=$(WINEDEBUG=-all "$WINE_LOADER" ./corvala-panel.exe --version 2>&1 | tr -d '\r')
  i=0
  while [ $i -lt 60 ]; do
    panel_list=$(WINEDEBUG=-all "$WINE_LOADER" ./corvala-panel.exe --list 2>&1 | tr -d '\r')
    printf '%s\n' "$panel_list" | grep -q "^console [0-9]*, [0-9]* boards$" && break
    sleep 1
    i=$((i + 1))
  done
fi
WINEPREFIX="$prefix" "$WINE_SERVER" -k 2>/dev/null
wait "$pid" 2>/dev/null

[ -n "$loaded" ] || fail "the console loaded no CorvalaAPI.dll; it printed:
$(cat "$work/err.log" "$work/out.log")"
echo "windows-zip: $loaded"
# Wine writes the folder as a drive path (Z:\tmp\...\unpacked\CorvalaAPI.dll).
folder_dos=$(printf '%s' "$folder" | sed 's|/|\\\\+|g')
printf '%s\n' "$loaded" | grep -qiE "Z:${folder_dos}\\\\+CorvalaAPI\\.dll\" at [0-9a-fA-F]+: native" ||
  fail "the library loaded is not the unpacked folder's own native DLL"
[ "$alive" = yes ] || fail "the console ended by itself after loading the library"
[ "$panel_version" = "corvala-panel $version" ] || fail "the panel's --version printed: $panel_version"
printf '%s\n' "$panel_list" | grep -q "^console [0-9]*, [0-9]* boards$" ||
  fail "the panel's --list printed: $panel_list"
printf '%s\n' "$panel_list" | grep -q "^board 0 0FA017 " ||
  fail "the panel did not list the faulty example rack: $panel_list"
echo "windows-zip: the zip's panel lists the running console: $(printf '%s\n' "$panel_list" | head -n 1)"
echo "windows-zip: $(basename "$zip") runs from its own folder on its own library"
