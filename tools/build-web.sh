#!/bin/sh
# Builds the plug-in, its Windows layer and the page's entry point into one WebAssembly module
# with Emscripten (Debian: apt-get install emscripten) and lays the page out in build/web/:
#   tools/build-web.sh && cd build/web && python3 -m http.server 8000
# The same sources as the Linux library: a *_wasm.cpp file stands in for the *_linux.cpp of the
# same name, every other *_linux.cpp is portable and used as it is.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${WMP_WEB_OUT:-$root/build/web}
objects=$out/obj
mkdir -p "$objects"
# The machine's Node may not search Debian's folder of Node modules, where the parser that
# Emscripten's JavaScript optimiser needs (node-acorn) lies.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
command -v em++ >/dev/null || { echo "em++ not found: apt-get install emscripten" >&2; exit 1; }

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
    for file in plugin_loader_common plugin_loader_wasm canvas preview_renderer printable utf16; do
        echo "$root/host/$file.cpp"
    done
    echo "$root/web/entry.cpp"
}

# Both native targets compute in IEEE double precision with no fused multiply-add; so does this.
flags="-std=c++17 -O2 -Wall -Wextra -Werror -ffp-contract=off -fwasm-exceptions
  -I$root -I$root/include -I$root/winlayer/include -I$root/winlayer/src -DWINLAYER_BUILD"
objs=""
for src in $(sources); do
    rel=${src#"$root"/}
    obj=$objects/$(echo "$rel" | tr / _).o
    if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$root" -name '*.h' -newer "$obj" \
        -not -path "$root/build/*" -print -quit)" ]; then
        echo "em++ $rel"
        # Off x86 the reader's kernel choice leaves one local unused (the layer is not this
        # script's to change); every other warning stays an error.
        extra=""
        case $rel in winlayer/src/bmp_reader_rgb24.cpp) extra=-Wno-unused-variable ;; esac
        # shellcheck disable=SC2086
        em++ $flags $extra -c "$src" -o "$obj"
    fi
    objs="$objs $obj"
done
# The sample picture is built in, at the path the page's settings name.
# shellcheck disable=SC2086
em++ -O2 -fwasm-exceptions $objs -o "$out/watermark_preview.js" \
    -sMODULARIZE=1 -sEXPORT_NAME=createWatermarkPreview -sALLOW_MEMORY_GROWTH=1 \
    -sEXPORTED_FUNCTIONS=_malloc,_free,_wmp_render,_wmp_pixels,_wmp_error,_wmp_trap \
    -sEXPORTED_RUNTIME_METHODS=FS,ccall,cwrap,UTF8ToString,HEAPU8 \
    --embed-file "$root/host/sample/watermark.bmp@/sample/watermark.bmp"
cp "$root"/web/index.html "$root"/web/page.js "$out"/ 2>/dev/null || true
echo "built $out/watermark_preview.js and .wasm"
