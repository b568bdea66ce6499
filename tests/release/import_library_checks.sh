# Checks of a Windows tree's import libraries and their .def, with MinGW's tools and with LLVM's
# MSVC-compatible ones (clang-cl, lld-link); sourced by check_package.sh after release_checks.sh,
# not run.

# The installed one of an LLVM program, under its own name or Debian's versioned one.
llvm_program() {  # NAME
  for candidate in "$1" "$1-19" "$1-18" "$1-17" "$1-16" "$1-15" "$1-14"; do
    command -v "$candidate" >/dev/null && { echo "$candidate"; return 0; }
  done
  return 1
}

# A DLL linked with the import library imports the plug-in's functions and not its DllMain.
expect_no_dllmain_import() {  # DLL OBJDUMP WHAT
  imports=$("$2" -p "$1" | sed -n '/DLL Name: watermark_preview.dll/,/^$/p')
  printf '%s\n' "$imports" | grep -q ' PVW_CreateObject$' ||
    fail "$3 does not import PVW_CreateObject from the plug-in: $imports"
  printf '%s\n' "$imports" | grep -q 'DllMain' && fail "$3 imports the plug-in's DllMain: $imports"
  return 0
}

# Neither import library holds DllMain, and a vendor's DLL without a DllMain of its own linked
# with either does not take the plug-in's; the .def makes watermark_preview.lib again; a C host
# compiled with clang-cl against the header and linked by lld-link with its default flags (on x86
# /SAFESEH) against watermark_preview.lib paints, run beside the DLL. There is no Windows SDK and
# no MSVC run-time library here: the host declares what it calls, import libraries of the system
# DLLs are made for it, and it is its own entry point.
# Usage: expect_import_libraries TREE-DIR TREE INCLUDE-DIR WORK-DIR SOURCE-DIR
expect_import_libraries() {
  lib_dir=$1 lib_tree=$2 lib_include=$3 lib_work=$4 lib_source=$5/tests/release
  lib_objdump=$(windows_tree_tool "$lib_tree" objdump) lib_wine=$(windows_tree_wine "$lib_tree" "$5")
  rm -rf "$lib_work" && mkdir -p "$lib_work" || return 1
  case $lib_tree in
    x86) lib_target=i686-pc-windows-msvc lib_machine="-m i386 -k" ;;
    x64) lib_target=x86_64-pc-windows-msvc lib_machine="-m i386:x86-64" ;;
    arm64) lib_target=aarch64-pc-windows-msvc lib_machine="-m arm64" ;;
  esac
  if "$(windows_tree_tool "$lib_tree" cc)" -shared -std=c99 -Wall -Wextra -Werror -I"$lib_include" \
      "$lib_source/vendor_dll.c" -L"$lib_dir" -lwatermark_preview -o "$lib_work/vendor-mingw.dll" \
      >"$lib_work/vendor-mingw.txt" 2>&1; then
    expect_no_dllmain_import "$lib_work/vendor-mingw.dll" "$lib_objdump" \
      "$lib_tree: a DLL linked by MinGW with libwatermark_preview.dll.a"
  else
    fail "$lib_tree: MinGW does not link a DLL with the import library: $(cat "$lib_work/vendor-mingw.txt")"
  fi
  grep -q DllMain "$lib_dir/watermark_preview.def" && fail "$lib_tree/watermark_preview.def names DllMain"
  for tool in clang-cl lld-link llvm-dlltool llvm-nm; do
    llvm_program $tool >/dev/null ||
      { fail "$tool is not installed (clang-tools-14, lld-14, llvm-14): $lib_tree/watermark_preview.lib untried"; return; }
  done
  for library in watermark_preview.lib libwatermark_preview.dll.a; do
    symbols=$("$(llvm_program llvm-nm)" "$lib_dir/$library" 2>&1) ||
      { fail "$lib_tree/$library is not a library: $symbols"; continue; }
    printf '%s\n' "$symbols" | grep -q DllMain && fail "$lib_tree/$library holds DllMain"
  done
  # The arm64 libraries are LLVM 19's, whose tool chain builds that tree; earlier versions write
  # another byte here and there.
  lib_dlltool=$(llvm_program llvm-dlltool)
  [ "$lib_tree" = arm64 ] && lib_dlltool=$(windows_tree_tool arm64 dlltool)
  # shellcheck disable=SC2086
  "$lib_dlltool" $lib_machine -d "$lib_dir/watermark_preview.def" \
    -l "$lib_work/from-def.lib" >"$lib_work/dlltool.txt" 2>&1 &&
    cmp -s "$lib_work/from-def.lib" "$lib_dir/watermark_preview.lib" ||
    fail "llvm-dlltool $lib_machine does not make $lib_tree/watermark_preview.lib from its .def: $(cat "$lib_work/dlltool.txt")"
  # The system functions the hosts call, with their __stdcall names' argument sizes for x86.
  for dll in "gdi32 CreateCompatibleDC@4 CreateDIBSection@24 SelectObject@8 DeleteObject@4 DeleteDC@4" \
      "kernel32 ExitProcess@4"; do
    # shellcheck disable=SC2086
    set -- $dll
    system_dll=$1 && shift
    { printf 'LIBRARY %s.dll\nEXPORTS\n' "$system_dll"
      for symbol in "$@"; do
        [ "$lib_tree" = x86 ] && echo "$symbol" || echo "${symbol%@*}"
      done; } >"$lib_work/$system_dll.def"
    # shellcheck disable=SC2086
    "$lib_dlltool" $lib_machine -d "$lib_work/$system_dll.def" \
      -l "$lib_work/$system_dll.lib" || fail "llvm-dlltool cannot make an import library of $system_dll.dll"
  done
  clang_cl=$(llvm_program clang-cl) lld_link=$(llvm_program lld-link)
  # /Zl: the objects ask for no run-time library; /GS-: nor for its stack cookie. The file names
  # follow "--": clang-cl would read a path beginning with "/" as an option.
  if "$clang_cl" --target="$lib_target" /nologo /c /W4 /WX /GS- /Zl /O2 -I"$lib_include" \
      /Fo"$lib_work/" -- "$lib_source/msvc_host.c" "$lib_source/vendor_dll.c" \
      >"$lib_work/clang-cl.txt" 2>&1; then
    if "$lld_link" /out:"$lib_work/vendor-msvc.dll" /dll /entry:VendorStart \
        "$lib_work/vendor_dll.obj" "$lib_dir/watermark_preview.lib" >"$lib_work/vendor-msvc.txt" 2>&1; then
      expect_no_dllmain_import "$lib_work/vendor-msvc.dll" "$lib_objdump" \
        "$lib_tree: a DLL linked by lld-link with watermark_preview.lib"
    else
      fail "$lib_tree: lld-link does not link a DLL with watermark_preview.lib: $(cat "$lib_work/vendor-msvc.txt")"
    fi
    if "$lld_link" /out:"$lib_work/msvc_host.exe" /entry:Start /subsystem:console \
        "$lib_work/msvc_host.obj" "$lib_dir/watermark_preview.lib" "$lib_work/gdi32.lib" \
        "$lib_work/kernel32.lib" >"$lib_work/msvc-host.txt" 2>&1; then
      cp "$lib_work/msvc_host.exe" "$lib_dir/msvc_host.exe" &&
        (cd "$lib_dir" && "$lib_wine" ./msvc_host.exe </dev/null >>"$lib_work/msvc-host.txt" 2>&1) ||
        fail "$lib_tree: the host linked by lld-link did not paint (exit status $?): $(cat "$lib_work/msvc-host.txt")"
      rm -f "$lib_dir/msvc_host.exe"
    else
      fail "$lib_tree: lld-link does not link a host with watermark_preview.lib: $(cat "$lib_work/msvc-host.txt")"
    fi
  else
    fail "$lib_tree: clang-cl does not compile the hosts against the header: $(cat "$lib_work/clang-cl.txt")"
  fi
}
