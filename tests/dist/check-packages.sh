#!/usr/bin/env bash
# Checks the release packages that `make dist` wrote: the .deb's fields, files, links and
# permissions, lintian, the desktop entry and the AppStream metadata; then the .deb unpacked into
# a scratch root (never installed into this system) and the tarball unpacked into a temporary
# folder, each measuring with its own teskarn-score on its own data.le7.
#   tests/dist/check-packages.sh BUILD_DIR     (the build that cpack ran in, e.g. build-dist)
set -euo pipefail

build=${1:?usage: check-packages.sh BUILD_DIR}
config="$build/CPackConfig.cmake"
[ -f "$config" ] || { echo "check-packages: $config is missing (run make dist)" >&2; exit 2; }

cpack_value() {
  sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$config" | head -n 1
}
version=$(cpack_value CPACK_PACKAGE_VERSION)
dist=$(cpack_value CPACK_OUTPUT_FILE_PREFIX)
deb="$dist/teskarn-bench_${version}_amd64.deb"
tarball="$dist/teskarn-bench-${version}-linux-x86_64.tar.gz"
app_id=teskarn-bench
title="テスカーン～ミラノス Rezuzi～公式ベンチマークテスト"
commands=(teskarn-bench teskarn-score le7tool)
icon_sizes=(16 32 48 64 128 256)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The program allows one instance per user through a lock in XDG_RUNTIME_DIR: a private one, so
# that a benchmark running elsewhere on the machine neither blocks nor is blocked by these runs.
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"

. "$(dirname "$0")/checks.sh"

# --- the files exist --------------------------------------------------------------------------
for f in "$deb" "$tarball"; do
  if [ -f "$f" ]; then pass "package written: $(basename "$f")"; else fail "package missing: $f"; fi
done
if [ ! -f "$deb" ] || [ ! -f "$tarball" ]; then
  checks_summary test-dist
  exit 1
fi

# --- the .deb's control fields ----------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {  # NAME EXPECTED
  local got
  got=$(field "$1")
  if [ "$got" = "$2" ]; then pass "deb field $1 = $2"; else fail "deb field $1" "expected '$2', got '$got'"; fi
}
expect_field Package teskarn-bench
expect_field Version "$version"
expect_field Architecture amd64
# Libraries as dpkg-shlibdeps found them, and the fonts the program looks up by name.
depends=$(field Depends)
for dep in libsdl2 libfreetype6 libfontconfig1 libx11-6 fonts-ipafont-gothic fonts-ipafont-mincho; do
  if [[ "$depends" == *"$dep"* ]]; then
    pass "Depends names $dep"
  else
    fail "Depends lacks $dep" "Depends: ${depends:-(empty)}"
  fi
done
if [[ "$(field Recommends)" == *xfonts-base* ]]; then
  pass "Recommends names xfonts-base"
else
  fail "Recommends lacks xfonts-base" "Recommends: $(field Recommends)"
fi
if [ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ]; then
  pass "Maintainer and Description are set"
else
  fail "Maintainer or Description is empty"
fi

# --- where the files go ---------------------------------------------------------------------
root="$scratch/root"
mkdir -p "$root"
dpkg-deb -x "$deb" "$root"
expected=(
  opt/teskarn-bench/teskarn-bench opt/teskarn-bench/teskarn-score opt/teskarn-bench/le7tool
  opt/teskarn-bench/data.le7 opt/teskarn-bench/README.md opt/teskarn-bench/THIRD-PARTY-NOTICES.txt
  usr/bin/teskarn-bench usr/bin/teskarn-score usr/bin/le7tool
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml"
  usr/share/doc/teskarn-bench/copyright usr/share/doc/teskarn-bench/changelog.gz
  usr/share/lintian/overrides/teskarn-bench
  usr/share/man/man1/teskarn-bench.1.gz usr/share/man/man1/teskarn-score.1.gz
  usr/share/man/man1/le7tool.1.gz
)
for size in "${icon_sizes[@]}"; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
  if [ -e "$root/$path" ] || [ -L "$root/$path" ]; then pass "deb has /$path"; else fail "deb lacks /$path"; fi
done

# The commands: relative links that resolve, inside the unpacked root, to the program folder.
for c in "${commands[@]}"; do
  link="$root/usr/bin/$c"
  target=$(readlink "$link" || true)
  resolved=$(readlink -f "$link" || true)
  if [ ! -L "$link" ]; then
    fail "/usr/bin/$c is not a symbolic link"
  elif [[ "$target" == /* ]]; then
    fail "/usr/bin/$c links to an absolute path" "target: $target"
  elif [ "$resolved" != "$root/opt/teskarn-bench/$c" ] || [ ! -x "$resolved" ]; then
    fail "/usr/bin/$c does not resolve to the program" "target: $target" "resolves to: $resolved"
  else
    pass "/usr/bin/$c -> $target"
  fi
done

# Owners and modes as dpkg will set them: root, 755 for folders and programs, 644 for the rest.
while read -r mode owner _ _ _ path _; do
  want=-rw-r--r--
  case $mode in
    d*) want=drwxr-xr-x ;;
    l*) want=lrwxrwxrwx ;;
  esac
  case $path in
    ./opt/teskarn-bench/teskarn-bench | ./opt/teskarn-bench/teskarn-score | ./opt/teskarn-bench/le7tool)
      want=-rwxr-xr-x ;;
  esac
  if [ "$mode" != "$want" ] || [ "$owner" != root/root ]; then
    fail "deb file mode of $path" "expected $want root/root, got $mode $owner"
  fi
done < <(dpkg-deb -c "$deb")
pass "deb modes and owners checked ($(dpkg-deb -c "$deb" | wc -l) entries)"

# Stripped programs whose libraries are all found.
for c in "${commands[@]}"; do
  exe="$root/opt/teskarn-bench/$c"
  kind=$(file -b "$exe")
  if [[ "$kind" != *ELF*executable* ]] || [[ "$kind" != *", stripped"* ]]; then
    fail "$c in the deb is not a stripped executable" "file: $kind"
  elif ldd "$exe" | grep -q 'not found'; then
    fail "$c in the deb misses libraries" "$(ldd "$exe" | grep 'not found')"
  else
    pass "$c in the deb is stripped and its libraries are found"
  fi
done

for size in "${icon_sizes[@]}"; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  kind=$(file -b "$png" 2>/dev/null || true)
  if [[ "$kind" == "PNG image data, $size x $size, 8-bit/color RGBA"* ]]; then
    pass "icon ${size}x${size} is a $size-pixel RGBA PNG"
  else
    fail "icon ${size}x${size}" "file: $kind"
  fi
done

# The changelog's newest entry is this version; gzip -n leaves no name or time in the header.
changelog="$root/usr/share/doc/teskarn-bench/changelog.gz"
top=$(gzip -dc "$changelog" 2>/dev/null | head -n 1 || true)
if [[ "$top" == "teskarn-bench ($version) "* ]]; then
  pass "changelog starts with $version"
else
  fail "changelog's newest entry is not $version" "first line: $top"
fi
if [ "$(od -An -tu1 -j3 -N5 "$changelog" | tr -s ' ')" = " 0 0 0 0 0" ]; then
  pass "changelog.gz carries no file name or time stamp"
else
  fail "changelog.gz header has a file name or time stamp (gzip -n missing)"
fi

# The manual pages name every option of teskarn-score and every command of le7tool that the
# programs' own --help lists.
man_names() {  # PAGE: the words in bold or italic, with roff's escaped hyphens undone
  gzip -dc "$1" 2>/dev/null | sed 's/\\-/-/g'
}
score_page=$(man_names "$root/usr/share/man/man1/teskarn-score.1.gz")
missing=()
for option in $("$root/opt/teskarn-bench/teskarn-score" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "^\.B[I]* $option\b" <<<"$score_page" || missing+=("$option")
done
if [ ${#missing[@]} -eq 0 ]; then
  pass "teskarn-score(1) documents every option of --help"
else
  fail "teskarn-score(1) lacks options that --help lists" "${missing[*]}"
fi
tool_page=$(man_names "$root/usr/share/man/man1/le7tool.1.gz")
missing=()
for command in $("$root/opt/teskarn-bench/le7tool" --help | sed -n 's/^  le7tool \([a-z0-9-]*\) .*/\1/p'); do
  grep -q -- "^\.BI $command " <<<"$tool_page" || missing+=("$command")
done
if [ ${#missing[@]} -eq 0 ]; then
  pass "le7tool(1) documents every command of --help"
else
  fail "le7tool(1) lacks commands that --help lists" "${missing[*]}"
fi

# --- lintian, the desktop entry, AppStream --------------------------------------------------
if lintian_out=$(lintian --fail-on error "$deb" 2>&1); then
  pass "lintian: no errors"
else
  fail "lintian reports errors" "$lintian_out"
fi
echo "$lintian_out" | grep -v 'running with root privileges' | sed 's/^/     lintian: /' || true

desktop="$root/usr/share/applications/$app_id.desktop"
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
  pass "desktop-file-validate: clean"
else
  fail "desktop-file-validate" "$out"
fi
desktop_key() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
for pair in "Name=TESKARN Bench" "Name[ja]=$title" "Exec=teskarn-bench" "Icon=$app_id"; do
  key=${pair%%=*}
  want=${pair#*=}
  got=$(desktop_key "$(sed 's/[][]/\\&/g' <<<"$key")")
  if [ "$got" = "$want" ]; then pass "desktop $key=$want"; else fail "desktop $key" "expected '$want', got '$got'"; fi
done
if [[ ";$(desktop_key Categories)" == *";Game;"* ]]; then
  pass "desktop Categories has Game"
else
  fail "desktop Categories lacks Game" "Categories=$(desktop_key Categories)"
fi

metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
as_out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1 || true)
if grep -q '^E:' <<<"$as_out" || ! grep -q "<id>$app_id</id>" "$metainfo"; then
  fail "appstreamcli validate reports errors" "$as_out"
else
  pass "appstreamcli validate: no errors"
fi
grep '^[WI]:' <<<"$as_out" | sed 's/^/     appstream: /' || true
if grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"" "$metainfo" &&
   grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"; then
  pass "metainfo names release $version and launches $app_id.desktop"
else
  fail "metainfo's release or launchable does not match the package"
fi

# --- the programs run from where they were unpacked -----------------------------------------
# teskarn-score measures on SDL's offscreen driver without a display; a short pass will do.
measure() {  # LABEL PROGRAM
  local out
  if ! out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$2" --pass-ms 200 --json --no-history 2>&1); then
    fail "$1: teskarn-score failed" "$out"
  elif ! grep -q '^{"pass":1,"frames":[1-9][0-9]*,' <<<"$out"; then
    fail "$1: teskarn-score printed no frame count" "$out"
  else
    pass "$1: teskarn-score measured $(grep -o '"frames":[0-9]*' <<<"$out")"
  fi
}
measure "deb in a scratch root (through /usr/bin)" "$root/usr/bin/teskarn-score"
if out=$("$root/usr/bin/le7tool" list "$root/opt/teskarn-bench/data.le7" 2>&1) &&
   grep -q 'title01' <<<"$out"; then
  pass "deb: le7tool lists the installed data.le7"
else
  fail "deb: le7tool cannot list the installed data.le7" "$out"
fi

# The notices name the IPA font licence and every font entry of the shipped data.le7, whose
# bitmap fonts are drawn from those fonts; the system's libraries are named as not shipped.
check_notices() {  # LABEL NOTICES DATA
  local notices entries fonts entry
  notices=$(cat "$2" 2>/dev/null || true)
  for phrase in "IPA Font License Agreement v1.0" "Article 3 (Restriction)" \
                "linked dynamically and not shipped" "libsdl2-2.0-0" "libfreetype6"; do
    if grep -qF -- "$phrase" <<<"$notices"; then pass "$1: notices say: $phrase"; else fail "$1: notices lack: $phrase"; fi
  done
  entries=$("$root/usr/bin/le7tool" list "$3" 2>&1 || true)
  fonts=$(cut -f1 <<<"$entries" | grep -iE 'font|\.pff$' || true)
  [ -n "$fonts" ] || fail "$1: data.le7 lists no font entries" "$entries"
  for entry in $fonts; do
    if grep -qF -- "$entry" <<<"$notices"; then pass "$1: notices name $entry"; else fail "$1: notices do not name $entry"; fi
  done
}
check_notices deb "$root/opt/teskarn-bench/THIRD-PARTY-NOTICES.txt" "$root/opt/teskarn-bench/data.le7"

# --- the results server's own package ---------------------------------------------------------
server_deb="$dist/teskarn-results-server_${version}_amd64.deb"
if [ ! -f "$server_deb" ]; then
  fail "package missing: $server_deb"
else
  pass "package written: $(basename "$server_deb")"
  sfield() { dpkg-deb -f "$server_deb" "$1"; }
  [ "$(sfield Package)" = teskarn-results-server ] && pass "server deb Package = teskarn-results-server" ||
    fail "server deb Package" "$(sfield Package)"
  sdepends=$(sfield Depends)
  for dep in libpq5 libmicrohttpd adduser; do
    if [[ "$sdepends" == *"$dep"* ]]; then pass "server Depends names $dep"; else fail "server Depends lacks $dep" "Depends: $sdepends"; fi
  done
  # The benchmark's package carries nothing of the server.
  if [[ "$depends" == *libpq* ]] || [ -e "$root/usr/bin/teskarn-results-server" ] ||
     [ -e "$root/opt/teskarn-bench/teskarn-results-server" ]; then
    fail "the teskarn-bench package carries the server or its libraries" "Depends: $depends"
  else
    pass "the teskarn-bench package carries nothing of the server"
  fi
  sroot="$scratch/server-root"
  mkdir -p "$sroot" "$scratch/server-control"
  dpkg-deb -x "$server_deb" "$sroot"
  dpkg-deb -e "$server_deb" "$scratch/server-control"
  for path in usr/bin/teskarn-results-server lib/systemd/system/teskarn-results-server.service \
              etc/default/teskarn-results-server usr/share/doc/teskarn-results-server/copyright \
              usr/share/doc/teskarn-results-server/changelog.gz \
              usr/share/doc/teskarn-results-server/results-server.md \
              usr/share/man/man8/teskarn-results-server.8.gz; do
    if [ -e "$sroot/$path" ]; then pass "server deb has /$path"; else fail "server deb lacks /$path"; fi
  done
  while read -r mode owner _ _ _ path _; do
    want=-rw-r--r--
    case $mode in d*) want=drwxr-xr-x ;; esac
    [ "$path" = ./usr/bin/teskarn-results-server ] && want=-rwxr-xr-x
    if [ "$mode" != "$want" ] || [ "$owner" != root/root ]; then
      fail "server deb file mode of $path" "expected $want root/root, got $mode $owner"
    fi
  done < <(dpkg-deb -c "$server_deb")
  pass "server deb modes and owners checked"
  if grep -qx /etc/default/teskarn-results-server "$scratch/server-control/conffiles" 2>/dev/null; then
    pass "the server's settings in /etc are a conffile"
  else
    fail "/etc/default/teskarn-results-server is not listed in conffiles"
  fi
  if [ -x "$scratch/server-control/postinst" ] &&
     grep -q 'adduser --system .*teskarn-results' "$scratch/server-control/postinst" &&
     sh -n "$scratch/server-control/postinst"; then
    pass "the server's postinst makes the system user teskarn-results"
  else
    fail "the server's postinst does not make its system user"
  fi
  unit="$sroot/lib/systemd/system/teskarn-results-server.service"
  for line in User=teskarn-results EnvironmentFile=-/etc/default/teskarn-results-server \
              'ExecStart=/usr/bin/teskarn-results-server serve $TESKARN_SERVER_OPTIONS'; do
    if grep -qxF -- "$line" "$unit"; then pass "unit: $line"; else fail "unit lacks: $line"; fi
  done
  # The settings file sets what the unit passes on, as the shell reads it.
  if settings=$(env -i sh -c ". '$sroot/etc/default/teskarn-results-server' && printf '%s|%s' \"\$TESKARN_DATABASE\" \"\$TESKARN_SERVER_OPTIONS\"") &&
     [ "$settings" = "host=/var/run/postgresql dbname=teskarn|--plain-http" ]; then
    pass "the settings in /etc name the database and the options"
  else
    fail "the settings in /etc" "${settings:-(not read)}"
  fi
  # Verified as installed, with its program where the package was unpacked; systemd says what
  # it would ignore (an unknown key, a bad value) on its output and still succeeds.
  mkdir -p "$scratch/unit"
  sed "s#/usr/bin/teskarn-results-server#$sroot/usr/bin/teskarn-results-server#" "$unit" \
    >"$scratch/unit/teskarn-results-server.service"
  if out=$(systemd-analyze verify "$scratch/unit/teskarn-results-server.service" 2>&1) &&
     [ -z "$out" ]; then
    pass "systemd-analyze verify: the unit is sound"
  else
    fail "systemd-analyze verify" "$out"
  fi
  sexe="$sroot/usr/bin/teskarn-results-server"
  kind=$(file -b "$sexe")
  if [[ "$kind" != *ELF*executable* ]] || [[ "$kind" != *", stripped"* ]]; then
    fail "the server in the deb is not a stripped executable" "file: $kind"
  elif ldd "$sexe" | grep -q 'not found'; then
    fail "the server in the deb misses libraries" "$(ldd "$sexe" | grep 'not found')"
  elif ! "$sexe" --help | grep -q 'token add'; then
    fail "the server in the deb does not run" "$("$sexe" --help 2>&1)"
  else
    pass "the server in the deb is stripped, finds its libraries and runs"
  fi
  if lintian_out=$(lintian --fail-on error "$server_deb" 2>&1); then
    pass "lintian (server): no errors"
  else
    fail "lintian reports errors in the server's package" "$lintian_out"
  fi
  echo "$lintian_out" | grep -v 'running with root privileges' | sed 's/^/     lintian: /' || true
fi

# The tarball: one folder with the programs, the data, the README and the notices, and nothing
# else.
listing=$(tar -tzf "$tarball" | sed 's#/$##' | sort)
want_listing=$(printf '%s\n' teskarn-bench teskarn-bench/README.md teskarn-bench/data.le7 \
  teskarn-bench/le7tool teskarn-bench/teskarn-bench teskarn-bench/teskarn-score \
  teskarn-bench/THIRD-PARTY-NOTICES.txt | sort)
if [ "$listing" = "$want_listing" ]; then
  pass "tarball holds the one folder teskarn-bench with its six files"
else
  fail "tarball's contents" "expected:" $want_listing "got:" $listing
fi
# Unpacked under a path with a space, then moved: it runs wherever the folder is.
mkdir -p "$scratch/tar dir" "$scratch/moved"
tar -xzf "$tarball" -C "$scratch/tar dir"
mv "$scratch/tar dir/teskarn-bench" "$scratch/moved/bench folder"
for c in "${commands[@]}"; do
  kind=$(file -b "$scratch/moved/bench folder/$c" 2>/dev/null || true)
  if [[ "$kind" == *", stripped"* ]]; then pass "tarball: $c is stripped"; else fail "tarball: $c" "file: $kind"; fi
done
measure "tarball, unpacked and moved" "$scratch/moved/bench folder/teskarn-score"
check_notices tarball "$scratch/moved/bench folder/THIRD-PARTY-NOTICES.txt" \
  "$scratch/moved/bench folder/data.le7"

# Only when asked (TESKARN_DIST_INSTALL=1): install the .deb into this system with apt, measure
# through /usr/bin, remove it and see that nothing is left behind.
if [ "${TESKARN_DIST_INSTALL:-0}" = 1 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  if dpkg-query -W -f='${Status}' teskarn-bench 2>/dev/null | grep -q 'install ok installed'; then
    fail "system install: teskarn-bench is already installed here; not touching it"
  elif ! out=$(DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$(realpath "$deb")" 2>&1); then
    fail "system install: apt-get install failed" "$out"
  else
    pass "system install: apt-get installed the .deb and its dependencies"
    measure "system install (/usr/bin)" /usr/bin/teskarn-score
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y -qq teskarn-bench >/dev/null 2>&1 || true
    left=$(ls -d /opt/teskarn-bench /usr/bin/teskarn-score "/usr/share/applications/$app_id.desktop" 2>/dev/null || true)
    if [ -z "$left" ]; then pass "system install: removed without leftovers"; else fail "system install: left behind after removal" "$left"; fi
  fi
fi

checks_summary test-dist
