#!/bin/sh
# The recipe INTEGRATION.md gives a vendor for a crash report that names an offset in the DLL
# (watermark_preview.dll+0x1634), tried on a known one, the first instructions of PVW_PaintImage:
# the image base plus the offset is an address that the linker map beside the DLL names as
# PVW_PaintImage, and that addr2line (MinGW's binutils, LLVM's for arm64) and llvm-symbolizer
# (LLVM's, on Windows too) turn, with the .debug file, into PVW_PaintImage in plugin/exports.cpp
# at a line of its body.
# Usage: check_symbols.sh TREE-NAME TREE-DIR SOURCE-DIR   (TREE-NAME: x86, x64 or arm64)
set -u
name=$1 tree=$2 source=$3
. "$(dirname "$0")/release_checks.sh"
dll=$tree/watermark_preview.dll map=$tree/watermark_preview.dll.map debug=$tree/watermark_preview.dll.debug

tables=$("$(windows_tree_tool "$name" objdump)" -p "$dll") || { echo "FAIL: cannot read $dll"; exit 1; }
base=$(printf '%s\n' "$tables" | sed -n 's/^ImageBase\s*//p')
# PVW_PaintImage is the export at ordinal 2: GNU's objdump lists "[   1] +base[   2] 1630 Export
# RVA", LLVM's "      2   0x1630  PVW_PaintImage" under "Export Table:".
offset=$(printf '%s\n' "$tables" | sed -n 's/^\s*\[\s*1\] +base\[\s*2\] \([0-9a-f]*\) Export RVA$/\1/p')
[ -n "$offset" ] || offset=$(printf '%s\n' "$tables" | sed -n '/^Export Table:/,/^$/p' |
  sed -n 's/^\s*2\s\+0x\([0-9a-f]*\)\s\+\S\+\s*$/\1/p')
[ -n "$base" ] && [ -n "$offset" ] || { echo "FAIL: no image base or export offset in $dll"; exit 1; }
address=$(printf '0x%x' $((0x$base + 0x$offset + 4)))

# The function is the last symbol of the map at or below the address. GNU ld's map lists a symbol
# as "0xADDRESS NAME"; lld's (arm64) as "RVA SIZE 0 NAME" under "Address  Size  Align Out  In
# Symbol", the name perhaps with spaces.
named=$(awk -v target=$((address)) -v rva=$((0x$offset + 4)) '
  function hex(text,   value, i) {
    value = 0
    text = tolower(text)
    sub(/^0x/, "", text)
    for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return value
  }
  NR == 1 && $1 == "Address" && $2 == "Size" { lld = 1; next }
  !lld && $1 ~ /^0x[0-9a-f]+$/ && NF == 2 { value = hex($1); if (value <= target && value >= best) { best = value; name = $2 } }
  lld && $1 ~ /^[0-9a-f]+$/ && $3 == "0" && NF >= 4 {
    value = hex($1)
    if (value <= rva && value >= best) { best = value; line = $0; sub(/^ *[0-9a-f]+ +[0-9a-f]+ +0 +/, "", line); name = line }
  }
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
expect_location addr2line "$("$(windows_tree_tool "$name" addr2line)" -f -C -e "$debug" "$address")"
symbolizer=$(command -v llvm-symbolizer || ls /usr/bin/llvm-symbolizer-* 2>/dev/null | tail -n 1)
if [ -n "$symbolizer" ]; then
  expect_location llvm-symbolizer "$("$symbolizer" --obj="$debug" "$address")"
else
  fail "llvm-symbolizer is not installed (Debian: llvm)"
fi
[ $failures -eq 0 ] && echo "$(basename "$tree"): offset 0x$offset+4 is PVW_PaintImage at ./plugin/exports.cpp:$first-$last"
exit $failures
