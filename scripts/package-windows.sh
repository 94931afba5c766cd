#!/usr/bin/env bash
# Packs the Windows edition: the three programs (stripped), the default data.le7, the readme
# and the third-party notices (both with Windows line ends), in one folder,
# teskarn-bench-<version>-win64, that is the zip's only top entry: unzipped anywhere, it is one
# folder to keep or delete.
#   scripts/package-windows.sh BUILD_DIR ZIP
set -euo pipefail
build=$1
zip_path=$2
here=$(cd "$(dirname "$0")/.." && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if [ -z "$version" ]; then
  echo "package-windows: $build/CMakeCache.txt names no project version" >&2
  exit 1
fi
top="teskarn-bench-$version-win64"
package="$build/package"
stage="$package/$top"
rm -rf "$package"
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
(cd "$package" && zip -q -X "$zip_abs" "$top/" "$top"/teskarn-bench.exe "$top"/teskarn-score.exe \
  "$top"/le7tool.exe "$top"/data.le7 "$top"/readme-windows.txt "$top"/THIRD-PARTY-NOTICES.txt)
echo "package-windows: $zip_path ($(du -k "$zip_abs" | cut -f1) KiB)"
