#!/bin/sh
# Makes PREFIX a Wine prefix of a test's own (a locale, a display resolution or a registry change
# that must not reach other tests), in the Wine that tools/wine-commands.sh names. It is derived
# from the caller's prefix (by default WINEPREFIX, else ~/.wine) when that one is booted, sharing
# its system DLLs (tools/derive-wine-prefix.sh: about a tenth of the disk, a fraction of a second),
# and booted from nothing otherwise. The windows are left unmanaged, as in the test command's own
# prefix (no window manager runs on the virtual display).
# Usage: private-wine-prefix.sh PREFIX
set -eu
prefix=$1
# Wine refuses a relative WINEPREFIX, and the steps below would then fail without a word.
case $prefix in /*) ;; *) prefix=$(pwd)/$prefix ;; esac
. "$(dirname "$0")/wine-commands.sh"
base=$(current_prefix)
if [ -z "$base" ] && [ -z "${WMP_WINE:-}" ]; then base=${HOME:-/nonexistent}/.wine; fi
use_prefix "$prefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=d;mshtml=d"}
run_wineserver -k >/dev/null 2>&1 || true
if [ -n "$base" ] && [ "$base" != "$prefix" ] && [ -f "$base/system.reg" ] && [ -f "$base/.update-timestamp" ]; then
  sh "$(dirname "$0")/derive-wine-prefix.sh" "$base" "$prefix"
else
  rm -rf "$prefix"
  mkdir -p "$prefix"
  # Every Wine start is detached from the caller's pipes: the services the first start launches
  # live as long as the prefix's wineserver and would hold ctest's output open.
  run_wine wineboot.exe </dev/null >/dev/null 2>&1 || true
fi
run_wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
# Stopped, so that the registry is on disk and the test's own first start, in the test's locale,
# starts the prefix's server.
run_wineserver -k >/dev/null 2>&1 || true
run_wineserver -w >/dev/null 2>&1 || true
