// Which names the plug-in takes for a bitmap file: its own rule, and the hosts', which warn of a
// name the plug-in will not draw from. On the plug-in's UTF-16 paths and the hosts' UTF-8 ones.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

namespace bmp_file {

// A name of more than four code units whose last four are ".bmp" in any case of the ASCII
// letters. Any other name draws no picture, and its file is never looked at.
template <typename Char>
bool NamesBitmapFile(const std::basic_string<Char>& path) {
    constexpr char kExtension[] = ".bmp";
    constexpr std::size_t kLength = sizeof(kExtension) - 1;
    if (path.size() <= kLength) return false;
    for (std::size_t i = 0; i < kLength; ++i) {
        const auto unit = static_cast<std::make_unsigned_t<Char>>(path[path.size() - kLength + i]);
        const auto lowered = unit >= 'A' && unit <= 'Z' ? unit - 'A' + 'a' : unit;
        if (lowered != static_cast<unsigned char>(kExtension[i])) return false;
    }
    return true;
}

}  // namespace bmp_file
