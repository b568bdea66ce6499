#include <png.h>

#include <vector>

#include "host/png_writer.h"

namespace {

// The host reports a failed write itself, with the system's reason: libpng's own messages would
// only repeat it on stderr.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so nothing with a destructor lives in this frame: the row
// buffer belongs to the caller.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, const PixelRows& rows,
               std::uint32_t pixelsPerMetre, unsigned char* rgb) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, kPngCompressionLevel);
    png_write_info(png, info);
    for (int y = 0; y < rows.height; ++y) {
        PackRgbRow(rows.Row(y), rows.width, rgb);
        png_write_row(png, rgb);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool WritePng(std::FILE* file, const PixelRows& rows, std::uint32_t pixelsPerMetre) {
    std::vector<unsigned char> rgb(static_cast<size_t>(rows.width) * 3);
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    const bool written =
        info != nullptr && WriteRows(png, info, file, rows, pixelsPerMetre, rgb.data());
    png_destroy_write_struct(&png, &info);
    return written;
}
