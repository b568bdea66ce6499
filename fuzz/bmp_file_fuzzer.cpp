// Feeds arbitrary bytes, as a file, to the verdict on a BMP file (bmp_file::FileJudge), which the
// plug-in takes before it lets the system's loader read a file and the hosts word to their users,
// and to the run-length walk under it, which decides whether a file's codes end inside it.
// Beyond the sanitizers' checks they keep their promises: the verdict does not depend on the
// pieces the file comes in, nor the walk's on the pieces its codes come in; a walk bounded by the
// caller gives the unbounded verdict or says it stopped; and what the verdict says the loader
// makes of a file it is handed is what the layer's reader makes of it: a picture drawn decodes
// (a black box to pixels all black), one not drawn is refused.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "bmp_reader.h"
#include "bmpfile/verdict.h"

namespace {

using Kind = bmp_file::Verdict::Kind;

// Pictures of more pixels than this are judged but not decoded: the decode would only take the
// fuzzer's time and memory, and the reader's own fuzzer decodes them.
constexpr std::uint64_t kMostPixelsDecoded = std::uint64_t{1} << 22;

void Require(bool condition) {
    if (!condition) std::abort();
}

// A number from a hash of the input, so that the corpus's files stay files.
std::uint64_t Hash(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 14695981039346656037u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
    return hash;
}

// The verdict as a caller reads the file: its head, then pieces of `piece` bytes while the judge
// wants more, at most `mostCodes` of codes walked.
bmp_file::Verdict Judge(const std::uint8_t* data, std::size_t size, std::size_t piece,
                        std::uint64_t mostCodes = UINT64_MAX) {
    const std::size_t head = std::min(size, bmp_file::kLongestHeaders);
    bmp_file::FileJudge judge(data, head, size, mostCodes);
    for (std::size_t at = head; at < size && judge.WantsMore(); at += piece) {
        judge.Take(data + at, std::min(piece, size - at));
    }
    return judge.Result();
}

bool Same(const bmp_file::Verdict& a, const bmp_file::Verdict& b) {
    return a.kind == b.kind && a.reason == b.reason && a.end == b.end && a.fileSize == b.fileSize;
}

// The walk over `count` bytes of codes, whole and in two pieces split at `split`, alike.
void CheckWalk(const bmp_file::RunLengthData& data, const std::uint8_t* codes, std::size_t count,
               std::size_t split) {
    bmp_file::RunLengthWalk whole(data);
    whole.Feed(codes, count);
    bmp_file::RunLengthWalk pieces(data);
    pieces.Feed(codes, split);
    pieces.Feed(codes + split, count - split);
    Require(whole.Ended() == pieces.Ended() && whole.WantsMore() == pieces.WantsMore());
    // More codes never undo an end, and a walk that wants nothing more stays as it is.
    const bool ended = whole.Ended();
    const bool wanted = whole.WantsMore();
    whole.Feed(codes, count);
    Require(!ended || whole.Ended());
    if (!wanted) Require(whole.Ended() == ended);
}

// The walk on the input's own bytes, for inputs that are no run-length file: the first bytes say
// how it codes and how long its header would say the codes are.
void CheckWalkOnBytes(const std::uint8_t* data, std::size_t size, std::uint64_t hash) {
    if (size < 3) return;
    bmp_file::RunLengthData codes;
    codes.fourBits = (data[0] & 1) != 0;
    codes.rows = data[1];
    codes.length = (data[0] & 2) != 0 ? data[2] : UINT32_MAX;
    CheckWalk(codes, data + 3, size - 3, static_cast<std::size_t>(hash % (size - 2)));
}

// What the layer's reader makes of a file the verdict says the loader is handed.
void CheckAgainstTheReader(const std::uint8_t* data, std::size_t size,
                           const bmp_file::Verdict& verdict) {
    const bmp_file::Headers& h = verdict.headers;
    std::string reason;
    switch (verdict.kind) {
        case Kind::kDrawn:
        case Kind::kBlackBox: {
            const std::uint64_t rows =
                static_cast<std::uint64_t>(h.height < 0 ? -h.height : h.height);
            if (static_cast<std::uint64_t>(h.width) * rows > kMostPixelsDecoded) return;
            const std::optional<winlayer::Surface> surface =
                winlayer::DecodeBmp(data, size, &reason);
            Require(surface.has_value());
            if (verdict.kind == Kind::kBlackBox) {
                for (const std::uint32_t pixel : surface->pixels) Require(pixel == 0);
            }
            return;
        }
        case Kind::kNotBmp:
        case Kind::kUnsupported:
        case Kind::kTooLarge:
            Require(!winlayer::DecodeBmp(data, size, &reason).has_value());
            return;
        case Kind::kCutShort:
        case Kind::kRefused:
        case Kind::kCodesUnread:
            return;  // never handed to the loader
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint64_t hash = Hash(data, size);
    // As the plug-in reads the file, bytewise, and with the whole file for the head.
    const bmp_file::Verdict verdict = Judge(data, size, 8192);
    Require(Same(verdict, Judge(data, size, 1 + hash % 97)));
    Require(Same(verdict, bmp_file::FileJudge(data, size, size).Result()));
    Require(verdict.fileSize == size);
    Require(bmp_file::FitForLoader(verdict) ==
            (verdict.kind != Kind::kCutShort && verdict.kind != Kind::kRefused &&
             verdict.kind != Kind::kCodesUnread));
    // A bounded walk stops where the unbounded one goes on, and says so.
    const bmp_file::Verdict bounded = Judge(data, size, 8192, (hash >> 8) % 4096);
    Require(Same(bounded, verdict) || bounded.kind == Kind::kCodesUnread);
    const bmp_file::Headers& h = verdict.headers;
    if (bmp_file::IsRunLength(h) && verdict.kind != Kind::kRefused) {
        const bmp_file::RunLengthData codes = bmp_file::RunLengthDataOf(h);
        if (codes.offset < size) {
            const std::size_t count = size - static_cast<std::size_t>(codes.offset);
            CheckWalk(codes, data + codes.offset, count,
                      static_cast<std::size_t>(hash % (count + 1)));
        }
    } else {
        CheckWalkOnBytes(data, size, hash);
    }
    CheckAgainstTheReader(data, size, verdict);
    return 0;
}
