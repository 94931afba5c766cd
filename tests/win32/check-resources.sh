#!/usr/bin/env bash
# Reads the resources back out of a built Windows program and checks what Explorer, the file's
# properties and Windows itself take from them: icon group 110 at every size, the already-running
# dialog 106 with its two controls (teskarn-bench.exe only), the version fields with the
# program's own name and description, and the manifest (Windows 10/11, no DPI awareness
# declared, the visual styles of Common Controls 6, long paths).
# teskarn-bench.exe, teskarn-score.exe and le7tool.exe are told apart by their file name.
#   check-resources.sh WINDRES EXE VERSION
set -euo pipefail

windres=${1:?usage: check-resources.sh WINDRES EXE VERSION}
exe=${2:?usage: check-resources.sh WINDRES EXE VERSION}
version=${3:?usage: check-resources.sh WINDRES EXE VERSION}
IFS=. read -r major minor patch <<<"$version"
program=$(basename "$exe")
case "$program" in
  teskarn-bench.exe) description="TESKARN Bench for Windows" ;;
  teskarn-score.exe) description="TESKARN Bench measurement from a console" ;;
  le7tool.exe) description="TESKARN Bench archive tool" ;;
  *)
    echo "check-resources: no resources are known for $program" >&2
    exit 2
    ;;
esac

# Every size Windows picks an icon at, from the small icon at 100 % to the 256-pixel view.
icon_sizes=(16 20 24 32 40 48 64 96 128 256)
windows_10_and_11='{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'

failed=0
pass() { echo "ok   $1"; }
fail() {
  failed=$((failed + 1))
  echo "FAIL $1" >&2
  shift
  for text in "$@"; do printf '%s\n' "$text" | sed 's/^/     /' >&2; done
}

# The resources as a script, without the icons' pixel data.
if ! script=$("$windres" -i "$exe" -O rc 2>&1); then
  echo "check-resources: $windres cannot read the resources of $exe:" >&2
  echo "$script" >&2
  exit 1
fi
script=$(grep -v '^  0x' <<<"$script")

# The lines of one resource: from its "NAME TYPE" line to its END.
resource() {  # FIRST-LINE-PATTERN
  awk -v start="$1" '$0 ~ start { on = 1 } on { print } on && /^END/ { exit }' <<<"$script"
}
has_line() {  # LABEL TEXT LINE
  if grep -qxF -- "$3" <<<"$2"; then pass "$1"; else fail "$1" "no line: $3" "in:" "$2"; fi
}

# --- icon group 110 ---------------------------------------------------------------------------
group=$(resource '^110 14 ')
if [ -z "$group" ]; then
  fail "icon group 110 is missing" "$script"
else
  # Elements read: "\020\020\000\000", 1, 32, bytes, index (width and height in octal, 0 = 256).
  got=()
  while read -r w bits; do
    size=$((8#$w))
    [ "$size" -eq 0 ] && size=256
    got+=("$size/$bits")
  done < <(sed -n 's/^ *"\\\([0-7]*\)\\[0-7]*\\[0-7]*\\[0-7]*", 1, \([0-9]*\),.*/\1 \2/p' <<<"$group")
  want=()
  for s in "${icon_sizes[@]}"; do want+=("$s/32"); done
  if [ "$(printf '%s\n' "${got[@]}" | sort -n)" = "$(printf '%s\n' "${want[@]}" | sort -n)" ]; then
    pass "icon group 110 holds ${icon_sizes[*]} pixels, 32 bits each"
  else
    fail "icon group 110's pictures (size/bits)" "expected: ${want[*]}" "got: ${got[*]}" "$group"
  fi
fi

# --- dialog 106 -------------------------------------------------------------------------------
dialog=$(resource '^106 DIALOG')
if [ "$program" != teskarn-bench.exe ]; then
  if [ -z "$dialog" ]; then pass "no dialog 106 (only the benchmark has one)"; else
    fail "$program carries the benchmark's dialog 106" "$dialog"
  fi
elif [ -z "$dialog" ]; then
  fail "dialog 106 is missing" "$script"
else
  has_line "dialog 106 is 199 x 109 units" "$dialog" "106 DIALOG 0, 0, 199, 109"
  has_line "dialog 106's caption" "$dialog" 'CAPTION "TESKARN"'
  # 9 points in the proportional gothic face, as UTF-16 code units.
  has_line "dialog 106's font" "$dialog" 'FONT 9, L"\xff2d\xff33 \xff30\x30b4\x30b7\x30c3\x30af"'
  ok=$(sed -n 's/^  DEFPUSHBUTTON "OK", 1, 75, 88, 50, 14, \(0x[0-9a-f]*\)$/\1/p' <<<"$dialog")
  if [ -n "$ok" ] && [ $((ok & 0x10000000)) -ne 0 ]; then
    pass "dialog 106: visible default button OK, id 1, at 75,88 size 50x14"
  else
    fail "dialog 106's OK button" "$dialog"
  fi
  edit=$(sed -n 's/^  EDITTEXT 1009, 7, 7, 185, 76, \(0x[0-9a-f]*\)$/\1/p' <<<"$dialog")
  # ES_CENTER 0x1, ES_MULTILINE 0x4, ES_READONLY 0x800, WS_VISIBLE 0x10000000.
  if [ -n "$edit" ] && [ $((edit & 0x10000805)) -eq $((0x10000805)) ]; then
    pass "dialog 106: visible centred multi-line read-only text 1009 at 7,7 size 185x76"
  else
    fail "dialog 106's text control" "$dialog"
  fi
  if [ "$(grep -c '^  [A-Z]' <<<"$dialog")" -eq 2 ]; then
    pass "dialog 106 has two controls"
  else
    fail "dialog 106 has other than two controls" "$dialog"
  fi
fi

# --- the version --------------------------------------------------------------------------------
info=$(resource '^1 VERSIONINFO')
if [ -z "$info" ]; then
  fail "version resource is missing" "$script"
else
  has_line "FILEVERSION $version" "$info" " FILEVERSION $major, $minor, $patch, 0"
  has_line "PRODUCTVERSION $version" "$info" " PRODUCTVERSION $major, $minor, $patch, 0"
  for pair in "FileVersion=$version" "ProductVersion=$version" "ProductName=TESKARN Bench" \
              "FileDescription=$description" "OriginalFilename=$program" \
              "InternalName=${program%.exe}" \
              "LegalCopyright=Copyright 2026 The TESKARN Bench developers"; do
    has_line "version string ${pair%%=*}" "$info" "      VALUE \"${pair%%=*}\", \"${pair#*=}\""
  done
  has_line "version strings are US English, Unicode" "$info" '    VALUE "Translation", 0x409, 1200'
fi

# --- the manifest -----------------------------------------------------------------------------
manifest=$(resource '^1 24 ')
if [ -z "$manifest" ]; then
  fail "manifest (resource 1 of type 24) is missing" "$script"
else
  if grep -qF "<supportedOS Id=\"\"$windows_10_and_11\"\"/>" <<<"$manifest"; then
    pass "manifest declares Windows 10 and 11"
  else
    fail "manifest lacks the Windows 10/11 supportedOS" "$manifest"
  fi
  # Declared awareness would leave the 800 x 600 window unscaled and small on high-DPI screens.
  if grep -qiE '<(dpiAware|dpiAwareness)[ >]' <<<"$manifest"; then
    fail "manifest declares DPI awareness" "$manifest"
  else
    pass "manifest declares no DPI awareness"
  fi
  if grep -qF 'requestedExecutionLevel level=""asInvoker""' <<<"$manifest"; then
    pass "manifest runs the program as its invoker"
  else
    fail "manifest lacks requestedExecutionLevel asInvoker" "$manifest"
  fi
  # Without it, message boxes and dialogs get the classic unthemed buttons.
  if tr -s ' \n' ' ' <<<"$manifest" |
     grep -qE 'name=""Microsoft\.Windows\.Common-Controls"" version=""6\.0\.0\.0""'; then
    pass "manifest depends on Common Controls 6"
  else
    fail "manifest lacks the Common Controls 6 dependency" "$manifest"
  fi
  if grep -qF '<ws2:longPathAware>true</ws2:longPathAware>' <<<"$manifest"; then
    pass "manifest declares long paths"
  else
    fail "manifest lacks longPathAware" "$manifest"
  fi
fi

echo "check-resources: $failed failed"
[ "$failed" -eq 0 ]
