# Shared steps of the end-to-end tests: a private X server, a program folder, waiting, and the
# browser that the page tests read their pages with.
E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

e2e_require() {
  for tool in Xvfb xdotool python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
}

# A private X server on a display number the server picks and claims itself (-displayfd): a number
# found free and then started on could be taken meanwhile by another test's server, and this test
# would then drive that one's windows and focus.
e2e_start_xvfb() {
  local number_file
  number_file=$(mktemp /tmp/teskarn-e2e-display.XXXXXX)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    if [ -s "$number_file" ]; then
      export DISPLAY=":$(head -n 1 "$number_file")"
      rm -f "$number_file"
      if xdotool getdisplaygeometry >/dev/null 2>&1; then return 0; fi
      break
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  kill "$XVFB_PID" 2>/dev/null
  echo "FAIL: could not start Xvfb"
  exit 1
}

# A program folder of its own: the executable and the default archive.
e2e_program_folder() {
  PROGRAM_DIR="$(mktemp -d /tmp/teskarn-e2e.XXXXXX)"
  cp "$BUILD/teskarn-bench" "$BUILD/data.le7" "$PROGRAM_DIR/"
  export XDG_RUNTIME_DIR="$PROGRAM_DIR"
  # The scores the program shows are kept in the test's own results folder.
  export XDG_DATA_HOME="$PROGRAM_DIR/data"
  unset TESKARN_HISTORY
}

e2e_cleanup() {
  # Only the test itself cleans up: a forked child (a watchdog stopped before it could exec)
  # inherits the EXIT trap too.
  [ "$BASHPID" = "$$" ] || return 0
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  [ -n "${PROGRAM_DIR:-}" ] && rm -rf "$PROGRAM_DIR"
}

# Waits for the benchmark's window; prints its id.
e2e_wait_window() {
  local id
  for _ in $(seq 1 300); do
    id=$(xdotool search --name "Rezuzi" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds for process $1 (a child of this shell) and sets RC to its exit status;
# a process still running then is killed outright (RC 137), so a hang cannot pass for a close.
e2e_wait_exit() {
  local pid=$1 limit=$2 watchdog
  # Silent: a sleep left behind when the watchdog is stopped must not hold the test's output open.
  ( sleep "$limit"; kill -KILL "$pid" ) >/dev/null 2>&1 &
  watchdog=$!
  wait "$pid"
  RC=$?
  kill "$watchdog" 2>/dev/null
  wait "$watchdog" 2>/dev/null
}

e2e_fail() {
  echo "FAIL: $*"
  exit 1
}

# Presses a key as a person does, held for a tenth of a second, so that the program's
# per-frame input snapshot sees it.
e2e_key() {
  xdotool keydown --window "$1" "$2" 2>/dev/null
  sleep 0.1
  # The key may have ended the program: its window can be gone by now.
  xdotool keyup --window "$1" "$2" 2>/dev/null || true
}

# Starts the program (a command and its arguments) with its output in the program folder and
# waits for its window; sets APP_PID and WID, or fails showing what the program said.
e2e_launch() {
  "$@" >"$PROGRAM_DIR/stdout.txt" 2>"$PROGRAM_DIR/stderr.txt" &
  APP_PID=$!
  WID=$(e2e_wait_window) || {
    grep -hv ALSA "$PROGRAM_DIR/stdout.txt" "$PROGRAM_DIR/stderr.txt"
    xdotool search --name . getwindowname %@ 2>/dev/null
    e2e_fail "the window did not appear"
  }
}

# Takes F8 screenshots of window $1, one a second for up to $2 seconds, each looked at $3
# seconds after the key, until one shows the start prompt over the title art (the archive
# unpacked into the program folder's unpacked/).
e2e_wait_prompt() {
  local wid=$1 tries=$2 settle=$3
  for _ in $(seq 1 "$tries"); do
    sleep 1
    rm -f "$PROGRAM_DIR/scr_shot.bmp"
    e2e_key "$wid" F8
    sleep "$settle"
    [ -f "$PROGRAM_DIR/scr_shot.bmp" ] || continue
    if python3 "$E2E_DIR/screenshot_check.py" "$PROGRAM_DIR/scr_shot.bmp" \
         "$PROGRAM_DIR/unpacked/DATA/title01.vh" >/dev/null; then
      return 0
    fi
  done
  e2e_fail "no F8 screenshot showed the start prompt over the title art"
}

# The start of a test that reads pages in a browser: the tools it needs (else it is skipped), and
# WORK, a folder of its own named after $1, removed when the test ends.
e2e_browser_setup() {
  local tool
  for tool in chromium python3 timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh test installs it)"
      exit 77
    fi
  done
  WORK="$(mktemp -d "/tmp/teskarn-$1.XXXXXX")"
  trap 'rm -rf "$WORK"' EXIT
}

# Headless Chromium with its profile, caches and crash reports in WORK, quiet on the network
# (no updates, no sync), for at most 90 seconds; the arguments are the browser's.
e2e_browser() {
  HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache" \
    timeout 90 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --hide-scrollbars --user-data-dir="$WORK/profile" "$@"
}
