#!/bin/sh
# Every function the built plug-in takes from another module is one the fault guard wraps
# (platform/system_calls.h) or one on the allow-list of its target (the C and C++ run-times' own
# needs and the fault machinery's system calls, tests/allowed_imports/TARGET.txt). A bare call
# into a module the plug-in did not use before shows up here as an import of neither kind, and is
# refused until it goes through the guard or, for run-time code, onto the list.
# Usage: check_imports.sh SOURCE-DIR TARGET PLUGIN [OBJDUMP]
#   TARGET: windows-i686, windows-x86_64, windows-aarch64 (the DLL's import table, read with
#   OBJDUMP: GNU's rows are "address hint name", LLVM's "hint name") or linux
#   (the shared library's undefined dynamic symbols, versions dropped).
set -eu
source=$1 target=$2 plugin=$3 objdump=${4:-}
allowed=$source/tests/allowed_imports/$target.txt
[ -f "$allowed" ] || { echo "no allow-list $allowed"; exit 1; }
guarded=$(sed -n 's/^WMP_GUARDED_CALL(\([A-Za-z_0-9]*\))$/\1/p' "$source/platform/system_calls.h")
[ -n "$guarded" ] || { echo "no guarded functions found in platform/system_calls.h"; exit 1; }
case $target in
  windows-*)
    imported=$("$objdump" -p "$plugin" |
      awk '/^[ \t]*DLL Name:/ { inside = 1; next } inside && /^[ \t]*$/ { inside = 0 }
           inside && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $3; next }
           inside && NF == 2 && $1 ~ /^[0-9]+$/ { print $2 }') ;;
  linux)
    imported=$(nm -D --undefined-only "$plugin" | awk '{ print $NF }' | sed 's/@.*//') ;;
  *) echo "unknown target $target"; exit 1 ;;
esac
[ -n "$imported" ] || { echo "no imports read from $plugin"; exit 1; }
# The imports that are neither guarded nor allowed.
unexpected=$( { printf '%s\n' $guarded; grep -v '^#' "$allowed"; } | sort -u >"${TMPDIR:-/tmp}/known.$$"
  printf '%s\n' "$imported" | sort -u | comm -23 - "${TMPDIR:-/tmp}/known.$$")
rm -f "${TMPDIR:-/tmp}/known.$$"
if [ -n "$unexpected" ]; then
  echo "$plugin takes functions that neither the fault guard wraps nor $allowed allows:"
  printf '  %s\n' $unexpected
  echo "call them through sys:: (platform/system_calls.h), or list run-time functions in the allow-list"
  exit 1
fi
echo "every import of $plugin is guarded or allowed ($(printf '%s\n' "$imported" | sort -u | wc -l) in all)"
