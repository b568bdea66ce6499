#!/bin/sh
# The shipped (stripped) DLL stays small: a driver package carries one for each processor, and it
# is loaded into every process that opens the printer's settings. What it may hold is the
# plug-in's own code and the part of the static C++ run-time that code uses; a stream, a locale
# or another piece of the run-time's heavier machinery, pulled in by one convenient line, shows up
# here first (one string stream once brought the DLL to nearly three times the ceiling).
# Usage: check_dll_size.sh DLL CEILING-BYTES
set -eu
dll=$1 ceiling=$2
[ -f "$dll" ] || { echo "no DLL at $dll"; exit 1; }
bytes=$(wc -c <"$dll" | tr -d ' ')
if [ "$bytes" -gt "$ceiling" ]; then
  echo "$dll is $bytes bytes, above the ceiling of $ceiling: see what the plug-in's code now takes"
  echo "from the C++ run-time (link it with -Wl,-Map,FILE and read which archive members it pulls in)"
  exit 1
fi
echo "$dll is $bytes bytes, within the ceiling of $ceiling"
