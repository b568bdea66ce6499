#include "host/options.h"

#include <cctype>

#include "host/utf16.h"

namespace {

// A side of 1 to kMaxCanvasSide written in decimal digits only.
bool ParseSide(const std::string& text, int* side) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxCanvasSide) return false;
    *side = value;
    return true;
}

bool ParseSize(const std::string& text, Options* options, std::string* error) {
    const std::string::size_type x = text.find('x');
    if (x == std::string::npos || !ParseSide(text.substr(0, x), &options->width) ||
        !ParseSide(text.substr(x + 1), &options->height)) {
        *error = "the canvas size must be WIDTHxHEIGHT with each side from 1 to " +
                 std::to_string(kMaxCanvasSide) + " pixels, not \"" + text + "\"";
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
        *error = "unknown output format \"" + text + "\" (png, bmp, bmp24 or bmp32)";
        return false;
    }
    options->formatGiven = true;
    return true;
}

bool AddPair(const std::string& text, Options* options, std::string* error) {
    SettingSource source;
    if (!ParsePair(text, &source.pair)) {
        *error = "\"" + text +
                 "\" is neither an option nor a key=value pair (write key= for an "
                 "empty value)";
        return false;
    }
    if (!IsValidUtf8(text)) {
        *error = "the setting \"" + source.pair.key + "\" is not valid UTF-8";
        return false;
    }
    options->sources.push_back(source);
    return true;
}

}  // namespace

ImageFormat FormatForPath(const std::string& path) {
    if (path.size() < 4) return ImageFormat::kPng;
    std::string extension = path.substr(path.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".bmp" ? ImageFormat::kBmp24 : ImageFormat::kPng;
}

bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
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
        if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        if (name == "-h" || name == "--help") {
            options->help = true;
            continue;
        }
        if (name == "--contact-sheet") {
            options->contactSheet = true;
            continue;
        }
        const bool takesValue = name == "-p" || name == "--plugin" || name == "-s" ||
                                name == "--settings" || name == "-o" || name == "--output" ||
                                name == "--size" || name == "--format";
        if (!takesValue) {
            *error = "unknown option \"" + argument + "\"";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                *error = "the option " + name + " needs a value";
                return false;
            }
            value = arguments[++i];
        }
        if (name == "-p" || name == "--plugin") {
            options->pluginPath = value;
        } else if (name == "-s" || name == "--settings") {
            SettingSource source;
            source.isFile = true;
            source.path = value;
            options->sources.push_back(source);
        } else if (name == "-o" || name == "--output") {
            options->outputPath = value;
        } else if (name == "--size") {
            if (!ParseSize(value, options, error)) return false;
        } else if (!ParseFormat(value, options, error)) {
            return false;
        }
    }
    return true;
}
