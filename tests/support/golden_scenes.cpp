#include "support/golden_scenes.h"

#include <fstream>
#include <system_error>

#include "host/plugin_loader.h"
#include "support/bmp_fixtures.h"

namespace scenes {

namespace {

using Settings = std::vector<std::pair<WString, WString>>;

// Pixels the plug-in must overwrite: any that show this value were never painted.
constexpr std::uint32_t kMarker = 0xA5123456;

const WString kPath = WIDE("piw_filepath");
const WString kSize = WIDE("piw_size");
const WString kRepeat = WIDE("piw_repeat");
const WString kPosition = WIDE("piw_position");
const WString kOffsetX = WIDE("piw_positionx_inch");
const WString kOffsetY = WIDE("piw_positiony_inch");

// A single 400x300 picture on the 168x210 canvas: the sheet is (20, 10, 147, 190), 180 pixels
// high, so "piw_size" 1000 draws it 45x34.
Settings Anchored(const WCHAR* position) {
    // No repeat key and no offsets are given, so the six scenes built here differ in their
    // position value alone, and a difference between their canvases can only come from it. The
    // position is copied into the setting and must not be null.
    return {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("1000")}, {kPosition, position}};
}

// One of the 4 x 4 run-length pictures of four rows, drawn large on a small sheet.
Settings FourRows(const WCHAR* picture) {
    return {{kPath, picture}, {kSize, WIDE("145000")}, {kPosition, WIDE("center")}};
}

// The run-length pictures of the scenes: each length, for each depth and row order.
bool WriteFourRowPictures(const std::filesystem::path& directory) {
    const std::pair<const char*, std::uint32_t> lengths[] = {
        {"whole", fixtures::kFourRowsCodes}, {"half", fixtures::kFourRowsCodes / 2}, {"zero", 0}};
    bool ok = true;
    for (const bool fourBits : {false, true}) {
        for (const bool topDown : {false, true}) {
            for (const auto& [length, bytes] : lengths) {
                const std::string name = std::string(fourBits ? "rle4" : "rle8") +
                                         (topDown ? "_topdown" : "") + "_length_" + length + ".bmp";
                ok = fixtures::WriteBytes(directory / name,
                                          fixtures::FourRunLengthRows(fourBits, bytes, topDown)) &&
                     ok;
            }
        }
    }
    return ok;
}

// All 35 colours differ, so a painted pixel tells which source pixel it came from, and a swapped
// or mirrored axis shows up. The arguments index the table unchecked, row first: x must be 0 to 6
// and y 0 to 4, and x 0, y 1 gives 0x102030.
std::uint32_t Distinct7x5(int x, int y) {
    static const std::uint32_t kColours[5][7] = {
        {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080},
        {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x0F1E2D, 0x3C4B5A},
        {0x111111, 0x222222, 0x444444, 0x888888, 0xEEEEEE, 0x777777, 0xBBBBBB},
        {0xC00000, 0x00C000, 0x0000C0, 0xC0C000, 0xC000C0, 0x00C0C0, 0x606060},
        {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0xF0F0F0, 0x0F0F0F}};
    return kColours[y][x];
}

}  // namespace

const std::vector<Scene>& Table() {
    static const std::vector<Scene> table = {
        // The composition alone.
        {"no_settings_200x150", 200, 150, {{WIDE("jobtype"), WIDE("print")}}},
        // Without a document size the default sheet stands upright whatever the orientation says.
        {"landscape_without_size_200x150", 200, 150, {{WIDE("orientation"), WIDE("landscape")}}},
        {"only_x_size_landscape_200x150",
         200,
         150,
         {{WIDE("documentsize_x"), WIDE("21000")}, {WIDE("orientation"), WIDE("landscape")}}},
        {"a4_two_pages_per_sheet_200x150",
         200,
         150,
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("layout"), WIDE("2pagespersheet")}}},
        {"a4_200x150",
         200,
         150,
         {{WIDE("documentsize_x"), WIDE("21000")}, {WIDE("documentsize_y"), WIDE("29700")}}},
        {"a4_landscape_200x150",
         200,
         150,
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("orientation"), WIDE("landscape")}}},
        {"no_settings_bottom_up_200x150", 200, 150, {{WIDE("jobtype"), WIDE("print")}}, true},
        // 22x17 tiles from column 20 and row 10: 6 columns, 11 rows.
        {"tiles_22x17",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("500")}, {kRepeat, WIDE("on")}}},
        {"single_topleft", 168, 210, Anchored(WIDE("topleft"))},
        {"single_topcenter", 168, 210, Anchored(WIDE("topcenter"))},
        {"single_topright", 168, 210, Anchored(WIDE("topright"))},
        {"single_bottomleft", 168, 210, Anchored(WIDE("bottomleft"))},
        {"single_bottomright", 168, 210, Anchored(WIDE("bottomright"))},
        {"single_center", 168, 210, Anchored(WIDE("center"))},
        {"single_Center_is_custom",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("1000")},
          {kPosition, WIDE("Center")},
          {kOffsetX, WIDE("1000")},
          {kOffsetY, WIDE("-500")}}},
        {"single_custom_offset",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("1000")},
          {kPosition, WIDE("custom")},
          {kOffsetX, WIDE("4000")},
          {kOffsetY, WIDE("-2500")}}},
        {"single_offset_far_outside",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("1000")},
          {kOffsetX, WIDE("-30000")},
          {kOffsetY, WIDE("1.5")}}},
        // 50x50 at size 100 comes out 0x0: the copy has zero extents.
        {"drawn_size_zero",
         168,
         210,
         {{kPath, WIDE("@square50x50.bmp")}, {kSize, WIDE("100")}, {kPosition, WIDE("center")}}},
        {"tiles_size_absent", 168, 210, {{kPath, WIDE("@square50x50.bmp")}, {kRepeat, WIDE("on")}}},
        // Sheet (0, 10, 127, 190): a sheet as wide as the canvas starts in column 0, and its
        // picture is drawn like any other.
        {"sheet_left_zero",
         128,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("500")}, {kRepeat, WIDE("on")}}},
        {"sheet_left_zero_60x116",
         60,
         116,
         {{kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("1000")},
          {kPosition, WIDE("center")}}},
        {"sheet_left_zero_64x123_tiles",
         64,
         123,
         {{kPath, WIDE("@distinct7x5.bmp")}, {kSize, WIDE("9000")}, {kRepeat, WIDE("on")}}},
        // File names.
        {"path_upper_BMP",
         168,
         210,
         {{kPath, WIDE("@upper400x300.BMP")}, {kSize, WIDE("1000")}, {kPosition, WIDE("topleft")}}},
        {"path_mixed_Bmp",
         168,
         210,
         {{kPath, WIDE("@mixed400x300.Bmp")},
          {kSize, WIDE("700")},
          {kPosition, WIDE("bottomright")}}},
        {"path_dib", 168, 210, {{kPath, WIDE("@gradient400x300.dib")}, {kSize, WIDE("1000")}}},
        {"path_trailing_blank",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp ")}, {kSize, WIDE("1000")}}},
        {"path_bare_bmp", 168, 210, {{kPath, WIDE(".bmp")}, {kSize, WIDE("1000")}}},
        {"path_missing", 168, 210, {{kPath, WIDE("@missing.bmp")}, {kSize, WIDE("1000")}}},
        {"path_not_a_bitmap", 168, 210, {{kPath, WIDE("@text.bmp")}, {kSize, WIDE("1000")}}},
        // Only the exact "on" tiles.
        {"repeat_ON_is_single",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("500")}, {kRepeat, WIDE("ON")}}},
        // A negative drawn extent mirrors the single picture about its origin pixel.
        {"negative_size_mirrors",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("-1000")},
          {kPosition, WIDE("center")}}},
        {"negative_size_small_mirrors",
         168,
         210,
         {{kPath, WIDE("@distinct7x5.bmp")},
          {kSize, WIDE("-40000")},
          {kPosition, WIDE("topleft")}}},
        {"negative_size_tiles_nothing",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("-500")}, {kRepeat, WIDE("on")}}},
        // Drawn hundreds of millions of pixels wide: GDI takes the drawn extent times the
        // picture's in 32 bits, and where that does not fit an axis draws the picture's first
        // column or row alone, at its origin (far off the sheet when centred).
        {"huge_size_2e8_center",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("200000000")},
          {kPosition, WIDE("center")}}},
        {"huge_size_5e8_topleft",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("500000000")},
          {kPosition, WIDE("topleft")}}},
        {"huge_size_negative_5e8_topleft",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("-500000000")},
          {kPosition, WIDE("topleft")}}},
        {"huge_size_2e8_tiles",
         168,
         210,
         {{kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("200000000")},
          {kRepeat, WIDE("on")}}},
        // Enlarging: 7x5 at 35000 is drawn 22x15 or so, each source pixel several times.
        {"enlarged_tiles",
         168,
         210,
         {{kPath, WIDE("@distinct7x5.bmp")}, {kSize, WIDE("35000")}, {kRepeat, WIDE("on")}}},
        // Tiny and odd canvases.
        {"canvas_1x1", 1, 1, {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("500")}}},
        {"canvas_3x3", 3, 3, {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("500")}}},
        // Sheet (13, 10, 6, 0): inverted, so the tiling's rows never start.
        {"canvas_20x20",
         20,
         20,
         {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("500")}, {kRepeat, WIDE("on")}}},
        {"canvas_33x47",
         33,
         47,
         {{kPath, WIDE("@distinct7x5.bmp")}, {kSize, WIDE("20000")}, {kRepeat, WIDE("on")}}},
        {"canvas_101x77_landscape",
         101,
         77,
         {{WIDE("orientation"), WIDE("landscape")},
          {kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("2000")},
          {kRepeat, WIDE("on")}}},
        // The sheet (-45, 10, 145, 280) overhangs both sides; tiles start off the canvas.
        {"canvas_100x300_overhang",
         100,
         300,
         {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("900")}, {kRepeat, WIDE("on")}}},
        {"canvas_300x100_overhang",
         300,
         100,
         {{WIDE("orientation"), WIDE("landscape")},
          {kPath, WIDE("@gradient400x300.bmp")},
          {kSize, WIDE("3000")},
          {kPosition, WIDE("bottomleft")}}},
        // A picture of the shared corpus (8 bpp with a palette), where present.
        {"corpus_pal8_tiles",
         168,
         210,
         {{kPath, WIDE("%g/pal8.bmp")}, {kSize, WIDE("1500")}, {kRepeat, WIDE("on")}},
         false,
         true},
        {"corpus_pal1_single",
         168,
         210,
         {{kPath, WIDE("%g/pal1.bmp")}, {kSize, WIDE("2500")}, {kPosition, WIDE("topcenter")}},
         false,
         true},
        // Run-length pictures whose header gives their codes' length (all 16 bytes, the first 8,
        // which code the lower two rows, or none), bottom-up and top-down, which run-length data
        // must not be: the loaders decode no code past that length, and no top-down one is drawn.
        {"rle8_length_whole", 48, 64, FourRows(WIDE("@rle8_length_whole.bmp"))},
        {"rle8_length_half", 48, 64, FourRows(WIDE("@rle8_length_half.bmp"))},
        {"rle8_length_zero", 48, 64, FourRows(WIDE("@rle8_length_zero.bmp"))},
        {"rle4_length_whole", 48, 64, FourRows(WIDE("@rle4_length_whole.bmp"))},
        {"rle4_length_half", 48, 64, FourRows(WIDE("@rle4_length_half.bmp"))},
        {"rle4_length_zero", 48, 64, FourRows(WIDE("@rle4_length_zero.bmp"))},
        {"rle8_topdown_length_whole", 48, 64, FourRows(WIDE("@rle8_topdown_length_whole.bmp"))},
        {"rle8_topdown_length_half", 48, 64, FourRows(WIDE("@rle8_topdown_length_half.bmp"))},
        {"rle8_topdown_length_zero", 48, 64, FourRows(WIDE("@rle8_topdown_length_zero.bmp"))},
        {"rle4_topdown_length_whole", 48, 64, FourRows(WIDE("@rle4_topdown_length_whole.bmp"))},
        {"rle4_topdown_length_half", 48, 64, FourRows(WIDE("@rle4_topdown_length_half.bmp"))},
        {"rle4_topdown_length_zero", 48, 64, FourRows(WIDE("@rle4_topdown_length_zero.bmp"))},
    };
    return table;
}

bool PreparePictures(const std::filesystem::path& directory) {
    const auto gradient = [](int w, int h) {
        return [w, h](int x, int y) { return fixtures::FramedGradient(w, h, x, y); };
    };
    bool ok = true;
    for (const char* name :
         {"gradient400x300.bmp", "upper400x300.BMP", "mixed400x300.Bmp", "gradient400x300.dib"}) {
        ok = fixtures::WriteBmp24(directory / name, 400, 300, gradient(400, 300)) && ok;
    }
    ok = fixtures::WriteBmp24(directory / "square50x50.bmp", 50, 50, gradient(50, 50)) && ok;
    ok = fixtures::WriteBmp24(directory / "distinct7x5.bmp", 7, 5, Distinct7x5) && ok;
    ok = fixtures::WriteBmp24(directory / "tall9x40.bmp", 9, 40, gradient(9, 40)) && ok;
    ok = fixtures::WriteBmp24(directory / "dot1x1.bmp", 1, 1,
                              [](int, int) { return 0x00336699u; }) &&
         ok;
    ok = WriteFourRowPictures(directory) && ok;
    {
        std::ofstream text(directory / "text.bmp", std::ios::trunc);
        text << "not a picture\n";
        ok = static_cast<bool>(text) && ok;
    }
    return ok;
}

// The first character alone decides, whatever the key: with pictures in tmp/p, "@square50x50.bmp"
// becomes "tmp/p/square50x50.bmp", and "%g/pal8.bmp" becomes g/pal8.bmp under the corpus
// directory. Values such as "1000" or ".bmp", and empty ones, pass unchanged.
SettingsList BuildSettings(const std::vector<std::pair<WString, WString>>& settings,
                           const std::filesystem::path& pictures) {
    SettingsList list;
    for (const auto& [key, value] : settings) {
        if (!value.empty() && (value[0] == u'@' || value[0] == u'%')) {
            const std::filesystem::path base = value[0] == u'@' ? pictures : CorpusDirectory();
            // The name is ASCII; a trailing blank stays part of the value, as the host sends it.
            const std::string name(value.begin() + 1, value.end());
            // The joined path is a temporary that lives until Add returns. That is long enough,
            // because Add stores its own copies of key and value and points the node at those.
            list.Add(
                key.c_str(),
                (fixtures::ToWide(base) + WIDE("/") + WString(name.begin(), name.end())).c_str());
        } else {
            list.Add(key.c_str(), value.c_str());
        }
    }
    // Elision or a move leaves the deques' elements where they are, so the pointers in the nodes
    // stay valid. A copied list would have nodes that point into the original.
    return list;
}

// The canvas is returned whatever the paint function answered, so a caller judges the call by
// *result. When no canvas can be made, *result is left as it was, so the pointer has to be tested
// first.
std::unique_ptr<Canvas> Paint(PVW_PaintImageFn paint, void* object, const SettingsList& settings,
                              int width, int height, bool bottomUp, int* result) {
    std::unique_ptr<Canvas> canvas = Canvas::Create(width, height, bottomUp);
    if (canvas == nullptr) return nullptr;
    canvas->Fill(kMarker);
    *result = paint(object, settings.head(), canvas->dc());
    return canvas;
}

std::unique_ptr<Canvas> PaintWithLoadedPlugin(const SettingsList& settings, int width, int height,
                                              bool bottomUp, int* result, std::string* error) {
    // Has to outlive every use of the object: create, paint and release are all reached through
    // it.
    const std::unique_ptr<PluginLibrary> plugin =
        PluginLibrary::Load(PluginLibrary::DefaultPath(), error);
    if (plugin == nullptr) return nullptr;
    void* object = plugin->create();
    if (object == nullptr) {
        *error = "PVW_CreateObject failed";
        return nullptr;
    }
    std::unique_ptr<Canvas> canvas =
        Paint(plugin->paint, object, settings, width, height, bottomUp, result);
    // There is no early return here, because the object must still be released. The canvas comes
    // from Canvas::Create and not from the plug-in, so it can be handed out after the library
    // object is gone.
    if (canvas == nullptr) *error = "no canvas";
    plugin->release(object);
    return canvas;
}

std::filesystem::path CorpusDirectory() { return std::filesystem::path(WMP_BMPSUITE_DIR); }

// One file stands for the whole corpus. With the error_code overload, a path that cannot be
// examined counts as absent instead of throwing.
bool CorpusAvailable() {
    std::error_code error;
    return std::filesystem::exists(CorpusDirectory() / "g" / "pal8.bmp", error);
}

}  // namespace scenes
