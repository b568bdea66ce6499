#!/bin/sh
# The plug-in calls other modules only through the fault guard: every function listed in
# platform/system_calls.h is called as sys::Name from plugin/, render/ and settings/, never bare
# (and from bmpfile/, which the plug-in links, not at all: check_layering.sh).
set -eu
root=$1
names=$(sed -n 's/^WMP_GUARDED_CALL(\([A-Za-z_0-9]*\))$/\1/p' "$root/platform/system_calls.h" | paste -sd'|' -)
[ -n "$names" ] || { echo "no guarded functions found in platform/system_calls.h"; exit 1; }
# A name not preceded by a word character, '::', '.' or '->' is a bare call.
bare=$(cd "$root" && grep -rnP "(?<![\\w:.>])($names)\\s*\\(" plugin render settings bmpfile |
  grep -vP '^[^:]+:[0-9]+:\s*//' || true)
if [ -n "$bare" ]; then
  echo "calls into other modules outside the fault guard (use sys::):"
  printf '%s\n' "$bare"
  exit 1
fi
echo "every call into another module goes through the guard"
