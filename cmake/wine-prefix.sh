#!/bin/sh
# Makes the Wine prefix that every Windows test program's own prefix is linked from.
#   wine-prefix.sh <dir> <win32|win64>
# No display (the null graphics driver), and no Mono or Gecko installers. The prefix notes its
# architecture for wine-run.sh. Exits 77 (a skip) where the architecture's Wine cannot run.
set -eu
dir=$1
arch=$2
. "$(dirname -- "$0")/wine-env.sh"
wine_env "$arch"
rm -rf "$dir"
mkdir -p "$dir"
echo "$arch" >"$dir/corvala-arch"
if ! why=$(wine_can_run "$arch" 2>&1); then
  # The programs that would run in it are skipped too, with the same reason.
  echo "$why" >"$dir/corvala-skip"
  echo "wine-prefix: the $arch Windows tests are skipped: $why" >&2
  exit 77
fi
export WINEPREFIX="$dir" WINEARCH="$arch" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
"$WINE_LOADER" wineboot --init >/dev/null 2>&1
"$WINE_LOADER" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
"$WINE_SERVER" -k || true
"$WINE_SERVER" -w || true
test -f "$dir/system.reg"
