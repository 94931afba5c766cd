# The pass and fail lines of the package checks, sourced by each of them: one line per check,
# failures on standard error with their details indented below, and a closing count.
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() {
  failed=$((failed + 1))
  echo "FAIL $1" >&2
  shift
  for text in "$@"; do printf '%s\n' "$text" | sed 's/^/     /' >&2; done
}
# The closing line, NAME: passed and failed; the status says whether every check passed.
checks_summary() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
