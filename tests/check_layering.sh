#!/bin/sh
# The plug-in's folders depend downwards only: plugin/ (the exported object) on render/ (drawing)
# on settings/ (values) on platform/. A file that includes a folder above its own, or names the
# preview object below plugin/, makes a circle of the tree. bmpfile/ (the verdict on a BMP file's
# bytes) lies below render/ and the hosts and stands on nothing of the project's but the reader's
# picture limits: it calls no system, so that the plug-in, the hosts, the tests and the fuzzer
# all link it.
set -eu
root=$1
failures=0
check() {
  folder=$1 pattern=$2 what=$3
  found=$(cd "$root" && grep -rnE "$pattern" "$folder" || true)
  if [ -n "$found" ]; then
    echo "$folder/ $what:"
    printf '%s\n' "$found"
    failures=$((failures + 1))
  fi
}
check render '#include "plugin/|WatermarkPreview' "depends on plugin/"
check settings '#include "(plugin|render)/|WatermarkPreview' "depends on plugin/ or render/"
check platform '#include "(plugin|render|settings)/' "depends on a folder above it"
check bmpfile '#include "(plugin|render|settings|faults|platform|host|web)/|sys::' \
  "depends on a folder above it or calls the system"
[ "$failures" -eq 0 ] || exit 1
echo "plugin/ -> render/ -> settings/ -> platform/, render/ and host/ -> bmpfile/, no circle"
