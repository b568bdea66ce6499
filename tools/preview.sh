#!/usr/bin/env bash
# Builds the Linux plug-in and wmpreview, and renders the sample preview into preview.png in the
# current folder; any arguments go to wmpreview. On Debian it first installs, as root, what the
# product needs and nothing for the tests; without root it names the packages that are missing.
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)

# The compilers, CMake with make, and the PNG encoder the host writes its files with.
packages=(cmake make gcc g++ libpng-dev)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
if command -v dpkg-query >/dev/null; then
  missing=()
  for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "missing packages: ${missing[*]}" >&2
      echo "install them as root (apt-get install ${missing[*]}), or run this script as root" >&2
      exit 1
    fi
    echo "== installing: ${missing[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi

echo "== building wmpreview in build/linux"
cmake -S "$root" -B "$root/build/linux" >/dev/null
cmake --build "$root/build/linux" -j"$(nproc)" --target wmpreview
cd "$caller"
exec "$root/build/linux/bin/wmpreview" "$@"
