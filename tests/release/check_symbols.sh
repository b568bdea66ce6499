#!/bin/sh
# The recipe INTEGRATION.md gives a vendor for a crash report that names an offset in the DLL
# (watermark_preview.dll+0x1634), tried on a known one, the first instructions of PVW_PaintImage:
# the image base plus the offset is an address that the linker map beside the DLL names as
# PVW_PaintImage, and that addr2line (MinGW's binutils) and llvm-symbolizer (LLVM's, on Windows
# too) turn, with the .debug file, into PVW_PaintImage in plugin/exports.cpp at a line of its body.
# Usage: check_symbols.sh TOOL-TRIPLET TREE SOURCE-DIR
set -u
triplet=$1 tree=$2 source=$3
dll=$tree/watermark_preview.dll map=$tree/watermark_preview.dll.map debug=$tree/watermark_preview.dll.debug
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tables=$("$triplet-objdump" -p "$dll") || { echo "FAIL: cannot read $dll"; exit 1; }
base=$(printf '%s\n' "$tables" | sed -n 's/^ImageBase\s*//p')
# PVW_PaintImage is the export at ordinal 2: "[   1] +base[   2] 1630 Export RVA".
offset=$(printf '%s\n' "$tables" | sed -n 's/^\s*\[\s*1\] +base\[\s*2\] \([0-9a-f]*\) Export RVA$/\1/p')
[ -n "$base" ] && [ -n "$offset" ] || { echo "FAIL: no image base or export offset in $dll"; exit 1; }
address=$(printf '0x%x' $((0x$base + 0x$offset + 4)))

# The map's symbol lines are "0xADDRESS NAME"; the function is the last symbol at or below.
named=$(awk -v target=$((address)) '
  function hex(text,   value, i) {
    value = 0
    for (i = 3; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return value
  }
  $1 ~ /^0x[0-9a-f]+$/ && NF == 2 { value = hex($1); if (value <= target && value >= best) { best = value; name = $2 } }
  END { print name }' "$map")
case $named in
  PVW_PaintImage | PVW_PaintImage@12) ;;
  *) fail "the map names $address as \"$named\", not PVW_PaintImage" ;;
esac

# The function's lines in the source: from its definition to the brace that closes it.
first=$(grep -n '^int PVW_CALL PVW_PaintImage(' "$source/plugin/exports.cpp" | cut -d: -f1)
last=$(awk -v first="$first" 'NR > first && /^}/ { print NR; exit }' "$source/plugin/exports.cpp")
expect_location() {  # TOOL OUTPUT: "FUNCTION\nFILE:LINE[:COLUMN]"
  function=$(printf '%s\n' "$2" | sed -n 1p) location=$(printf '%s\n' "$2" | sed -n 2p)
  file=${location%%:*} line=$(printf '%s\n' "$location" | cut -d: -f2)
  case $function in PVW_PaintImage | PVW_PaintImage@12) ;; *) fail "$1 names \"$function\"" ;; esac
  [ "$file" = ./plugin/exports.cpp ] || fail "$1 places $address in \"$file\""
  [ "$line" -ge "$first" ] 2>/dev/null && [ "$line" -le "$last" ] ||
    fail "$1 gives line \"$line\", outside PVW_PaintImage (lines $first to $last)"
}
expect_location addr2line "$("$triplet-addr2line" -f -C -e "$debug" "$address")"
symbolizer=$(command -v llvm-symbolizer || ls /usr/bin/llvm-symbolizer-* 2>/dev/null | tail -n 1)
if [ -n "$symbolizer" ]; then
  expect_location llvm-symbolizer "$("$symbolizer" --obj="$debug" "$address")"
else
  fail "llvm-symbolizer is not installed (Debian: llvm)"
fi
[ $failures -eq 0 ] && echo "$(basename "$tree"): offset 0x$offset+4 is PVW_PaintImage at ./plugin/exports.cpp:$first-$last"
exit $failures
