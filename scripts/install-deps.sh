#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need.
#   scripts/install-deps.sh            building and running the Linux program
#   scripts/install-deps.sh test       the same, and the test tools
#   scripts/install-deps.sh windows    the Windows cross-build and Wine to test it
#   scripts/install-deps.sh dist       the Linux build and what CPack needs for the packages
#   scripts/install-deps.sh server     the Linux build, the results server's libraries and a
#                                      PostgreSQL to run it on (`make server`)
# Idempotent: packages already present are skipped, so a warm machine pays nothing.
set -euo pipefail

target=${1:-linux}

case $target in
  linux | test | dist | server)
    packages=(
      build-essential cmake ninja-build pkg-config
      libsdl2-dev libx11-dev libxext-dev libfreetype-dev libfontconfig-dev libpng-dev
      nettle-dev  # SHA-256 of the data teskarn-score measures
      nlohmann-json3-dev  # the results' JSON, read and written (header-only)
      fonts-ipafont-gothic fonts-ipafont-mincho
      xfonts-base  # core X fonts: the toolkit's message boxes need them on a bare X server
      libcurl4-openssl-dev  # teskarn-score --submit sends runs to a results server with it
    )
    # The results server's libraries, and the database it runs on: only for those who build,
    # run or test the server, never for a user of the program alone.
    if [ "$target" = test ] || [ "$target" = server ] || [ "$target" = dist ]; then
      packages+=(libpq-dev libmicrohttpd-dev libgnutls28-dev)  # dist: the server's own package
    fi
    if [ "$target" = test ] || [ "$target" = server ]; then
      packages+=(
        postgresql  # the tests start private clusters of it; `make server` runs one
      )
    fi
    if [ "$target" = test ]; then
      packages+=(
        clang clang-format libclang-rt-14-dev  # sanitizer and fuzz builds
        ccache                                   # the five builds of make test share unchanged objects
        libgtest-dev libgmock-dev libbenchmark-dev
        xvfb xdotool xauth imagemagick valgrind  # end-to-end runs and leak checks
        openssl                                  # the results server tests' own certificates
        lintian desktop-file-utils appstream     # checks of the release packages
        chromium                                 # teskarn-score's report in a real browser
      )
    fi
    if [ "$target" = test ] || [ "$target" = dist ]; then
      packages+=(
        dpkg-dev  # dpkg-shlibdeps: the .deb's library dependencies
        file      # CPack picks the executables for dpkg-shlibdeps with it
      )
    fi
    ;;
  windows)
    packages=(
      cmake ninja-build zip
      g++-mingw-w64-x86-64-posix  # the cross compiler (posix threads, for std::thread)
      googletest                  # its sources, built with the cross compiler for the tests
      nlohmann-json3-dev          # the results' JSON (header-only: the same headers serve)
      wine64                      # runs the Windows tests
      fonts-ipafont-gothic fonts-ipafont-mincho  # Wine finds the program's faces among these
      xvfb xdotool xauth          # the end-to-end run of the real window under Wine
      locales                     # Wine takes its ANSI code page from the locale it starts in
    )
    ;;
  *)
    echo "install-deps: unknown target '$target' (linux, test, windows, dist or server)" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The Windows tests start Wine in these locales to get code pages 932, 1252, 1251 and 936. Wine
# takes the code page only from a locale generated on this machine and silently falls back
# otherwise.
locales=()
if [ "$target" = windows ]; then
  locales=(ja_JP.UTF-8 en_US.UTF-8 ru_RU.UTF-8 zh_CN.UTF-8)
fi
# Whether `locale -a` lists a locale ("ja_JP.UTF-8" is listed as ja_JP.utf8).
has_locale() {
  local want
  want=$(printf '%s' "$1" | sed 's/\.UTF-8$/.utf8/')
  command -v locale >/dev/null 2>&1 && locale -a 2>/dev/null | grep -qx "$want"
}
missing_locales=()
for l in "${locales[@]}"; do
  has_locale "$l" || missing_locales+=("$l")
done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "install-deps: need root or sudo to install: ${missing[*]} ${missing_locales[*]}" >&2
    exit 1
  fi
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ${#missing_locales[@]} -gt 0 ]; then
  echo "install-deps: generating the locales ${missing_locales[*]}"
  # Enabled in /etc/locale.gen, so that a later locale-gen keeps them.
  for l in "${missing_locales[@]}"; do
    line="$l UTF-8"
    if grep -qx "# *$line" /etc/locale.gen 2>/dev/null; then
      "${sudo_cmd[@]}" sed -i "s/^# *$line\$/$line/" /etc/locale.gen
    elif ! grep -qx "$line" /etc/locale.gen 2>/dev/null; then
      echo "$line" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo_cmd[@]}" locale-gen >/dev/null
  for l in "${missing_locales[@]}"; do
    has_locale "$l" || { echo "install-deps: the locale $l was not generated" >&2; exit 1; }
  done
fi
