#!/bin/sh
# Builds the web page's WebAssembly module, and where GoogleTest and stb are installed the scene
# tests, with Emscripten (Debian: apt-get install emscripten): the project's CMake configuration
# with Emscripten's toolchain file, in build/web (WMP_WEB_OUT names another folder). Arguments go
# to the configuration (-DWMP_TESTS=ON, -DWMP_BMPSUITE_DIR=...).
#   tools/build-web.sh && cd build/web/page && python3 -m http.server 8000
#   ctest --test-dir build/web             the scenes, painted by the module under Node
#   node build/web/bin/paint_bench.js      the benchmark's clock loop (bench/run.sh runs it)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${WMP_WEB_OUT:-$root/build/web}
# The machine's Node may not search Debian's folder of Node modules, where the parser that
# Emscripten's JavaScript optimiser needs (node-acorn) lies.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
command -v emcmake >/dev/null || { echo "emcmake not found: apt-get install emscripten" >&2; exit 1; }
emcmake cmake -S "$root" -B "$out" "$@" >/dev/null
cmake --build "$out" -j "$(nproc)"
echo "built $out/page/ (the page), $out/bin/paint_bench.js and, with the tests, $out/bin/scene_tests.js"
