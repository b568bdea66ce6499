#!/bin/sh
# Makes a Wine prefix of its own (tools/private-wine-prefix.sh) whose display resolution is DPI
# pixels per inch, as a user's display scaling sets it: LogPixels under HKCU\Control Panel\Desktop.
# Wine then reports that resolution for the screen and for memory device contexts alike.
# Usage: wine-prefix-at-dpi.sh PREFIX DPI
set -eu
prefix=$1
dpi=$2
case $prefix in /*) ;; *) prefix=$(pwd)/$prefix ;; esac
sh "$(dirname "$0")/private-wine-prefix.sh" "$prefix"
. "$(dirname "$0")/wine-commands.sh"
use_prefix "$prefix"
export WINEDEBUG=${WINEDEBUG:--all}
run_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
# Written to disk now, so that every later start in this prefix reads the new resolution.
run_wineserver -k >/dev/null 2>&1 || true
run_wineserver -w >/dev/null 2>&1 || true
grep -qi "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$prefix/user.reg" ||
  { echo "LogPixels not recorded in $prefix" >&2; exit 1; }
echo "Wine prefix $prefix at $dpi dpi"
