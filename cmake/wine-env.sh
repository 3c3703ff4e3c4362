# Sourced by the scripts that run Windows programs under Wine:
#   . cmake/wine-env.sh; wine_env <win32|win64>
# sets WINE_LOADER to the Wine loader of that architecture and WINE_SERVER to the wineserver.
# 64-bit programs go to Wine's 64-bit loader itself: the `wine` launcher is a 32-bit program,
# which a machine that runs no 32-bit code cannot start. wine_can_run <arch> tells whether the
# loader can run here, with the reason on standard error when not (a 32-bit loader needs a
# machine that runs 32-bit x86 code, natively or emulated: scripts/setup windows).
# A script that is not in cmake/ itself sets wine_env_dir to cmake/ before sourcing this.
wine_env_dir=${wine_env_dir:-$(dirname -- "$0")}

wine_first() {
  for candidate in "$@"; do
    case "$candidate" in
      /*) [ -x "$candidate" ] && { echo "$candidate"; return 0; } ;;
      *) command -v "$candidate" 2>/dev/null && return 0 ;;
    esac
  done
  return 1
}

wine_env() {
  case "$1" in
    win64) WINE_LOADER=$(wine_first /usr/lib/wine/wine64 wine64) || WINE_LOADER="" ;;
    win32) WINE_LOADER=$(wine_first /usr/lib/wine/wine) || WINE_LOADER="" ;;
    *)
      echo "wine_env: no architecture $1" >&2
      return 2
      ;;
  esac
  WINE_SERVER=$(wine_first /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver32 wineserver) ||
    WINE_SERVER=""
  export WINE_LOADER WINE_SERVER
}

wine_can_run() {
  if [ -z "$WINE_LOADER" ] || [ -z "$WINE_SERVER" ]; then
    echo "no $1 Wine is installed (scripts/setup windows installs it)" >&2
    return 1
  fi
  if [ "$1" = win32 ] && ! sh "$wine_env_dir/x86-probe.sh"; then
    echo "the 32-bit Wine needs 32-bit x86 code to run, natively or under qemu-i386 (scripts/setup windows)" >&2
    return 1
  fi
  return 0
}

# wine_prefix_from <template> <prefix>: makes <prefix> from a template of wine-prefix.sh, hard-
# linked (the registry files copied, as Wine rewrites them), and sets the template's loader.
# Returns 77 (a skip, the template's reason on standard error) where the template was not made
# because its architecture cannot run here, 1 where there is no template.
wine_prefix_from() {
  if [ -f "$1/corvala-skip" ]; then
    echo "skipped: $(cat "$1/corvala-skip")" >&2
    return 77
  fi
  if [ ! -f "$1/corvala-arch" ] || [ ! -f "$1/system.reg" ]; then
    echo "no Wine prefix template at $1" >&2
    return 1
  fi
  wine_env "$(cat "$1/corvala-arch")" || return 1
  mkdir -p "$2" && cp -al "$1/." "$2/" || return 1
  for reg in "$1"/*.reg; do
    cp --remove-destination "$reg" "$2/" || return 1
  done
}
