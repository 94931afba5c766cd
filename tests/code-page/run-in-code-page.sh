#!/bin/sh
# Runs a program under Wine as a user of a Windows with the given ANSI code page, in a Wine of its
# own: a prefix, a home and so a profile (AppData, Temp, Pictures) that no other test shares,
# made for a user whose name that code page cannot hold, as a profile named 田中 on a Western
# European Windows.
# Usage: run-in-code-page.sh BUILD_FOLDER CODE_PAGE LOCALE USER_NAME PROGRAM [ARGS...]
set -e
build=$1
code_page=$2
locale=$3
user=$4
shift 4
place="$build/code-page-$code_page"
mkdir -p "$place/home"
export HOME="$place/home" USER="$user" LOGNAME="$user"
export LANG="$locale" LC_ALL="$locale" TESKARN_EXPECTED_ACP="$code_page"
export TESKARN_WINEPREFIX="$place/wineprefix"
exec "$@"
