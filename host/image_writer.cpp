/*
 * Encodes rows of pixel words as a PNG or BMP stream and delivers it to a file or to standard
 * output. WriteImageFile picks the destination, WriteImage the encoder, and BMP is written here as
 * a header followed by one padded row at a time. Failure travels back as false, with errno
 * carrying the reason: it is cleared before encoding and saved right after, before flushing or
 * closing can change it.
 */
#include "host/image_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/png_writer.h"
#include "host/printable.h"
#include "host/system.h"

namespace {

// Shifts instead of copying memory, so the result does not depend on the machine's byte order:
// 3780 is 0x0EC4 and goes out as C4 0E 00 00.
void PutLittleEndian(unsigned char* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// BMP rows fill whole groups of four bytes: 5 pixels of 3 bytes are 15 bytes, and (15 + 3) / 4 * 4
// = 16.
std::uint32_t BmpRowSize(int width, int bytesPerPixel) {
    return (static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bytesPerPixel) + 3) / 4 *
           4;
}

bool WriteBmpHeader(std::FILE* file, const PixelRows& rows, int bitsPerPixel,
                    std::uint32_t pixelsPerMetre) {
    // Unsigned 32 bits suffice for the host's largest canvas: 8192 x 8192 at 4 bytes is 268435456.
    const std::uint32_t pixelBytes =
        BmpRowSize(rows.width, bitsPerPixel / 8) * static_cast<std::uint32_t>(rows.height);
    const std::uint32_t headerSize = 14 + 40;
    unsigned char header[14 + 40] = {'B', 'M'};
    PutLittleEndian(header + 2, headerSize + pixelBytes, 4);
    PutLittleEndian(header + 10, headerSize, 4);  // after 4 reserved bytes
    PutLittleEndian(header + 14, 40, 4);          // BITMAPINFOHEADER
    PutLittleEndian(header + 18, static_cast<std::uint32_t>(rows.width), 4);
    PutLittleEndian(header + 22, static_cast<std::uint32_t>(rows.height), 4);  // bottom-up
    PutLittleEndian(header + 26, 1, 2);
    PutLittleEndian(header + 28, static_cast<std::uint32_t>(bitsPerPixel), 2);
    PutLittleEndian(header + 30, 0, 4);  // BI_RGB
    PutLittleEndian(header + 34, pixelBytes, 4);
    PutLittleEndian(header + 38, pixelsPerMetre, 4);  // horizontally and vertically alike:
    PutLittleEndian(header + 42, pixelsPerMetre, 4);  // the plug-in scales both by one value
    return std::fwrite(header, 1, sizeof(header), file) == sizeof(header);  // no palette
}

bool WriteBmp(std::FILE* file, const PixelRows& rows, int bitsPerPixel,
              std::uint32_t pixelsPerMetre) {
    if (!WriteBmpHeader(file, rows, bitsPerPixel, pixelsPerMetre)) return false;
    const int bytesPerPixel = bitsPerPixel / 8;
    // Zero-initialised once: the padding at each row's end stays 0.
    std::vector<unsigned char> row(BmpRowSize(rows.width, bytesPerPixel), 0);
    // The header's positive height promises bottom-up rows, so the last row of the picture goes
    // first.
    for (int y = rows.height - 1; y >= 0; --y) {
        const std::uint32_t* pixels = rows.Row(y);
        // With 3 bytes 0x00112233 becomes 33 22 11; with 4 the mask makes the last one 0.
        for (int x = 0; x < rows.width; ++x) {
            // Blue, green, red in file order: the little-endian bytes of 0x00RRGGBB.
            PutLittleEndian(&row[static_cast<size_t>(x) * bytesPerPixel], pixels[x] & 0x00FFFFFFu,
                            bytesPerPixel);
        }
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return false;
    }
    return true;
}

}  // namespace

// The output needs room for 3 * width bytes; red comes first, the reverse of BMP's order.
void PackRgbRow(const std::uint32_t* pixels, int width, unsigned char* rgb) {
    for (int x = 0; x < width; ++x) {
        rgb[3 * x] = static_cast<unsigned char>(pixels[x] >> 16);
        rgb[3 * x + 1] = static_cast<unsigned char>(pixels[x] >> 8);
        rgb[3 * x + 2] = static_cast<unsigned char>(pixels[x]);
    }
}

// The 127 is half of 254 and makes the division round to the nearest: 96 gives 960127 / 254 =
// 3780.
std::uint32_t PixelsPerMetre(int dotsPerInch) {
    // An inch is 0.0254 m: dots per inch times 10000 / 254, rounded in whole numbers.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(dotsPerInch) * 10000 + 127) /
                                      254);
}

namespace {

bool WriteImage(std::FILE* file, ImageFormat format, const PixelRows& rows, int dotsPerInch) {
    const std::uint32_t pixelsPerMetre = PixelsPerMetre(dotsPerInch);
    return format == ImageFormat::kPng     ? WritePng(file, rows, pixelsPerMetre)
           : format == ImageFormat::kBmp32 ? WriteBmp(file, rows, 32, pixelsPerMetre)
                                           : WriteBmp(file, rows, 24, pixelsPerMetre);
}

// Takes the saved errno when encoding failed and left one; otherwise the current errno, which a
// failed flush or close has set. If that is 0 too, no system error explains the failure and the
// encoder is named instead.
std::string WriteFailure(const std::string& where, bool written, int writeErrno) {
    const int reason = !written && writeErrno != 0 ? writeErrno : errno;
    return "cannot write " + where + ": " +
           (reason != 0 ? std::strerror(reason) : "the encoder failed");
}

// Standard output is the caller's: flushed, never closed, and nothing to remove on failure.
bool WriteImageToStandardOutput(ImageFormat format, const PixelRows& rows, int dotsPerInch,
                                std::string* error) {
    std::FILE* out = BinaryStandardOutput();
    errno = 0;
    const bool written = WriteImage(out, format, rows, dotsPerInch);
    const int writeErrno = errno;
    // Buffered bytes may fail only at the flush, so it decides the result too.
    if (!written || std::fflush(out) != 0) {
        *error = WriteFailure("the image to standard output", written, writeErrno);
        return false;
    }
    return true;
}

}  // namespace

bool WriteImageFile(const std::string& path, ImageFormat format, const PixelRows& rows,
                    int dotsPerInch, std::string* error) {
    if (path == kStandardOutputPath) {
        return WriteImageToStandardOutput(format, rows, dotsPerInch, error);
    }
    std::FILE* file = OpenFileUtf8(path, "wb");
    if (file == nullptr) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    const bool written = WriteImage(file, format, rows, dotsPerInch);
    const int writeErrno = errno;
    // Closed even after a failed write, to free the handle. Closing also flushes, so a full disk
    // may show up only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *error = WriteFailure(Printable(path), written, writeErrno);
        std::remove(path.c_str());
        return false;
    }
    return true;
}
