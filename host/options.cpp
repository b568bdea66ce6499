/*
 * Turns the program's arguments into an Options value, and the sources it lists into one flat list
 * of settings pairs. ParseOptions must run first: it sorts each argument into flag, option with
 * value or pair, and the helpers check and store the values. GatherSettings then reads the
 * settings files, so an unreadable file shows up there and not while parsing. The first mistake
 * ends either step with false and a message, and what was stored up to then stays in the output.
 */
#include "host/options.h"

#include <cctype>

#include "host/printable.h"
#include "host/utf16.h"

namespace {

// A whole number from `low` to `high` (at most five digits) written in decimal digits only.
bool ParseWholeNumber(const std::string& text, int low, int high, int* number) {
    // Five digits cannot overflow an int. Signs and blanks fail in the loop, while leading zeros
    // pass: "0096" is 96.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // Nothing is stored for a number out of range, so the caller's earlier value survives.
    if (value < low || value > high) return false;
    *number = value;
    return true;
}

bool ParseSide(const std::string& text, int* side) {
    return ParseWholeNumber(text, 1, kMaxCanvasSide, side);
}

bool ParseResolution(const std::string& text, Options* options, std::string* error) {
    if (!ParseWholeNumber(text, kMinDisplayResolution, kMaxDisplayResolution,
                          &options->dotsPerInch)) {
        *error = "the resolution must be a whole number of pixels per inch from " +
                 std::to_string(kMinDisplayResolution) + " to " +
                 std::to_string(kMaxDisplayResolution) + ", not \"" + Printable(text) + "\"";
        return false;
    }
    return true;
}

bool ParseSize(const std::string& text, Options* options, std::string* error) {
    // Splits at the first x: "600x848" gives 600 and 848, while "600x8x8" leaves "8x8", which is
    // no number. The width is already stored when a bad height is found.
    const std::string::size_type x = text.find('x');
    if (x == std::string::npos || !ParseSide(text.substr(0, x), &options->width) ||
        !ParseSide(text.substr(x + 1), &options->height)) {
        *error = "the canvas size must be WIDTHxHEIGHT with each side from 1 to " +
                 std::to_string(kMaxCanvasSide) + " pixels, not \"" + Printable(text) + "\"";
        return false;
    }
    return true;
}

bool ParseFormat(const std::string& text, Options* options, std::string* error) {
    if (text == "png") {
        options->format = ImageFormat::kPng;
    } else if (text == "bmp" || text == "bmp24") {
        options->format = ImageFormat::kBmp24;
    } else if (text == "bmp32") {
        options->format = ImageFormat::kBmp32;
    } else {
        *error = "unknown output format \"" + Printable(text) + "\" (png, bmp, bmp24 or bmp32)";
        return false;
    }
    // Tells an explicit png from the default, which has the same value in the format field.
    options->formatGiven = true;
    return true;
}

bool AddPair(const std::string& text, Options* options, std::string* error) {
    SettingSource source;
    if (!ParsePair(text, &source.pair)) {
        *error = "\"" + Printable(text) +
                 "\" is neither an option nor a key=value pair (write key= for an "
                 "empty value)";
        return false;
    }
    // Checks key and value together, though the message names just the key.
    if (!IsValidUtf8(text)) {
        *error = "the setting \"" + Printable(source.pair.key) + "\" is not valid UTF-8";
        return false;
    }
    options->sources.push_back(source);
    return true;
}

// A path option's value: an empty one names no file, and would otherwise pass for the default.
bool StorePath(const std::string& name, const std::string& value, std::string* path,
               std::string* error) {
    if (value.empty()) {
        *error = "the option " + name + " needs a file name, not an empty value";
        return false;
    }
    *path = value;
    return true;
}

// Expects a name that ParseOptions has let through. Paths, size, resolution and format overwrite
// an earlier value, so the last one wins; settings files are appended.
bool StoreValue(const std::string& name, const std::string& value, Options* options,
                std::string* error) {
    if (name == "-p" || name == "--plugin")
        return StorePath(name, value, &options->pluginPath, error);
    if (name == "-o" || name == "--output")
        return StorePath(name, value, &options->outputPath, error);
    if (name == "-s" || name == "--settings") {
        SettingSource source;
        source.isFile = true;
        if (!StorePath(name, value, &source.path, error)) return false;
        options->sources.push_back(source);
        return true;
    }
    if (name == "--size") return ParseSize(value, options, error);
    if (name == "--dpi") return ParseResolution(value, options, error);
    // Only --format is left here. A new option added to the caller's list without a branch above
    // would have its value read as a format.
    return ParseFormat(value, options, error);
}

}  // namespace

ImageFormat FormatForPath(const std::string& path) {
    // Without this test the subtraction below would wrap around for short names. The name ".bmp"
    // alone counts as BMP.
    if (path.size() < 4) return ImageFormat::kPng;
    std::string extension = path.substr(path.size() - 4);
    // tolower is undefined for most negative values, which the bytes of a UTF-8 name can be as
    // plain char, hence the cast.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".bmp" ? ImageFormat::kBmp24 : ImageFormat::kPng;
}

bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After -- an argument such as -x=1 is a pair; before it the leading - makes it an option.
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            if (!AddPair(argument, options, error)) return false;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" and "--name value" are the same.
        std::string name = argument;
        std::string value;
        bool hasValue = false;
        const std::string::size_type equals = argument.find('=');
        // Only long options are split, at the first equals sign: --output=a=b.png names the file
        // a=b.png, while -o=a.png is an unknown option.
        if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        const bool isFlag = name == "-h" || name == "--help" || name == "--contact-sheet";
        const bool takesValue = name == "-p" || name == "--plugin" || name == "-s" ||
                                name == "--settings" || name == "-o" || name == "--output" ||
                                name == "--size" || name == "--format" || name == "--dpi";
        if (!isFlag && !takesValue) {
            *error = "unknown option \"" + Printable(argument) + "\"";
            return false;
        }
        if (isFlag) {
            if (hasValue) {
                *error = "the option " + name + " takes no value, not \"" + Printable(value) + "\"";
                return false;
            }
            if (name == "--contact-sheet") {
                options->contactSheet = true;
            } else {
                // Parsing goes on after --help, so a later mistake still makes the call fail.
                options->help = true;
            }
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                *error = "the option " + name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, which lets "-o -" mean standard
            // output. The increment keeps it from being parsed again as an argument of its own.
            value = arguments[++i];
        }
        if (!StoreValue(name, value, options, error)) return false;
    }
    return true;
}

bool GatherSettings(const Options& options, SettingPairs* pairs, std::string* error) {
    for (const SettingSource& source : options.sources) {
        if (!source.isFile) {
            // Appended without a search for equal keys: with a=1 and then a=2 both are passed on,
            // in that order.
            pairs->push_back(source.pair);
        } else if (!ReadSettingsFile(source.path, pairs, error)) {
            return false;
        }
    }
    return true;
}
