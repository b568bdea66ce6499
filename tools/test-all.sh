#!/usr/bin/env bash
# Installs what is missing (on Debian, as root), builds every target and runs every test:
# the native suite, a native AddressSanitizer + UndefinedBehaviorSanitizer run and a thread
# sanitizer run, the WebAssembly module's scenes under Node and its page in headless Chromium,
# the Windows suite under Wine for the 32-bit and the 64-bit DLL and under the emulated arm64 Wine
# for the ARM64 DLL (with the project's own tool chain), the release's packages, and the fuzzers
# for a bounded time.
# Usage: tools/test-all.sh [STAGE]...   with no stage, every stage in this order:
#   linux          the native build: format check, the README's first command, the native suite
#   web            the WebAssembly module under Node and the page in headless Chromium
#   sanitizers     the address, undefined-behaviour and thread sanitizer runs
#   windows-x86    the Windows suites under Wine, each with its own DLL (every Windows build is
#   windows-x64    made for any of them: each processor's hosts are tested against the others'
#   windows-arm64  plug-ins); ARM64 where its tool chain is (WMP_ARM64=0 leaves it out)
#   packages       the install, the packages and their reproducibility, Linux and Windows
#   fuzz           the fuzzers, each for a bounded time
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
all_stages="linux web sanitizers windows-x86 windows-x64 windows-arm64 packages fuzz"
stages=${*:-$all_stages}
for stage in $stages; do
  case " $all_stages " in *" $stage "*) ;; *)
    echo "unknown stage \"$stage\"; the stages are: $all_stages" >&2; exit 2 ;; esac
done
wants() {  # STAGE...: whether this run has one of them
  local stage
  for stage in "$@"; do case " $stages " in *" $stage "*) return 0 ;; esac; done
  return 1
}

packages=(cmake g++ make clang clang-format libclang-rt-14-dev googletest libbenchmark-dev libstb-dev libpng-dev lintian pkgconf
          locales-all valgrind dpkg-dev file python3 xvfb emscripten node-acorn chromium
          g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev wine wine32
          g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 clang-tools-14 lld-14 llvm-14)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages and not root: install them with apt-get" >&2
    exit 1
  fi
  dpkg --add-architecture i386
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The team's BMP corpus normally lies beside the checkout; tests that need it skip without it.
bmpsuite=${WMP_BMPSUITE_DIR:-}
for candidate in "$root/../shared/bmpsuite"; do
  if [ -z "$bmpsuite" ] && [ -d "$candidate" ]; then bmpsuite=$(cd "$candidate" && pwd); fi
done
[ -n "$bmpsuite" ] || echo "== no BMP corpus found: the tests that need it will skip"
corpus=${bmpsuite:-$root/missing-bmpsuite}

status=0
run() {
  echo "== $1"; shift
  "$@" || status=1
}

# WMP_TESTS=ON: a test framework that went missing fails the configure instead of leaving tests out.
configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$root/build/$dir" -DWMP_BMPSUITE_DIR="$corpus" -DWMP_TESTS=ON "$@" >/dev/null
  cmake --build "$root/build/$dir" -j "$jobs"
}
built=" "
once() {  # NAME: true the first time only, so that each build is made once a run
  case $built in *" $1 "*) return 1 ;; esac
  built="$built$1 "
}

build_linux() {
  once linux || return 0
  echo "== native build"
  configure_and_build linux -DCMAKE_BUILD_TYPE=RelWithDebInfo
}
build_web() {
  once web || return 0
  echo "== WebAssembly build"
  "$root/tools/build-web.sh" -DWMP_BMPSUITE_DIR="$corpus" -DWMP_TESTS=ON >/dev/null
}
build_sanitizers() {
  once sanitizers || return 0
  echo "== sanitizer build"
  configure_and_build sanitize -DCMAKE_BUILD_TYPE=Debug -DWMP_SANITIZE=ON -DWMP_BENCHMARKS=OFF
  # Only the program of the tests that run on several threads at once.
  echo "== thread sanitizer build"
  cmake -S "$root" -B "$root/build/tsan" -DWMP_BMPSUITE_DIR="$corpus" -DWMP_TESTS=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWMP_THREAD_SANITIZER=ON -DWMP_BENCHMARKS=OFF >/dev/null
  cmake --build "$root/build/tsan" -j "$jobs" --target plugin_tests
}
build_fuzzers() {
  once fuzz || return 0
  [ -f "$root/fuzz/CMakeLists.txt" ] || return 0
  echo "== fuzzer build"
  cmake -S "$root/fuzz" -B "$root/build/fuzz" -DCMAKE_CXX_COMPILER=clang++ \
    -DWMP_BMPSUITE_DIR="$corpus" >/dev/null
  cmake --build "$root/build/fuzz" -j "$jobs"
}

# ARM64: the tool chain is the project's own (tools/arm64-toolchain.sh, cached outside the tree),
# which needs root the first time. Without it the other targets are built and tested all the same;
# WMP_ARM64=0 leaves ARM64 out on purpose.
arm64=0
find_arm64_toolchain() {
  once arm64-toolchain || return 0
  if [ "${WMP_ARM64:-1}" = 0 ]; then
    echo "== ARM64 left out (WMP_ARM64=0)"
  elif echo "== ARM64 tool chain" && "$root/tools/arm64-toolchain.sh" >"$root/build/arm64-toolchain.log" 2>&1; then
    arm64=1
  elif [ "$(id -u)" -eq 0 ]; then
    echo "the ARM64 tool chain did not build: see build/arm64-toolchain.log" >&2
    status=1
  else
    echo "no ARM64 tool chain (tools/arm64-toolchain.sh needs root the first time): ARM64 left out"
  fi
}
# Each Windows build knows the others: the release holds every DLL, and each processor's hosts
# must refuse another's plug-in saying so. The x64 build makes the release.
build_windows() {
  once windows || return 0
  mkdir -p "$root/build"
  find_arm64_toolchain
  local others_of_x64="$root/build/windows"
  [ $arm64 -eq 1 ] && others_of_x64="$others_of_x64;$root/build/windows-arm64"
  echo "== Windows build (x86, 32-bit)"
  configure_and_build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWMP_BENCHMARKS=OFF -DWMP_WINDOWS_OTHER_BUILD="$root/build/windows-x64"
  if [ $arm64 -eq 1 ]; then
    echo "== Windows build (ARM64)"
    configure_and_build windows-arm64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-aarch64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWMP_BENCHMARKS=OFF -DWMP_WINDOWS_OTHER_BUILD="$root/build/windows-x64"
  fi
  echo "== Windows build (x64, 64-bit)"
  configure_and_build windows-x64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWMP_BENCHMARKS=OFF -DWMP_WINDOWS_OTHER_BUILD="$others_of_x64"
}

# Wine, for every stage that runs Windows programs.
export WINEDEBUG=-all
# A new prefix needs neither the .NET nor the HTML engine, and must not wait for their installers.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=d;mshtml=d"}
# The run's own prefix, whatever WINEPREFIX the caller has exported: the run stops and restarts the
# prefix's server, which must not be a prefix in use for something else. WMP_WINE_PREFIX names
# another one on purpose.
export WINEPREFIX=${WMP_WINE_PREFIX:-$root/build/wine-prefix}
# The ARM64 suite's own prefix, for the same reason, in the variable tools/wine-arm64 reads.
export WMP_ARM64_WINE_PREFIX=${WMP_ARM64_WINE_PREFIX:-$root/build/wine-prefix-arm64}
# The settings dialog's tests open windows: Wine draws them on a virtual X display of its own,
# stopped after the Windows tests. It must be there before the prefix boots: Wine's desktop
# process, started then, is the one that draws on it, and without a display no window is made.
start_display() {
  local number
  for number in $(seq 90 140); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$number" ] && { export DISPLAY=":$number"; return 0; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  echo "cannot start Xvfb: the dialog's tests will fail" >&2
  return 1
}
stop_display() {
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  xvfb_pid=
}
xvfb_pid=
start_wine() {
  once wine || return 0
  mkdir -p "$WINEPREFIX"
  start_display || status=1
  # A wineserver left from a run without the display would keep its desktop process.
  wineserver -k >/dev/null 2>&1 || true
  # One wineserver for the whole run: every later Wine start is then fast.
  wineserver -p >/dev/null 2>&1 || true
  # Boot the prefix now, detached from every pipe: the services that the first Wine start launches
  # live as long as the wineserver and would otherwise hold ctest's output pipe open for ever.
  wine wineboot.exe </dev/null >/dev/null 2>&1 || true
  # Both DLLs run in one prefix: a 64-bit one (made with wine64 installed) runs 32-bit programs
  # too, a 32-bit one refuses 64-bit programs. The default prefix is the run's own and is made anew.
  if grep -q '^#arch=win32' "$WINEPREFIX/system.reg" 2>/dev/null; then
    if [ "$WINEPREFIX" != "$root/build/wine-prefix" ]; then
      echo "WMP_WINE_PREFIX $WINEPREFIX is a 32-bit prefix, which cannot run the 64-bit tests" >&2
      exit 1
    fi
    echo "== making the 32-bit Wine prefix anew as a 64-bit one"
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
    wineserver -p >/dev/null 2>&1 || true
    wine wineboot.exe </dev/null >/dev/null 2>&1 || true
  fi
  # No window manager runs on the virtual display: windows that Wine leaves to one wait 2 s for it
  # each time they are hidden. Unmanaged windows are drawn and read back alike, without the wait.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
}
stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  "$root/tools/wine-arm64" --wineserver -k >/dev/null 2>&1 || true
  stop_display
}
trap stop_wine EXIT

format_check() {
  local files
  files=$(git -C "$root" ls-files '*.cpp' '*.h' 2>/dev/null) ||
    files=$(cd "$root" && find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
  (cd "$root" && printf '%s\n' $files | xargs clang-format --dry-run --Werror)
}
# The README's first command, run from a scratch folder: it builds nothing more here (the native
# build is done) and must write the sample preview there.
first_command() {
  local scratch
  scratch=$(mktemp -d)
  (cd "$scratch" && "$root/tools/preview.sh" >/dev/null) && [ -s "$scratch/preview.png" ]
  local result=$?
  rm -rf "$scratch"
  return $result
}
# The release's own tests (install, packages, reproducibility) belong to the packages stage.
suite() {  # NAME BUILD-DIR: a build's tests but the release's
  run "$1" ctest --test-dir "$root/build/$2" --output-on-failure -j "$jobs" -LE '^packages$'
}
release_suite() {  # NAME BUILD-DIR
  run "$1" ctest --test-dir "$root/build/$2" --output-on-failure -j "$jobs" -L '^packages$'
}

stage_linux() {
  build_linux
  run "format check" format_check
  run "the README's first command (tools/preview.sh)" first_command
  suite "native tests" linux
}
stage_web() {
  build_linux
  build_web
  run "the web page in headless Chromium" python3 "$root/web/tests/page_pixels_test.py" \
    "$root/build/web/page" "$root/build/linux/bin/wmpreview" "$root/tests/golden" "$root/host/sample/watermark.bmp"
  run "the golden and random scenes in WebAssembly under Node" \
    ctest --test-dir "$root/build/web" --output-on-failure
}
stage_sanitizers() {
  build_sanitizers
  run "sanitizer tests" ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs"
  run "thread sanitizer tests" \
    ctest --test-dir "$root/build/tsan" --output-on-failure -R '^threads_under_thread_sanitizer$'
}
# One suite after the other: the dialog's tests of each would share the one display.
stage_windows_x86() {
  build_windows
  start_wine
  suite "Windows tests under Wine (x86)" windows
}
stage_windows_x64() {
  build_windows
  start_wine
  suite "Windows tests under Wine (x64)" windows-x64
}
stage_windows_arm64() {
  build_windows
  [ $arm64 -eq 1 ] || return 0
  start_wine
  # One emulated server for the whole suite, started detached (as the x86 and x64 prefix's is).
  "$root/tools/wine-arm64" --boot </dev/null >/dev/null 2>&1 || true
  suite "Windows tests under the emulated arm64 Wine (ARM64)" windows-arm64
  "$root/tools/wine-arm64" --wineserver -k >/dev/null 2>&1 || true
}
stage_packages() {
  build_linux
  build_windows
  start_wine
  release_suite "the release's install and packages (Linux)" linux
  release_suite "the release's install and packages (Windows x86)" windows
  [ $arm64 -eq 1 ] && release_suite "the release's install and packages (Windows ARM64)" windows-arm64
  release_suite "the release's install, ZIP and packages (Windows x64)" windows-x64
}
stage_fuzz() {
  build_fuzzers
  [ -d "$root/build/fuzz" ] || return 0
  run "fuzzing what reads untrusted input" ctest --test-dir "$root/build/fuzz" --output-on-failure
}

for stage in $all_stages; do
  wants "$stage" || continue
  "stage_${stage//-/_}"
done
stop_wine
if [ $status -eq 0 ]; then echo "== all tests passed ($stages)"; else echo "== some tests FAILED ($stages)"; fi
exit $status
