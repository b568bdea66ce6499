// Feeds arbitrary bytes to DecodeBmp, the one pipeline LoadImageW uses. Beyond the sanitizers'
// checks, a decoded picture must keep the reader's promises: within the size limit, one pixel per
// position, monochrome values 0 or 1, and the same pixels from the portable row loop as from the
// fastest kernel this CPU has. Pictures are compared by their dimensions and a digest of their
// pixels, each dropped once decoded.
//
// The bytes are read from memory (the source lends them, so no band is copied) and as LoadImageW
// reads a file, in pieces copied from a regular file: whole, the file must decode exactly as the
// memory, and a file that shrinks while it is read must decode exactly as a file that had ended
// where it was cut.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <functional>
#include <string>
#include <string_view>

#include "bmp_reader.h"
#include "bmp_reader_internal.h"
#include "regular_file.h"

namespace {

using Decoded = std::optional<winlayer::Surface>;

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckPromises(const Decoded& surface, const std::string& reason) {
    if (!surface) {
        Require(!reason.empty());  // every refusal says why
        return;
    }
    const auto w = static_cast<std::uint64_t>(surface->width);
    const auto h = static_cast<std::uint64_t>(surface->height);
    Require(surface->width > 0 && surface->height > 0 && w <= winlayer::kMaxPictureSide &&
            h <= winlayer::kMaxPictureSide && w * h <= winlayer::kMaxPicturePixels &&
            surface->pixels.size() == w * h);
    if (surface->bitsPerPixel == 1) {
        for (const std::uint32_t pixel : surface->pixels) Require(pixel <= 1);
    } else {
        Require(surface->bitsPerPixel == 32);
    }
}

// What a decode came to, kept in place of the picture: each picture is checked and dropped as
// soon as it is decoded, so that one at a time is alive and the fuzzer's memory limit measures
// the reader, not the copies the harness holds.
struct Outcome {
    bool decoded = false;
    std::string reason;  // for a refusal
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool bottomUp = false;
    std::size_t pixelDigest = 0;
};

Outcome Summarise(const Decoded& surface, const std::string& reason) {
    CheckPromises(surface, reason);
    Outcome outcome;
    if (!surface) {
        outcome.reason = reason;
        return outcome;
    }
    outcome.decoded = true;
    outcome.width = surface->width;
    outcome.height = surface->height;
    outcome.bitsPerPixel = surface->bitsPerPixel;
    outcome.bottomUp = surface->bottomUp;
    const std::string_view bytes(reinterpret_cast<const char*>(surface->pixels.data()),
                                 surface->pixels.size() * sizeof(surface->pixels[0]));
    outcome.pixelDigest = std::hash<std::string_view>{}(bytes);
    return outcome;
}

// Two decodes agree: both refused for the same reason, or the same picture.
void RequireSame(const Outcome& a, const Outcome& b) {
    Require(a.decoded == b.decoded);
    if (!a.decoded) {
        Require(a.reason == b.reason);
        return;
    }
    Require(a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
            a.bottomUp == b.bottomUp && a.pixelDigest == b.pixelDigest);
}

Outcome DecodeFrom(winlayer::ByteSource& source) {
    std::string reason;
    const Decoded surface = winlayer::DecodeBmp(source, &reason);
    return Summarise(surface, reason);
}

Outcome DecodeFrom(const std::uint8_t* data, std::size_t size) {
    std::string reason;
    const Decoded surface = winlayer::DecodeBmp(data, size, &reason);
    return Summarise(surface, reason);
}

// The input as a file: an anonymous in-memory file, opened by path as LoadImageW opens one, and
// cut short through a descriptor of its own.
class InputFile {
  public:
    InputFile() : fd_(::memfd_create("bmp_reader_fuzzer_input", MFD_CLOEXEC)) {
        Require(fd_ >= 0);
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& path() const { return path_; }
    void Hold(const std::uint8_t* data, std::size_t size) {
        Require(::ftruncate(fd_, 0) == 0);
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n =
                ::pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
            Require(n > 0);
            written += static_cast<std::size_t>(n);
        }
    }
    void CutTo(std::uint64_t size) { Require(::ftruncate(fd_, static_cast<off_t>(size)) == 0); }

  private:
    int fd_;
    std::string path_;
};

InputFile& TheInputFile() {
    static InputFile file;
    return file;
}

// Where and when the file is cut, taken from a hash of the input so that the corpus's pictures
// stay pictures.
struct Cut {
    int afterReads;       // 0: before the first read
    std::uint32_t share;  // of what the file holds past every byte read so far, in 1/65536
};

Cut ChooseCut(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 14695981039346656037u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
    return {static_cast<int>(hash % 4), static_cast<std::uint32_t>((hash >> 8) & 0xffff)};
}

// LoadImageW's file, cut after the reader's n-th read to somewhere at or past the last byte read
// so far: no read before the cut saw a byte that a file ending there would not have.
class ShrinkingFile final : public winlayer::ByteSource {
  public:
    ShrinkingFile(winlayer::RegularFile& file, InputFile& input, Cut cut)
        : file_(file), input_(input), cut_(cut), end_(file.Size()) {
        if (cut_.afterReads == 0) CutNow();
    }
    std::uint64_t Size() const override { return file_.Size(); }
    bool ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count,
                std::size_t* got) override {
        const bool ok = file_.ReadAt(offset, buffer, count, got);
        Require(*got <= count);
        if (offset + *got > readUpTo_) readUpTo_ = offset + *got;
        if (++reads_ == cut_.afterReads) CutNow();
        return ok;
    }
    // The length the file was cut to (its full length when it never was).
    std::uint64_t End() const { return end_; }

  private:
    void CutNow() {
        end_ = readUpTo_ + (file_.Size() - readUpTo_) * cut_.share / 65536;
        input_.CutTo(end_);
    }
    winlayer::RegularFile& file_;
    InputFile& input_;
    Cut cut_;
    std::uint64_t end_;
    std::uint64_t readUpTo_ = 0;
    int reads_ = 0;
};

void CheckFileReads(const std::uint8_t* data, std::size_t size, const Outcome& inMemory) {
    InputFile& input = TheInputFile();
    input.Hold(data, size);
    {
        const auto file = winlayer::RegularFile::Open(input.path());
        Require(file != nullptr && file->Size() == size);
        RequireSame(DecodeFrom(*file), inMemory);
    }
    const auto file = winlayer::RegularFile::Open(input.path());
    Require(file != nullptr);
    ShrinkingFile shrinking(*file, input, ChooseCut(data, size));
    const Outcome cut = DecodeFrom(shrinking);
    RequireSame(cut, DecodeFrom(data, static_cast<std::size_t>(shrinking.End())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Outcome inMemory = DecodeFrom(data, size);
    CheckFileReads(data, size, inMemory);
    if (!inMemory.decoded) return 0;
    winlayer::bmp::AllowRgb24KernelsUpTo(winlayer::bmp::Rgb24Kernel::kPortable);
    const Outcome portable = DecodeFrom(data, size);
    winlayer::bmp::AllowRgb24KernelsUpTo(winlayer::bmp::Rgb24Kernel::kAvx2);
    RequireSame(portable, inMemory);
    return 0;
}
