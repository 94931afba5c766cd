#!/usr/bin/env bash
# Checks the Windows zip that `make windows` wrote: its files, the texts' Windows line ends,
# the readme's account of F8 and high-DPI screens, the third-party notices (every library the
# static programs carry, and every font entry of the zip's data.le7 named under the IPA font
# licence), and the resources of the program as it is shipped (stripped).
#   tests/dist/check-windows-zip.sh ZIP WINDRES VERSION LE7TOOL
#   (LE7TOOL: a Linux build's le7tool, to list the zip's data.le7)
set -euo pipefail

zip=${1:?usage: check-windows-zip.sh ZIP WINDRES VERSION LE7TOOL}
windres=${2:?usage: check-windows-zip.sh ZIP WINDRES VERSION LE7TOOL}
version=${3:?usage: check-windows-zip.sh ZIP WINDRES VERSION LE7TOOL}
le7tool=${4:?usage: check-windows-zip.sh ZIP WINDRES VERSION LE7TOOL}
here=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$zip" ] || { echo "check-windows-zip: $zip is missing (run make windows)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

. "$(dirname "$0")/checks.sh"

# One top folder, named with the version, holding the six files: what the readme calls "the
# folder".
top="teskarn-bench-$version-win64"
listing=$(unzip -Z1 "$zip" | sort)
want=$(printf "$top/%s\\n" "" teskarn-bench.exe teskarn-score.exe le7tool.exe data.le7 \
  readme-windows.txt THIRD-PARTY-NOTICES.txt | sort)
if [ "$listing" = "$want" ]; then
  pass "zip holds the six files in its one folder $top"
else
  fail "zip's contents" "expected:" "$want" "got:" "$listing"
fi
unzip -q "$zip" -d "$scratch/unzipped"
if [ "$(ls -A "$scratch/unzipped")" = "$top" ]; then
  ln -s "$scratch/unzipped/$top" "$scratch/zip"
else
  fail "the zip unpacks to more than its folder" "$(ls -A "$scratch/unzipped")"
  ln -s "$scratch/unzipped" "$scratch/zip"
fi

for text in readme-windows.txt THIRD-PARTY-NOTICES.txt; do
  f="$scratch/zip/$text"
  [ -f "$f" ] || continue
  lines=$(wc -l <"$f")
  crlf=$(grep -c $'\r$' "$f" || true)
  if [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ]; then
    pass "$text: Windows line ends on all $lines lines"
  else
    fail "$text: $crlf of $lines lines end in CR LF"
  fi
done

# --- the readme -------------------------------------------------------------------------------
readme=$(tr -d '\r' <"$scratch/zip/readme-windows.txt" 2>/dev/null || true)
for phrase in "THIRD-PARTY-NOTICES.txt" "scr_shot.bmp in the program's folder" \
              "your Pictures" "your profile folder" "High-DPI screens" \
              "Windows enlarges the whole window"; do
  if grep -qF -- "$phrase" <<<"$readme"; then pass "readme says: $phrase"; else fail "readme lacks: $phrase"; fi
done

# --- the notices ------------------------------------------------------------------------------
notices=$(tr -d '\r' <"$scratch/zip/THIRD-PARTY-NOTICES.txt" 2>/dev/null || true)
# What the static programs carry, each with the licence text its notice must reproduce.
for pair in "mingw-w64 run-time=Zope Public License 2.1" \
            "mingw-w64 run-time=Redistributions in binary form must reproduce the accompanying" \
            "gdtoa=LUCENT DISCLAIMS ALL WARRANTIES" \
            "winpthreads=The above copyright notice and this permission notice shall be" \
            "winpthreads=Copyright (c) 2010 Lockless Inc." \
            "GCC run-time=GCC RUNTIME LIBRARY EXCEPTION" \
            "IPA fonts=IPA Font License Agreement v1.0" \
            "IPA fonts=Article 3 (Restriction)"; do
  if grep -qF -- "${pair#*=}" <<<"$notices"; then
    pass "notices: ${pair%%=*}: ${pair#*=}"
  else
    fail "notices lack for ${pair%%=*}: ${pair#*=}"
  fi
done
# Every font entry of the shipped data.le7 is named as a derived font.
if entries=$("$le7tool" list "$scratch/zip/data.le7" 2>&1); then
  fonts=$(cut -f1 <<<"$entries" | grep -iE 'font|\.pff$' || true)
  if [ -z "$fonts" ]; then
    fail "data.le7 lists no font entries" "$entries"
  fi
  for entry in $fonts; do
    if grep -qF -- "$entry" <<<"$notices"; then pass "notices name $entry"; else fail "notices do not name $entry"; fi
  done
else
  fail "le7tool cannot list the zip's data.le7" "$entries"
fi

# --- the shipped programs' resources (strip must keep them) ----------------------------------
for program in teskarn-bench.exe teskarn-score.exe le7tool.exe; do
  if out=$(bash "$here/tests/win32/check-resources.sh" "$windres" "$scratch/zip/$program" \
           "$version" 2>&1); then
    pass "$program in the zip: icon, version and manifest (and the benchmark's dialog)"
  else
    fail "$program in the zip: resources" "$out"
  fi
done

checks_summary check-windows-zip
