// The page's entry point into the WebAssembly module: settings in as UTF-8 "key=value" lines,
// a canvas size in, the painted pixels out as RGBA bytes. It paints through the same exported
// functions and the same layer calls as wmpreview: one preview object for the module's life, as
// the settings dialog keeps one, and a new canvas for every paint. The display's resolution is
// the page's to say, as the system's display settings say it to a host on Windows.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/picture_check.h"
#include "host/preview_renderer.h"
#include "host/settings_table.h"
#include "winlayer/display.h"

namespace {

std::unique_ptr<PluginLibrary> library;
std::unique_ptr<PreviewRenderer> renderer;
std::vector<std::uint8_t> pixels;
std::string lastError;
std::string pictureNote;
std::string numberNote;
std::string sizeNote;

// One pair a line; the key ends at the line's first '='. A line without one is no pair.
SettingPairs ParseLines(const std::string& text) {
    SettingPairs pairs;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::string::size_type equals = line.find('=');
        if (equals != std::string::npos) {
            pairs.push_back(SettingPair{line.substr(0, equals), line.substr(equals + 1)});
        }
        start = end + 1;
    }
    return pairs;
}

bool EnsureRenderer() {
    if (renderer) return true;
    if (!library) library = PluginLibrary::Load(PluginLibrary::DefaultPath(), &lastError);
    if (!library) return false;
    renderer = PreviewRenderer::Create(*library, &lastError);
    return renderer != nullptr;
}

void CopyAsRgba(const Canvas& canvas) {
    pixels.resize(static_cast<std::size_t>(canvas.width()) * canvas.height() * 4);
    std::size_t at = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const std::uint32_t rgb = canvas.Pixel(x, y);
            pixels[at++] = static_cast<std::uint8_t>(rgb >> 16);
            pixels[at++] = static_cast<std::uint8_t>(rgb >> 8);
            pixels[at++] = static_cast<std::uint8_t>(rgb);
            pixels[at++] = 0xFF;
        }
    }
}

}  // namespace

extern "C" {

// 1 when the preview was painted (its pixels then wait at wmp_pixels()), 0 with a message at
// wmp_error() otherwise. A trap inside ends this call; the module is then unusable.
EMSCRIPTEN_KEEPALIVE int wmp_render(const char* settings, int width, int height) {
    lastError.clear();
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        lastError = "the canvas must be 1 to 8192 pixels a side";
        return 0;
    }
    if (!EnsureRenderer()) return 0;
    const std::unique_ptr<Canvas> canvas =
        renderer->Paint(ParseLines(settings == nullptr ? "" : settings), width, height, &lastError);
    if (!canvas) return 0;
    CopyAsRgba(*canvas);
    return 1;
}

// The resolution, in pixels per inch, that the next paints' device contexts report and the
// plug-in scales the picture by: the page passes 96 times the Windows display scaling it shows
// (96 at 100 %, 144 at 150 %), whatever the device's pixel ratio, which only sizes the canvas. 1
// when taken, 0 for a value outside the layer's range, which leaves the resolution as it was.
EMSCRIPTEN_KEEPALIVE int wmp_set_display_resolution(int dotsPerInch) {
    return WlSetDisplayResolution(dotsPerInch) ? 1 : 0;
}

// Why the picture at `path` in the module's file system will not be drawn, or not whole, named
// `shownAs` (the name the user chose it by): the same check and words as wmpreview's warning and
// the dialog's note. Empty when it is drawn; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* wmp_picture_warning(const char* path, const char* shownAs) {
    try {
        pictureNote = PictureNote(path == nullptr ? "" : path, shownAs == nullptr ? "" : shownAs);
    } catch (...) {
        pictureNote.clear();
    }
    return pictureNote.c_str();
}

// The hosts' table of the settings (labels, units, ranges, defaults, paper sizes, anchors,
// layouts) as JSON, which the page builds its form from.
EMSCRIPTEN_KEEPALIVE const char* wmp_settings_table() {
    static const std::string table = SettingsTableJson();
    return table.c_str();
}

// What a number box of the form makes of its text, as the dialog reads its boxes: the value in
// the plug-in's units for a number in the setting's range, otherwise `kept`, with the dialog's
// words for the refusal waiting at wmp_number_note(). `kept` for a key that is no number setting.
EMSCRIPTEN_KEEPALIVE int wmp_read_number(const char* key, const char* text, int kept) {
    numberNote.clear();
    const NumberSetting* setting = NumberSettingOf(key == nullptr ? "" : key);
    int value = kept;
    if (setting != nullptr) {
        ReadNumberText(*setting, text == nullptr ? "" : text, kept, &value, &numberNote);
    }
    return value;
}

// Why the last wmp_read_number refused its text; empty when it took it.
EMSCRIPTEN_KEEPALIVE const char* wmp_number_note() { return numberNote.c_str(); }

// What a number box says when a character it cannot hold is typed: the dialog's words. Empty for
// a key that is no number setting; valid until the next call of this or wmp_read_number.
EMSCRIPTEN_KEEPALIVE const char* wmp_refused_character(const char* key) {
    const NumberSetting* setting = NumberSettingOf(key == nullptr ? "" : key);
    numberNote = setting == nullptr ? "" : RefusedCharacterText(*setting);
    return numberNote.c_str();
}

// The note for settings (UTF-8 "key=value" lines, as wmp_render takes them) that name a picture
// and draw it at no size, in the words of wmpreview's warning; empty otherwise.
EMSCRIPTEN_KEEPALIVE const char* wmp_size_note(const char* settings) {
    try {
        sizeNote = SizeNote(ParseLines(settings == nullptr ? "" : settings));
    } catch (...) {
        sizeNote.clear();
    }
    return sizeNote.c_str();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* wmp_pixels() { return pixels.data(); }

EMSCRIPTEN_KEEPALIVE const char* wmp_error() { return lastError.c_str(); }

// For the page's test of fault containment: an access the virtual machine traps on.
EMSCRIPTEN_KEEPALIVE int wmp_trap() {
    volatile std::uintptr_t far = 0xFFFFFFF0u;
    return *reinterpret_cast<volatile int*>(far);
}

}  // extern "C"
