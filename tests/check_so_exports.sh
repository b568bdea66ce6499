#!/bin/sh
# The Linux library exports the four functions and nothing else.
set -eu
names=$(nm -D --defined-only "$1" | awk '{print $3}' | sort)
expected=$(printf '%s\n' DllMain PVW_CreateObject PVW_PaintImage PVW_ReleaseObject | sort)
if [ "$names" != "$expected" ]; then
  echo "exports differ; found:"; printf '%s\n' "$names"; exit 1
fi
echo "exports as expected"
