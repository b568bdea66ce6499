#!/bin/sh
# Ends a test's private Wine prefix: its wineserver stopped, then the folder removed. A derived
# prefix still holds about 110 MB of its own (a prefix booted from nothing over a gigabyte), and a
# test run makes several per Windows build; keeping them would fill a small disk.
# Usage: remove-wine-prefix.sh PREFIX   (an absolute path whose last part starts "wine-prefix-")
set -eu
prefix=$1
case $prefix in
  /*/wine-prefix-*) ;;
  *) echo "remove-wine-prefix.sh: refusing to remove '$prefix' (not a test's wine-prefix-* folder)" >&2
     exit 1 ;;
esac
. "$(dirname "$0")/wine-commands.sh"
use_prefix "$prefix"
run_wineserver -k >/dev/null 2>&1 || true
run_wineserver -w >/dev/null 2>&1 || true
rm -rf "$prefix"
