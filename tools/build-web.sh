#!/bin/sh
# Builds the plug-in, its Windows layer and the page's entry point into one WebAssembly module
# with Emscripten (Debian: apt-get install emscripten) and lays the page out in build/web/:
#   tools/build-web.sh && cd build/web && python3 -m http.server 8000
# The same sources as the Linux library: a *_wasm.cpp file stands in for the *_linux.cpp of the
# same name, every other *_linux.cpp is portable and used as it is. WMP_WEB_OUT names another
# output folder than build/web.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${WMP_WEB_OUT:-$root/build/web}
objects=$out/obj
mkdir -p "$objects"
# The machine's Node may not search Debian's folder of Node modules, where the parser that
# Emscripten's JavaScript optimiser needs (node-acorn) lies.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
command -v em++ >/dev/null || { echo "em++ not found: apt-get install emscripten" >&2; exit 1; }

# The plug-in, its layer and the host code the entry point and the scene tests share.
sources() {
    for file in "$root"/settings/*.cpp "$root"/render/*.cpp "$root"/faults/*.cpp \
        "$root"/plugin/watermark_preview.cpp "$root"/plugin/exports.cpp \
        "$root"/winlayer/src/*.cpp; do
        case $file in
            *_windows.cpp) continue ;;
            *_linux.cpp) [ -e "${file%_linux.cpp}_wasm.cpp" ] && continue ;;
        esac
        echo "$file"
    done
    for file in plugin_loader_common plugin_loader_wasm canvas; do
        echo "$root/host/$file.cpp"
    done
}

# WebAssembly's SIMD instructions (every current browser and Node run them), for the compiler's
# loops over pixels. Not bulk memory: with it Emscripten 3.1.6 keeps thread_local variables as
# thread-local storage, which its linker refuses without atomics, threads the page does not have.
features="-msimd128"
# Both native targets compute in IEEE double precision with no fused multiply-add; so does this.
flags="-std=c++17 -O2 $features -Wall -Wextra -Werror -ffp-contract=off -fwasm-exceptions
  -I$root -I$root/include -I$root/winlayer/include -I$root/winlayer/src -DWINLAYER_BUILD"

# Objects made by another version of this script (other flags) are made again: a changed flag must
# reach every object.
stamp=$objects/made-by
made_by="$flags $(cksum <"$root/tools/build-web.sh")"
if [ "$(cat "$stamp" 2>/dev/null)" != "$made_by" ]; then
    rm -f "$objects"/*.o
    printf '%s' "$made_by" >"$stamp"
fi

# Compiles each source given (newer than its object, or older than a header) and prints the
# objects; $extra_flags go to every one of them.
compile() {
    for src in "$@"; do
        rel=${src#"$root"/}
        case $src in "$root"/*) ;; *) rel=$(basename "$src") ;; esac
        obj=$objects/$(echo "$rel" | tr / _).o
        if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$root" -name '*.h' \
            -newer "$obj" -not -path "$root/build/*" -print -quit)" ]; then
            echo "em++ $rel" >&2
            # shellcheck disable=SC2086
            em++ $flags ${extra_flags:-} -c "$src" -o "$obj" >&2
        fi
        echo "$obj"
    done
}

# shellcheck disable=SC2046
core=$(compile $(sources))
# shellcheck disable=SC2086
# The host's picture check reads the file's head through the POSIX calls of system_linux.cpp,
# which Emscripten's in-memory file system answers.
page=$(compile "$root"/host/preview_renderer.cpp "$root"/host/printable.cpp "$root"/host/utf16.cpp \
    "$root"/host/picture_check.cpp "$root"/host/system_linux.cpp "$root"/web/entry.cpp)
# The sample picture is built in, at the path the page's settings name.
# shellcheck disable=SC2086
em++ -O2 $features -fwasm-exceptions $core $page -o "$out/watermark_preview.js" \
    -sMODULARIZE=1 -sEXPORT_NAME=createWatermarkPreview -sALLOW_MEMORY_GROWTH=1 \
    -sEXPORTED_FUNCTIONS=_malloc,_free,_wmp_render,_wmp_set_display_resolution,_wmp_pixels,_wmp_error,_wmp_picture_warning,_wmp_trap \
    -sEXPORTED_RUNTIME_METHODS=FS,ccall,cwrap,UTF8ToString,HEAPU8 \
    --embed-file "$root/host/sample/watermark.bmp@/sample/watermark.bmp"
cp "$root"/web/index.html "$root"/web/page.js "$out"/
echo "built $out/watermark_preview.js and .wasm"

# The benchmark's clock loop over its scenes, for Node, beside the same loop run natively
# (bench/run.sh): node build/web/paint_bench.js. Its pictures are written to and read from
# Emscripten's in-memory file system, as the page's are: Node's own file system (NODERAWFS) would
# time a JavaScript call for every band the reader reads, which the page never makes.
extra_flags="-I$root/tests"
# shellcheck disable=SC2086
bench=$(compile "$root"/bench/clock_bench.cpp "$root"/bench/scenes.cpp "$root"/bench/bmp_writer.cpp)
extra_flags=""
# shellcheck disable=SC2086
em++ -O2 $features -fwasm-exceptions $core $bench -o "$out/paint_bench.js" \
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
echo "built $out/paint_bench.js"

# The golden scenes, the random scene suite and the display-resolution scenes of plugin_tests,
# for Node, where GoogleTest's sources (Debian: googletest) and stb (libstb-dev) are installed:
#   node --no-experimental-fetch build/web/scene_tests.js
gtest=/usr/src/googletest/googletest
if [ -d "$gtest/src" ] && [ -e /usr/include/stb/stb_image.h ]; then
    extra_flags="-I$root/tests -isystem /usr/include/stb -isystem $gtest/include -I$gtest
      -DWMP_GOLDEN_DIR=\"$root/tests/golden\" -DWMP_PLUGIN_PATH=\"watermark_preview\"
      -DWMP_FUZZ_CRASHERS_DIR=\"$root/fuzz/crashers\"
      -DWMP_BMPSUITE_DIR=\"${WMP_BMPSUITE_DIR:-$root/../shared/bmpsuite}\""
    # shellcheck disable=SC2086
    tests=$(compile "$gtest"/src/gtest-all.cc "$gtest"/src/gtest_main.cc \
        "$root"/tests/preview_scenes_test.cpp "$root"/tests/preview_scenes_random_test.cpp \
        "$root"/tests/display_resolution_test.cpp "$root"/tests/support/display_resolution_linux.cpp \
        "$root"/tests/support/golden_scenes.cpp "$root"/tests/support/golden_image.cpp \
        "$root"/tests/support/bmp_fixtures.cpp)
    # The tests read the goldens and write their fixtures in the machine's own file system.
    # shellcheck disable=SC2086
    em++ -O2 $features -fwasm-exceptions $core $tests -o "$out/scene_tests.js" -sNODERAWFS=1 \
        -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    echo "built $out/scene_tests.js"
fi
