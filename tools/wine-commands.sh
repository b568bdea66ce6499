# Sourced by the prefix scripts: the Wine they work in. Debian's wine and wineserver with the
# prefix in WINEPREFIX, or WMP_WINE, a runner such as tools/wine-arm64 that starts its own server
# with --wineserver; WMP_WINE_PREFIX_VARIABLE names the variable that runner reads its prefix from
# (the arm64 runner's WMP_ARM64_WINE_PREFIX: the test command exports WINEPREFIX for the amd64
# Wine, in which an ARM64 program must never start).
prefix_variable=${WMP_WINE_PREFIX_VARIABLE:-WINEPREFIX}
case $prefix_variable in
  *[!A-Za-z0-9_]* | '' | [0-9]*) echo "WMP_WINE_PREFIX_VARIABLE is not a variable name: '$prefix_variable'" >&2
                                 exit 1 ;;
esac
run_wine() {
  if [ -n "${WMP_WINE:-}" ]; then "$WMP_WINE" "$@"; else wine "$@"; fi
}
run_wineserver() {
  if [ -n "${WMP_WINE:-}" ]; then "$WMP_WINE" --wineserver "$@"; else wineserver "$@"; fi
}
# The prefix the caller works in, or nothing.
current_prefix() {
  eval "printf '%s' \"\${$prefix_variable:-}\""
}
use_prefix() {
  export "$prefix_variable=$1"
}
