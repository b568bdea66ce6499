// A PNG is a signature and chunks: the header (IHDR), the resolution (pHYs), the filtered rows as
// one zlib stream split over IDAT chunks, and the end (IEND). Each chunk is its length, its type,
// its data and a CRC-32 of type and data, all numbers big-endian.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "host/png_writer.h"

namespace {

constexpr unsigned char kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
constexpr unsigned char kSubFilter = 1;
// The compressed stream goes out in IDAT chunks of at most this size.
constexpr size_t kChunkCapacity = 1 << 16;

void PutBigEndian(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

bool WriteChunk(std::FILE* file, const char* type, const unsigned char* data, size_t size) {
    unsigned char length[4], crc[4];
    PutBigEndian(length, static_cast<std::uint32_t>(size));
    uLong sum = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) sum = crc32(sum, data, static_cast<uInt>(size));
    PutBigEndian(crc, static_cast<std::uint32_t>(sum));
    return std::fwrite(length, 1, 4, file) == 4 && std::fwrite(type, 1, 4, file) == 4 &&
           (size == 0 || std::fwrite(data, 1, size, file) == size) &&
           std::fwrite(crc, 1, 4, file) == 4;
}

bool WriteHeader(std::FILE* file, const PixelRows& rows, std::uint32_t pixelsPerMetre) {
    unsigned char header[13] = {};
    PutBigEndian(header, static_cast<std::uint32_t>(rows.width));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(rows.height));
    header[8] = 8;  // bits a channel
    header[9] = 2;  // RGB; compression, filter method and interlacing stay 0
    unsigned char resolution[9] = {};
    PutBigEndian(resolution, pixelsPerMetre);      // across
    PutBigEndian(resolution + 4, pixelsPerMetre);  // down
    resolution[8] = 1;                             // the unit: metre
    return std::fwrite(kSignature, 1, sizeof(kSignature), file) == sizeof(kSignature) &&
           WriteChunk(file, "IHDR", header, sizeof(header)) &&
           WriteChunk(file, "pHYs", resolution, sizeof(resolution));
}

// The "Sub" filter in place over packed RGB, from the right so that each byte still sees its
// left neighbour's raw value.
void SubFilter(unsigned char* rgb, int width) {
    for (size_t i = static_cast<size_t>(width) * 3; i-- > 3;) {
        rgb[i] = static_cast<unsigned char>(rgb[i] - rgb[i - 3]);
    }
}

// One zlib stream whose output leaves in IDAT chunks as they fill.
class IdatStream {
  public:
    explicit IdatStream(std::FILE* file) : file_(file), out_(kChunkCapacity) {
        ready_ = deflateInit(&stream_, kPngCompressionLevel) == Z_OK;
        stream_.next_out = out_.data();
        stream_.avail_out = static_cast<uInt>(out_.size());
    }
    ~IdatStream() {
        if (ready_) deflateEnd(&stream_);
    }
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    bool Add(unsigned char* data, size_t size) {
        stream_.next_in = data;
        stream_.avail_in = static_cast<uInt>(size);
        while (ready_ && stream_.avail_in > 0) {
            if (deflate(&stream_, Z_NO_FLUSH) != Z_OK || !FlushIfFull()) return false;
        }
        return ready_;
    }
    bool Finish() {
        if (!ready_) return false;
        for (;;) {
            const int status = deflate(&stream_, Z_FINISH);
            if (status == Z_STREAM_END) return Flush();
            if (status != Z_OK || !Flush()) return false;
        }
    }

  private:
    bool FlushIfFull() { return stream_.avail_out > 0 || Flush(); }
    bool Flush() {
        const size_t used = out_.size() - stream_.avail_out;
        if (used > 0 && !WriteChunk(file_, "IDAT", out_.data(), used)) return false;
        stream_.next_out = out_.data();
        stream_.avail_out = static_cast<uInt>(out_.size());
        return true;
    }
    std::FILE* file_;
    std::vector<unsigned char> out_;
    z_stream stream_ = {};
    bool ready_ = false;
};

}  // namespace

bool WritePng(std::FILE* file, const PixelRows& rows, std::uint32_t pixelsPerMetre) {
    if (!WriteHeader(file, rows, pixelsPerMetre)) return false;
    IdatStream idat(file);
    // The filter type byte, then the row.
    std::vector<unsigned char> row(1 + static_cast<size_t>(rows.width) * 3);
    row[0] = kSubFilter;
    for (int y = 0; y < rows.height; ++y) {
        PackRgbRow(rows.Row(y), rows.width, row.data() + 1);
        SubFilter(row.data() + 1, rows.width);
        if (!idat.Add(row.data(), row.size())) return false;
    }
    return idat.Finish() && WriteChunk(file, "IEND", nullptr, 0);
}
