#!/bin/sh
# Makes (once) a Wine prefix whose display resolution is DPI pixels per inch, as a user's display
# scaling sets it: LogPixels under HKCU\Control Panel\Desktop. Wine then reports that resolution
# for the screen and for memory device contexts alike. The dialog's windows are left unmanaged as
# in the test command's own prefix (no window manager runs on the virtual display).
# Usage: wine-prefix-at-dpi.sh PREFIX DPI
set -eu
prefix=$1
dpi=$2
# Wine refuses a relative WINEPREFIX, and the steps below would then fail without a word.
case $prefix in /*) ;; *) prefix=$(pwd)/$prefix ;; esac
export WINEPREFIX="$prefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=d;mshtml=d"}
mkdir -p "$prefix"
# Every Wine start is detached from the caller's pipes: the services the first start launches
# live as long as the prefix's wineserver and would hold ctest's output open.
wine wineboot.exe </dev/null >/dev/null 2>&1 || true
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
# Written to disk now, so that every later start in this prefix reads the new resolution.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
grep -qi '"LogPixels"=dword:' "$prefix/user.reg" || { echo "LogPixels not recorded in $prefix" >&2; exit 1; }
echo "Wine prefix $prefix at $dpi dpi"
