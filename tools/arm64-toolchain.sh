#!/usr/bin/env bash
# Makes the ARM64 Windows tool chain (aarch64-w64-mingw32) and the arm64 Wine its programs run in,
# from Debian's archive alone, and keeps both in a cache folder so that a second run takes seconds.
#
#   tools/arm64-toolchain.sh        (as root on Debian the first time: it installs packages and
#                                    registers qemu with binfmt_misc)
#
# Debian has no ARM64 MinGW: the compiler is bookworm's clang 19 with lld 19 and LLVM 19's tools,
# and everything it needs on the target's side is built here from Debian's source packages: the
# mingw-w64 C run-time and import libraries, compiler-rt's builtins, and libunwind, libc++abi and
# libc++, all static, so that a DLL built with them imports nothing but system DLLs. The headers are
# mingw-w64-common's, copied into a sysroot of our own: installing into a sysroot whose include
# folder links to /usr/share/mingw-w64 would rewrite files Debian owns.
#
# Wine is Debian's arm64 Wine, unpacked into a folder and run by qemu-user through binfmt_misc
# (Wine starts other processes, which qemu's -L alone does not follow). It is fetched with an apt
# configuration of its own: installing wine64:arm64 through multiarch would replace the amd64 Wine
# that the x86 and x64 tests run in. tools/wine-arm64 runs a program in it.
#
# The cache: WMP_ARM64_CACHE, by default /var/cache/watermark-preview/arm64. Each build is kept in
# a folder named after this script's content and the clang-19 package's version, so a change to
# either builds anew; `current` links to the newest one, which cmake/toolchain-mingw-aarch64.cmake
# and tools/wine-arm64 use. WMP_ARM64_JOBS sets the parallel jobs (all cores by default).
set -euo pipefail
# A command that fails says where, and the build left in the cache is made anew next time.
trap 'echo "arm64-toolchain: failed at line $LINENO (status $?)" >&2' ERR

script=$(readlink -f "$0")
cache=${WMP_ARM64_CACHE:-/var/cache/watermark-preview/arm64}
jobs=${WMP_ARM64_JOBS:-$(nproc)}
triple=aarch64-w64-mingw32
llvm=/usr/lib/llvm-19

say() { echo "== $*"; }
fail() { echo "arm64-toolchain: $*" >&2; exit 1; }

# --- packages of the build machine -------------------------------------------------------------
packages=(clang-19 lld-19 llvm-19 mingw-w64-common qemu-user-static cmake ninja-build
          make python3 bzip2 xz-utils debian-archive-keyring binutils-source)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || fail "missing packages and not root: apt-get install ${missing[*]}"
  say "installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- binfmt_misc: needed on every boot, whatever the cache holds ------------------------------
# Wine re-executes itself and starts wineserver and other programs: each must reach qemu by the
# kernel's binfmt_misc, since QEMU_LD_PREFIX only covers the first process.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  [ "$(id -u)" -eq 0 ] || fail "qemu-aarch64 is not registered with binfmt_misc and not root"
  if [ ! -e "$binfmt/register" ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt" || fail "cannot mount binfmt_misc on $binfmt"
  fi
  if [ ! -e "$binfmt/qemu-aarch64" ]; then
    conf=/usr/lib/binfmt.d/qemu-aarch64.conf
    [ -f "$conf" ] || fail "$conf not found (package qemu-user-static)"
    grep -v '^#' "$conf" >"$binfmt/register" || fail "cannot register $conf with binfmt_misc"
  fi
fi
grep -q '^enabled' "$binfmt/qemu-aarch64" || fail "binfmt_misc's qemu-aarch64 entry is disabled"

# --- the cache ---------------------------------------------------------------------------------
clang_version=$(dpkg-query -W -f '${Version}' clang-19)
llvm_source_version=$(dpkg-query -W -f '${source:Version}' clang-19)
key=$( (cat "$script"; echo "$clang_version") | sha256sum | cut -c1-16)
out=$cache/$key
mkdir -p "$cache" 2>/dev/null || fail "cannot make the cache folder $cache (run as root, or set WMP_ARM64_CACHE)"
# One build at a time: a second run waits for the first and then finds its result.
exec 9>"$cache/.lock"
flock 9

report() {
  echo "ARM64 tool chain: $cache/current -> $key"
  echo "  compilers:   $cache/current/bin/$triple-clang, $triple-clang++ (clang $clang_version)"
  echo "  sysroot:     $cache/current/sysroot"
  echo "  resource:    $cache/current/clang-resource"
  echo "  arm64 Wine:  $cache/current/wine (run programs with tools/wine-arm64)"
  echo "  CMake:       -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-aarch64.cmake"
}

if [ -f "$out/complete" ]; then
  ln -sfn "$key" "$cache/current"
  report
  exit 0
fi

start=$(date +%s)
work=$cache/$key.building
rm -rf "$work"
mkdir -p "$work/src" "$work/build" "$work/debs"
chmod 755 "$work" "$work/src" "$work/debs"
sysroot=$work/sysroot
resource=$work/clang-resource

# --- the private apt configuration -------------------------------------------------------------
# Debian's archive as the machine's apt already uses it, with deb-src lines and arm64 as the only
# architecture, with lists and a dpkg status of its own: nothing of the machine's apt state changes.
apt=$cache/apt
mkdir -p "$apt/lists/partial" "$apt/dpkg" "$apt/sources.list.d" "$apt/cache/archives/partial"
: >"$apt/dpkg/status"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
entries=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
            'Created-By: Packages' 'Origin: Debian' | sort -u)
[ -n "$entries" ] || fail "apt knows no Debian archive (is apt-get update done?)"
{
  printf '%s\n' "$entries" | while read -r uri release component; do
    echo "deb [signed-by=$keyring] $uri $release $component"
    echo "deb-src [signed-by=$keyring] $uri $release $component"
  done
} | sort -u >"$apt/sources.list"
apt_private=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
             -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/dpkg/status"
             -o "Dir::Cache=$apt/cache" -o "Dir::Cache::archives=$work/debs"
             -o "APT::Architecture=arm64" -o "APT::Architectures=arm64"
             -o "APT::Sandbox::User=root")
say "updating the private apt lists (arm64 packages and sources)"
apt-get "${apt_private[@]}" update -q

# --- downloads -----------------------------------------------------------------------------------
say "downloading the source packages mingw-w64 and llvm-toolchain-19 ($llvm_source_version)"
# A source package at the given version, else at the newest version the archive has that
# downloads (a mirror may lack one suite's copy).
fetch_source() {
  local name=$1 version=${2:-} candidate
  for candidate in $version $(apt-cache "${apt_private[@]}" showsrc --only-source "$name" |
                              sed -n 's/^Version: //p' | sort -ruV); do
    (cd "$work/src" && apt-get "${apt_private[@]}" source --download-only -q "$name=$candidate") &&
      return 0
    echo "(source $name $candidate cannot be fetched; trying another version)"
  done
  fail "cannot download the source package $name"
}
fetch_source mingw-w64
fetch_source llvm-toolchain-19 "$llvm_source_version"

say "downloading the arm64 Wine"
apt-get "${apt_private[@]}" install --download-only --no-install-recommends -y -q wine64 libwine

# --- sources -------------------------------------------------------------------------------------
# Only the parts the target's libraries are built from: the LLVM tarball holds all of LLVM.
say "unpacking the sources"
mingw_tar=$(ls "$work"/src/mingw-w64_*.orig.tar.* | grep -v '\.asc$')
tar -xf "$mingw_tar" -C "$work/src"
mingw_src=$(ls -d "$work"/src/mingw-w64-*/ | head -n 1)
llvm_tar=$(ls "$work"/src/llvm-toolchain-19_*.orig.tar.* | grep -v '\.asc$')
# Its first member names its top folder (head ends tar early: no pipefail here).
llvm_top=$(set +o pipefail; tar -tf "$llvm_tar" | head -n 1 | cut -d/ -f1)
[ -n "$llvm_top" ] || fail "cannot list $llvm_tar"
tar -xf "$llvm_tar" -C "$work/src" "$llvm_top/cmake" "$llvm_top/compiler-rt" "$llvm_top/libunwind" \
  "$llvm_top/libcxxabi" "$llvm_top/libcxx" "$llvm_top/runtimes" "$llvm_top/llvm/cmake" \
  "$llvm_top/llvm/utils/lit" "$llvm_top/llvm/utils/llvm-lit"
llvm_src=$work/src/$llvm_top
[ -d "$mingw_src/mingw-w64-crt" ] || fail "no mingw-w64-crt in $mingw_tar"

# --- the compiler's wrappers ---------------------------------------------------------------------
# They find the sysroot and resource folder beside themselves, so the finished folder can move.
mkdir -p "$work/bin"
for tool in clang clang++; do
  cat >"$work/bin/$triple-$tool" <<EOF
#!/bin/sh
# clang for $triple with this tool chain's sysroot, run-time libraries and linker; a compile or a
# preprocessing (llvm-windres's) leaves the linker's flags unused without a warning.
top=\$(dirname "\$(dirname "\$(readlink -f "\$0")")")
exec $llvm/bin/$tool --target=$triple --sysroot="\$top/sysroot" -resource-dir="\$top/clang-resource" \\
  -rtlib=compiler-rt -unwindlib=libunwind -stdlib=libc++ -fuse-ld=lld -Qunused-arguments "\$@"
EOF
  chmod 755 "$work/bin/$triple-$tool"
done
# llvm-windres and llvm-dlltool read the target from their own name; the rest are named so for the
# release checks, which find a tree's tools by its triplet.
for tool in ar ranlib dlltool windres objcopy strip nm objdump readobj addr2line; do
  ln -sfn "$llvm/bin/llvm-$tool" "$work/bin/$triple-$tool"
done
cc=$work/bin/$triple-clang
cxx=$work/bin/$triple-clang++

# --- headers and the clang resource folder ------------------------------------------------------
say "sysroot: the mingw-w64 headers"
mkdir -p "$sysroot" "$resource/lib/windows"
cp -a /usr/share/mingw-w64/include "$sysroot/include"
cp -a "$(ls -d $llvm/lib/clang/19*/include | head -n 1)" "$resource/include"

# --- the C run-time and the import libraries -----------------------------------------------------
say "building the mingw-w64 C run-time and import libraries"
mkdir -p "$work/build/crt"
(cd "$work/build/crt" &&
  "$mingw_src/mingw-w64-crt/configure" --host=$triple --prefix="$sysroot" \
    --disable-lib32 --disable-lib64 --enable-libarm64 --with-default-msvcrt=msvcrt \
    CC="$cc" CXX="$cxx" AR=$llvm/bin/llvm-ar RANLIB=$llvm/bin/llvm-ranlib \
    DLLTOOL=$llvm/bin/llvm-dlltool >configure.log 2>&1 || { tail -n 30 configure.log; exit 1; }
  make -j"$jobs" >make.log 2>&1 || { tail -n 30 make.log; exit 1; }
  make install >install.log 2>&1 || { tail -n 30 install.log; exit 1; })
[ -f "$sysroot/lib/libmingw32.a" ] || fail "the C run-time installed no $sysroot/lib/libmingw32.a"

# --- compiler-rt's builtins ----------------------------------------------------------------------
# Nothing links yet (these are what linking needs), so CMake is told the compiler works.
cross=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=aarch64
       -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_ASM_COMPILER="$cc"
       -DCMAKE_C_COMPILER_TARGET=aarch64-w64-windows-gnu -DCMAKE_CXX_COMPILER_TARGET=aarch64-w64-windows-gnu
       -DCMAKE_ASM_COMPILER_TARGET=aarch64-w64-windows-gnu
       -DCMAKE_C_COMPILER_WORKS=ON -DCMAKE_CXX_COMPILER_WORKS=ON -DCMAKE_ASM_COMPILER_WORKS=ON
       -DCMAKE_AR=$llvm/bin/llvm-ar -DCMAKE_RANLIB=$llvm/bin/llvm-ranlib
       -DCMAKE_FIND_ROOT_PATH="$sysroot" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
       -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY)
say "building compiler-rt's builtins"
cmake "${cross[@]}" -S "$llvm_src/compiler-rt/lib/builtins" -B "$work/build/builtins" \
  -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DCOMPILER_RT_DEFAULT_TARGET_ONLY=ON \
  -DLLVM_ENABLE_PER_TARGET_RUNTIME_DIR=OFF -DCOMPILER_RT_INSTALL_PATH="$work/build/builtins-install" \
  >"$work/build/builtins.log" 2>&1 || { tail -n 30 "$work/build/builtins.log"; exit 1; }
cmake --build "$work/build/builtins" -j "$jobs" >>"$work/build/builtins.log" 2>&1 ||
  { tail -n 30 "$work/build/builtins.log"; exit 1; }
builtins=$(find "$work/build/builtins" -name 'libclang_rt.builtins*.a' | head -n 1)
[ -n "$builtins" ] || fail "compiler-rt built no builtins library"
cp "$builtins" "$resource/lib/windows/libclang_rt.builtins-aarch64.a"

# --- libunwind, libc++abi, libc++ ----------------------------------------------------------------
# Static only, the ABI library inside libc++.a: a DLL linked with -static carries its C++ run-time.
say "building libunwind, libc++abi and libc++"
cmake "${cross[@]}" -S "$llvm_src/runtimes" -B "$work/build/runtimes" \
  -DCMAKE_INSTALL_PREFIX="$sysroot" -DLLVM_ENABLE_RUNTIMES="libunwind;libcxxabi;libcxx" \
  -DLLVM_INCLUDE_TESTS=OFF -DLLVM_INCLUDE_DOCS=OFF -DLIBCXX_INCLUDE_BENCHMARKS=OFF \
  -DLIBUNWIND_ENABLE_SHARED=OFF -DLIBUNWIND_USE_COMPILER_RT=ON \
  -DLIBCXXABI_ENABLE_SHARED=OFF -DLIBCXXABI_USE_COMPILER_RT=ON -DLIBCXXABI_USE_LLVM_UNWINDER=ON \
  -DLIBCXX_ENABLE_SHARED=OFF -DLIBCXX_USE_COMPILER_RT=ON -DLIBCXX_CXX_ABI=libcxxabi \
  -DLIBCXX_STATICALLY_LINK_ABI_IN_STATIC_LIBRARY=ON -DLIBCXX_ENABLE_ABI_LINKER_SCRIPT=OFF \
  -DLIBCXX_INSTALL_MODULES=OFF \
  >"$work/build/runtimes.log" 2>&1 || { tail -n 30 "$work/build/runtimes.log"; exit 1; }
cmake --build "$work/build/runtimes" -j "$jobs" >>"$work/build/runtimes.log" 2>&1 ||
  { tail -n 30 "$work/build/runtimes.log"; exit 1; }
cmake --install "$work/build/runtimes" >>"$work/build/runtimes.log" 2>&1 ||
  { tail -n 30 "$work/build/runtimes.log"; exit 1; }
[ -f "$sysroot/lib/libc++.a" ] || fail "the runtimes installed no $sysroot/lib/libc++.a"

# --- zlib, for the hosts' PNG files ---------------------------------------------------------------
# The archive's zlib source package is not always on the mirror; binutils-source (a package of the
# build machine) carries the binutils tarball, and zlib's sources are in it.
say "building zlib"
binutils_tar=$(ls /usr/src/binutils/binutils-*.tar.* | head -n 1)
binutils_top=$(set +o pipefail; tar -tf "$binutils_tar" | head -n 1 | cut -d/ -f1)
tar -xf "$binutils_tar" -C "$work/src" "$binutils_top/zlib"
zlib_src=$work/src/$binutils_top/zlib
mkdir -p "$work/build/zlib"
# Its K&R-style definitions draw a warning each from clang 19: not our code, and not read.
for source in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
              inftrees trees uncompr zutil; do
  "$cc" -O2 -w -c "$zlib_src/$source.c" -o "$work/build/zlib/$source.o"
done
$llvm/bin/llvm-ar rcs "$sysroot/lib/libz.a" "$work"/build/zlib/*.o
cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$sysroot/include/"

# --- the arm64 Wine ------------------------------------------------------------------------------
say "unpacking the arm64 Wine"
wine=$work/wine
mkdir -p "$wine"
for deb in "$work"/debs/*.deb; do dpkg -x "$deb" "$wine"; done
[ -x "$wine/usr/lib/wine/wine64" ] || fail "no usr/lib/wine/wine64 in the unpacked arm64 Wine"
# Debian's wineserver is a script that starts the machine's own (amd64) server, which refuses
# ARM64 programs: the arm64 server is the one beside the arm64 loader.
[ -x "$wine/usr/lib/wine/wineserver64" ] || fail "no usr/lib/wine/wineserver64 in the unpacked arm64 Wine"
ln -sfn wineserver64 "$wine/usr/lib/wine/wineserver"

# --- a check that the compiler links a C++ DLL and a program ------------------------------------
say "checking the tool chain"
check=$work/build/check
mkdir -p "$check"
cat >"$check/check.cpp" <<'EOF'
#include <stdexcept>
#include <string>
#include <windows.h>
static int thrown(const std::string& what) {
    try {
        throw std::runtime_error(what);
    } catch (const std::exception& e) {
        return static_cast<int>(std::string(e.what()).size());
    }
}
extern "C" __declspec(dllexport) int check(void) { return thrown("tool chain") + (GetCurrentProcessId() ? 0 : 1); }
int main() { return check() == 10 ? 0 : 1; }
EOF
"$cxx" -O2 -static -o "$check/check.exe" "$check/check.cpp" || fail "the tool chain cannot link a program"
"$cxx" -O2 -static -shared -o "$check/check.dll" "$check/check.cpp" || fail "the tool chain cannot link a DLL"
imports=$($llvm/bin/llvm-objdump -p "$check/check.dll" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u | tr '\n' ' ')
case "$imports" in
  *LIBC++*|*UNWIND*) fail "the check DLL imports a C++ run-time DLL: $imports" ;;
esac
QEMU_LD_PREFIX=$wine "$wine/usr/lib/wine/wine64" --version >/dev/null ||
  fail "the arm64 Wine does not start under qemu"

# --- done: keep what is used, name it current, drop older builds ---------------------------------
wine_version=$(dpkg-deb -f "$(ls "$work"/debs/wine64_*.deb | head -n 1)" Version)
rm -rf "$work/src" "$work/build" "$work/debs"
{
  echo "clang-19 $clang_version"
  echo "llvm-toolchain-19 sources $llvm_source_version"
  echo "mingw-w64 sources $(basename "$mingw_tar")"
  echo "wine64:arm64 $wine_version"
  echo "built in $(( $(date +%s) - start )) s with $jobs jobs"
} >"$work/complete"
rm -rf "$out"
mv "$work" "$out"
ln -sfn "$key" "$cache/current"
# Older builds, and any left half-made by a run that failed (the lock keeps out every other run).
for old in "$cache"/*/complete "$cache"/*.building; do
  [ -e "$old" ] || continue
  case "$old" in */complete) old=$(dirname "$old") ;; esac
  # current is the link to this build, not an older one.
  [ "$old" = "$out" ] || [ -L "$old" ] || rm -rf "$old"
done
say "built in $(( $(date +%s) - start )) s"
report
