#!/bin/sh
# Runs a Windows program under Wine for the tests: Debian's wine64, no debug chatter, and a Wine
# prefix of the build's own (TESKARN_WINEPREFIX, else wineprefix/ in the current build folder).
# The prefix is made once, under a lock, so tests started side by side wait for one another
# instead of each making it.
set -e
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "wine-run: $wine is missing (Debian's wine64 package; scripts/install-deps.sh windows)" >&2
  exit 127
fi
# The build folder holding `start` or one of its parents, empty if none.
build_of() {
  dir=$1
  while [ "$dir" != "/" ] && [ "$dir" != "." ] && [ ! -f "$dir/CMakeCache.txt" ]; do
    dir=$(dirname "$dir")
  done
  if [ -f "$dir/CMakeCache.txt" ]; then echo "$dir"; fi
}
if [ -z "$TESKARN_WINEPREFIX" ]; then
  # ctest runs tests in their build folder; by hand, the program is in one.
  dir=$(build_of "$(pwd)")
  if [ -z "$dir" ] && [ -n "${1:-}" ]; then dir=$(build_of "$(cd "$(dirname "$1")" && pwd)"); fi
  if [ -z "$dir" ]; then dir=$(pwd); fi
  TESKARN_WINEPREFIX="$dir/wineprefix"
fi
export WINEPREFIX="$TESKARN_WINEPREFIX"
export WINEDEBUG=-all
# No prompts to install Mono or Gecko: the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The program asks for the faces of a Japanese Windows; the prefix is told which installed faces
# stand in for them, as the Linux build's substitution table does.
fonts_reg="$(dirname "$0")/wine-fonts.reg"
if [ ! -f "$WINEPREFIX/.teskarn-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  FONTS_REG="$fonts_reg" flock "$WINEPREFIX.lock" sh -c '
    if [ ! -f "$WINEPREFIX/.teskarn-ready" ]; then
      /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
      iconv -f UTF-8 -t UTF-16 "$FONTS_REG" > "$WINEPREFIX/fonts.reg"
      /usr/lib/wine/wine64 regedit /S "$WINEPREFIX/fonts.reg" >/dev/null 2>&1
      /usr/lib/wine/wineserver -w
      touch "$WINEPREFIX/.teskarn-ready"
    fi'
fi
exec "$wine" "$@"
