# Checks shared by check_install.sh and check_package.sh; sourced, not run.
failures=0
# printf, not echo: a Windows path's backslashes stay as they are.
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

expect_files() {  # ROOT FILE...: every FILE lies under ROOT
  root=$1; shift
  for file in "$@"; do
    [ -f "$root/$file" ] || fail "$file is missing from $root"
  done
}

# Runs the program with no settings from a folder of its own, as a user would after installing:
# it must find its plug-in and the sample picture in the installed tree, and write a PNG. The
# picture is the installed one: in share/wmpreview/sample/, or where the pattern says. Then the
# installed sample settings, run the same way.
# Usage: expect_sample_render EMULATOR-OR-EMPTY PROGRAM WORK-DIR [PICTURE-PATTERN]
expect_sample_render() {
  emulator=$1 program=$2 elsewhere=$3
  picture=${4:-'share/wmpreview/sample/watermark\.bmp'}
  rm -rf "$elsewhere" && mkdir -p "$elsewhere" || return 1
  (cd "$elsewhere" && env -u LD_LIBRARY_PATH $emulator "$program" -o out.png >out.txt 2>err.txt)
  status=$?
  [ $status -eq 0 ] || fail "$program exited with $status: $(cat "$elsewhere/err.txt")"
  signature=$(head -c 8 "$elsewhere/out.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')
  [ "$signature" = "89504e470d0a1a0a" ] || fail "$program wrote no PNG file"
  grep -qE "$picture" "$elsewhere/out.txt" ||
    fail "$program did not use the installed sample picture: $(cat "$elsewhere/out.txt")"
  # The sample settings beside the picture name it from their own folder: run from elsewhere,
  # they draw it, with no warning.
  sample=$(sed -n 's/^  piw_filepath=//p' "$elsewhere/out.txt" | tr -d '\r')
  settings=${sample%watermark.bmp}my-settings.txt
  (cd "$elsewhere" && env -u LD_LIBRARY_PATH $emulator "$program" -s "$settings" -o set.png \
    >set.txt 2>set-err.txt) || fail "$program -s $settings failed: $(cat "$elsewhere/set-err.txt")"
  [ -s "$elsewhere/set-err.txt" ] && fail "$program -s $settings warned: $(cat "$elsewhere/set-err.txt")"
  grep -qE "^  piw_filepath=.*$picture" "$elsewhere/set.txt" ||
    fail "the sample settings did not name the installed picture: $(cat "$elsewhere/set.txt")"
}

# Linux: the installed binaries find their libraries relative to themselves and through nothing
# in the build tree. Usage: expect_runpath BINARY RUNPATH BUILD-DIR
expect_runpath() {
  dynamic=$(readelf -d "$1")
  runpath=$(printf '%s\n' "$dynamic" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = "$2" ] || fail "$1 has RUNPATH \"$runpath\", expected \"$2\""
  printf '%s\n' "$dynamic" | grep -qF "$3" && fail "$1 still names the build tree $3"
  return 0
}

# Windows: the folder of each bitness's tree and the tools that read its binaries.
windows_tree_triplet() {  # TREE: x86, x64 or arm64
  case $1 in x86) echo i686-w64-mingw32 ;; x64) echo x86_64-w64-mingw32 ;; arm64) echo aarch64-w64-mingw32 ;; esac
}
# A tool for a tree's binaries, by its binutils name (objdump, objcopy, addr2line) or cc, the C
# compiler: MinGW's of the tree's processor on PATH for x86 and x64; for arm64 the project's clang
# tool chain (tools/arm64-toolchain.sh), whose bin folder names LLVM's tools by the same triplet.
windows_tree_tool() {  # TREE NAME
  tool_triplet=$(windows_tree_triplet "$1")
  case $1 in
    arm64)
      tool_bin=${WMP_ARM64_TOOLCHAIN:-${WMP_ARM64_CACHE:-/var/cache/watermark-preview/arm64}/current}/bin
      [ "$2" = cc ] && echo "$tool_bin/$tool_triplet-clang" || echo "$tool_bin/$tool_triplet-$2" ;;
    *) [ "$2" = cc ] && echo "$tool_triplet-gcc" || echo "$tool_triplet-$2" ;;
  esac
}
# What runs a tree's programs: Wine, or for arm64 the emulated arm64 Wine of tools/wine-arm64.
windows_tree_wine() {  # TREE SOURCE-DIR
  [ "$1" = arm64 ] && echo "$2/tools/wine-arm64" || echo wine
}
# The sample picture beside the installed Windows host, in TREE/sample/.
windows_sample_pattern() { echo "$1[\\/]sample[\\/]watermark\.bmp"; }

# Linux: what the development files promise. A host is built against the installed tree alone,
# with pkg-config once in C++ and once in C, and as a CMake project with find_package, and run: it
# must load the installed plug-in by the path the files name and paint through the installed
# layer. For an unpacked package the files name /usr; ROOT is then where /usr lies (the packages'
# root), else empty. Usage: expect_installed_hosts CMAKE SOURCE-DIR PREFIX LIBDIR WORK-DIR [ROOT]
expect_installed_hosts() {
  host_cmake=$1 host_source=$2/tests/release/installed_host host_prefix=$3 host_libdir=$4
  hostwork=$5 sysroot=${6:-}
  rm -rf "$hostwork" && mkdir -p "$hostwork" || return 1
  if command -v pkg-config >/dev/null; then
    pcdir=$host_prefix/$host_libdir/pkgconfig
    flags=$(PKG_CONFIG_LIBDIR=$pcdir PKG_CONFIG_SYSROOT_DIR=$sysroot \
      pkg-config --cflags --libs watermark-preview 2>"$hostwork/pkg-config.txt") ||
      fail "pkg-config does not know watermark-preview: $(cat "$hostwork/pkg-config.txt")"
    plugin=$sysroot$(PKG_CONFIG_LIBDIR=$pcdir pkg-config --variable=plugin watermark-preview)
    [ -f "$plugin" ] || fail "pkg-config names the plug-in $plugin, which is not there"
    # shellcheck disable=SC2086
    if c++ -std=c++17 -Wall -Wextra -Werror "-DWMP_PLUGIN_PATH=\"$plugin\"" \
        "$host_source/installed_host.cpp" $flags -o "$hostwork/pkg-config-host" \
        >"$hostwork/pkg-config-build.txt" 2>&1; then
      LD_LIBRARY_PATH=$host_prefix/$host_libdir "$hostwork/pkg-config-host" >"$hostwork/pkg-config-run.txt" 2>&1 ||
        fail "the host built with pkg-config did not paint: $(cat "$hostwork/pkg-config-run.txt")"
    else
      fail "pkg-config's flags do not build a host: $(cat "$hostwork/pkg-config-build.txt")"
    fi
    # The same host in C: the layer's headers are C as well as C++.
    # shellcheck disable=SC2086
    if cc -std=c99 -Wall -Wextra -Werror "-DWMP_PLUGIN_PATH=\"$plugin\"" \
        "$host_source/installed_host.c" $flags -o "$hostwork/c-host" \
        >"$hostwork/c-build.txt" 2>&1; then
      LD_LIBRARY_PATH=$host_prefix/$host_libdir "$hostwork/c-host" >"$hostwork/c-run.txt" 2>&1 ||
        fail "the C host built with pkg-config did not paint: $(cat "$hostwork/c-run.txt")"
    else
      fail "pkg-config's flags do not build a C host: $(cat "$hostwork/c-build.txt")"
    fi
  else
    fail "pkg-config is not installed"
  fi
  if "$host_cmake" -S "$host_source" -B "$hostwork/cmake" -DCMAKE_PREFIX_PATH="$host_prefix" \
      -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
      >"$hostwork/cmake-configure.txt" 2>&1 &&
      "$host_cmake" --build "$hostwork/cmake" >"$hostwork/cmake-build.txt" 2>&1; then
    grep -q "WatermarkPreview_DIR:PATH=$host_prefix/" "$hostwork/cmake/CMakeCache.txt" ||
      fail "find_package took another WatermarkPreview than the one in $host_prefix"
    env -u LD_LIBRARY_PATH "$hostwork/cmake/installed_host" >"$hostwork/cmake-run.txt" 2>&1 ||
      fail "the host built with find_package did not paint: $(cat "$hostwork/cmake-run.txt")"
  else
    fail "find_package(WatermarkPreview) does not build a host: $(cat "$hostwork"/cmake-*.txt)"
  fi
}
