#!/usr/bin/env bash
# Packs the Windows edition: the three programs (stripped), the default data.le7, the readme
# and the third-party notices (both with Windows line ends), flat in one zip.
#   scripts/package-windows.sh BUILD_DIR ZIP
set -euo pipefail
build=$1
zip_path=$2
here=$(cd "$(dirname "$0")/.." && pwd)

stage="$build/package"
rm -rf "$stage"
mkdir -p "$stage" "$(dirname "$zip_path")"
for exe in teskarn-bench teskarn-score le7tool; do
  if [ ! -f "$build/$exe.exe" ]; then
    echo "package-windows: $build/$exe.exe was not built" >&2
    exit 1
  fi
  x86_64-w64-mingw32-strip -o "$stage/$exe.exe" "$build/$exe.exe"
done
cp "$build/data.le7" "$stage/data.le7"
sed 's/$/\r/' "$here/packaging/readme-windows.txt" > "$stage/readme-windows.txt"
# The notices of what the static programs and data.le7 carry (packaging/notices/).
cat "$here/packaging/notices/windows.txt" "$here/packaging/notices/ipa-font.txt" |
  sed 's/$/\r/' > "$stage/THIRD-PARTY-NOTICES.txt"
sh "$here/cmake/check-imports.sh" x86_64-w64-mingw32-objdump "$stage"/*.exe >/dev/null

zip_abs=$(cd "$(dirname "$zip_path")" && pwd)/$(basename "$zip_path")
rm -f "$zip_abs"
(cd "$stage" && zip -q -X "$zip_abs" teskarn-bench.exe teskarn-score.exe le7tool.exe data.le7 \
  readme-windows.txt THIRD-PARTY-NOTICES.txt)
echo "package-windows: $zip_path ($(du -k "$zip_abs" | cut -f1) KiB)"
