#!/bin/sh
# Runs ctest in a Windows build folder with the tests under Wine: the build's prefix made before
# the first test starts, and one wineserver kept alive for the whole run, so that processes
# started back to back never race a server that is still shutting down.
# Usage: wine-ctest.sh BUILD_FOLDER [ctest arguments...]
set -e
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")/.." && pwd)
export TESKARN_WINEPREFIX="$build/wineprefix"
export WINEPREFIX="$TESKARN_WINEPREFIX"
export WINEDEBUG=-all
# Any small Windows program makes the prefix; wine-run.sh does it under its lock.
"$here/cmake/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || {
  echo "wine-ctest: cannot make the Wine prefix $WINEPREFIX" >&2
  exit 1
}
# The server that made the prefix lingers a few seconds; a persistent one starts after it.
/usr/lib/wine/wineserver -w
/usr/lib/wine/wineserver -p
# Wine's own services start with the first program and live as long as the server; started
# here they hold /dev/null, not the output pipe of whichever test came first (ctest would wait
# for that pipe to close until the run ends).
"$here/cmake/wine-run.sh" cmd /c exit 0 </dev/null >/dev/null 2>&1
status=0
(cd "$build" && ctest "$@") || status=$?
/usr/lib/wine/wineserver -k 2>/dev/null || true
exit $status
