#!/bin/sh
# Makes the Wine prefix that every Windows test program's own prefix is linked from.
#   wine-prefix.sh <dir> <win32|win64>
# No display (the null graphics driver), and no Mono or Gecko installers.
set -eu
dir=$1
arch=$2
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
export WINEPREFIX="$dir" WINEARCH="$arch" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineboot --init >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver -k || true
wineserver -w || true
test -f "$dir/system.reg"
