#!/bin/sh
# The DLL exports exactly the four functions at ordinals 1 to 4 by undecorated name, imports only
# system DLLs (so a host can drop it in), and carries a version resource.
set -eu
objdump=$1
dll=$2
tables=$("$objdump" -p "$dll")
# GNU objdump lists the name table as "[index] Name" rows, the ordinal being index + base; LLVM's
# (the ARM64 build's) lists "ordinal RVA name" rows under "Export Table:".
if printf '%s\n' "$tables" | grep -q '^Export Table:'; then
  exports=$(printf '%s\n' "$tables" | sed -n '/^Export Table:/,/^$/p' |
    sed -n -E 's/^\s*([0-9]+)\s+0x[0-9a-f]+\s+(\S+)\s*$/\1 \2/p' | sort -n)
else
  base=$(printf '%s\n' "$tables" | sed -n 's/^Ordinal Base\s*//p' | tr -d ' \t')
  exports=$(printf '%s\n' "$tables" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n -E 's/^\s*\[\s*([0-9]+)\]\s*(\S+)\s*$/\1 \2/p' |
    while read -r index name; do echo "$((index + base)) $name"; done | sort -n)
fi
expected="1 PVW_CreateObject
2 PVW_PaintImage
3 PVW_ReleaseObject
4 DllMain"
fail=0
if [ "$exports" != "$expected" ]; then
  echo "exports differ from the four fixed ordinals; found:"; printf '%s\n' "$exports"; fail=1
fi
imports=$(printf '%s\n' "$tables" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
for dll_name in $imports; do
  case "$dll_name" in
    KERNEL32.DLL|USER32.DLL|GDI32.DLL|MSVCRT.DLL) ;;
    *) echo "unexpected import $dll_name"; fail=1 ;;
  esac
done
"$objdump" -h "$dll" | grep -q '\.rsrc' || { echo "no resource section"; fail=1; }
strings -el "$dll" | grep -q 'FileVersion' || { echo "no version resource"; fail=1; }
[ $fail -eq 0 ] && echo "exports, imports and version resource as expected"
exit $fail
