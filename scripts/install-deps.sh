#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need.
#   scripts/install-deps.sh            building and running the Linux program
#   scripts/install-deps.sh test       the same, and the test tools
#   scripts/install-deps.sh windows    the Windows cross-build and Wine to test it
#   scripts/install-deps.sh dist       the Linux build and what CPack needs for the packages
# Idempotent: packages already present are skipped, so a warm machine pays nothing.
set -euo pipefail

target=${1:-linux}

case $target in
  linux | test | dist)
    packages=(
      build-essential cmake ninja-build pkg-config
      libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libpng-dev
      nettle-dev  # SHA-256 of the data teskarn-score measures
      fonts-ipafont-gothic fonts-ipafont-mincho
      xfonts-base  # core X fonts: the toolkit's message boxes need them on a bare X server
    )
    if [ "$target" = test ]; then
      packages+=(
        clang clang-format libclang-rt-14-dev  # sanitizer and fuzz builds
        libgtest-dev libgmock-dev libbenchmark-dev
        xvfb xdotool xauth imagemagick valgrind  # end-to-end runs and leak checks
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
      wine64                      # runs the Windows tests
      fonts-ipafont-gothic fonts-ipafont-mincho  # Wine finds the program's faces among these
      xvfb xdotool xauth          # the end-to-end run of the real window under Wine
    )
    ;;
  *)
    echo "install-deps: unknown target '$target' (linux, test, windows or dist)" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
