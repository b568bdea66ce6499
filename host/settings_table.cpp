#include "host/settings_table.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// What --help says of each key, in the order the help lists them. "{unit}" stands for the number
// setting's unit in the plug-in's words.
struct KeyHelp {
    const char* key;
    const NumberSetting* number;  // null for a key that takes words
    const char* text;
};

constexpr KeyHelp kKeyHelp[] = {
    {"documentsize_x", &kWidthSetting, "paper width in {unit} (21000 for A4)"},
    {"documentsize_y", &kHeightSetting,
     "paper height in {unit} (29700 for A4); only when both sizes are given do they, orientation "
     "and layout take effect; otherwise the sheet is upright A3"},
    {"orientation", nullptr, "landscape: width and height exchanged; any other value: as given"},
    {"layout", nullptr,
     "2pagespersheet, 6pagespersheet, 8pagespersheet: the sheet is turned (width and height "
     "exchanged) unless piw_perlogicalpage is on; any other value: one page per sheet"},
    {"piw_perlogicalpage", nullptr,
     "on: the watermark belongs to each logical page, the sheet is not turned for the layouts "
     "above; any other value: off"},
    {"piw_filepath", nullptr,
     "path of the watermark picture, a Windows bitmap file ending in .bmp (any letter case); "
     "otherwise, or when it cannot be read, no picture. In a settings file a relative path is "
     "taken from the settings file's own folder"},
    {"piw_size", &kSizeSetting,
     "size of the picture in {unit}, a number; 1000 (100 %) makes the picture as large on the "
     "paper as its pixels are at the display's resolution, 0 or absent draws nothing (the sample "
     "uses 2000)"},
    {"piw_repeat", nullptr, "on: the picture is tiled over the whole sheet; any other value: once"},
    {"piw_position", nullptr,
     "topleft, topcenter, topright, bottomleft, bottomcenter, bottomright, center: the anchor on "
     "the sheet; any other value or absent: the sheet's centre moved by the two offsets below"},
    {"piw_positionx_inch", &kOffsetRightSetting,
     "horizontal offset from the centre in {unit} on the paper, a number (1000 moves the picture "
     "one inch); right is positive"},
    {"piw_positiony_inch", &kOffsetDownSetting,
     "vertical offset from the centre in {unit} on the paper, a number (1000 moves the picture "
     "one inch); down is positive"},
};

constexpr std::size_t kHelpKeyColumn = 2;
constexpr std::size_t kHelpTextColumn = 24;
constexpr std::size_t kHelpWidth = 95;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// `text` in lines of at most kHelpWidth columns, the first beginning after `first` (the key's
// column), the others indented to the text's column.
std::string Wrapped(const std::string& first, const std::string& text) {
    std::string out = first;
    std::size_t column = first.size();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        const bool lineStart = column == kHelpTextColumn;
        if (!lineStart && column + 1 + word.size() > kHelpWidth) {
            out += "\n" + std::string(kHelpTextColumn, ' ');
            column = kHelpTextColumn;
        } else if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        start = end + 1;
    }
    return out + "\n";
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string NumberJson(const NumberSetting& s) {
    return "{\"key\":" + Quoted(s.key) + ",\"label\":" + Quoted(PlainLabel(s.label)) +
           ",\"label_with_unit\":" + Quoted(PlainLabel(LabelWithUnit(s).c_str())) +
           ",\"unit\":" + Quoted(s.unit) + ",\"symbol\":" + Quoted(s.symbol) +
           ",\"decimals\":" + std::to_string(s.decimals) +
           ",\"minimum\":" + std::to_string(s.minimum) +
           ",\"maximum\":" + std::to_string(s.maximum) +
           ",\"default\":" + std::to_string(s.defaultValue) +
           ",\"slider_maximum\":" + std::to_string(s.sliderMaximum) +
           ",\"typable\":" + Quoted(s.typable) + "}";
}

std::string ChoicesJson(const SettingChoice* choices, std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        out += std::string(i == 0 ? "" : ",") + "{\"value\":" + Quoted(choices[i].value) +
               ",\"label\":" + Quoted(PlainLabel(choices[i].label)) + "}";
    }
    return out + "]";
}

}  // namespace

std::string LayoutValue(int pages) { return std::to_string(pages) + "pagespersheet"; }

std::string PlainLabel(const char* label) {
    std::string plain;
    for (const char* c = label; *c != '\0'; ++c) {
        if (*c != '&') plain += *c;
    }
    return plain;
}

std::string LabelWithUnit(const NumberSetting& setting) {
    return std::string(setting.label) + " (" + setting.symbol + ")";
}

std::string PluginUnit(const NumberSetting& setting) {
    static const char* const kParts[] = {"", "tenths of ", "hundredths of ", "thousandths of "};
    return kParts[setting.decimals] + std::string(setting.one);
}

const NumberSetting* NumberSettingOf(const std::string& key) {
    for (const NumberSetting* setting : kNumberSettings) {
        if (key == setting->key) return setting;
    }
    return nullptr;
}

std::string DecimalString(int value, int decimals) {
    long long unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    const long long magnitude = std::llabs(static_cast<long long>(value));
    std::string text = (value < 0 ? "-" : "") + std::to_string(magnitude / unit);
    std::string fraction = std::to_string(magnitude % unit + unit).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += '.' + fraction;
    return text;
}

bool ParseDecimalString(const std::string& text, int decimals, int* value) {
    std::string copy = text;
    for (char& c : copy) {
        if (static_cast<unsigned char>(c) > 0x7F) return false;
        if (c == ',') c = '.';
    }
    if (copy.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str() || *end != '\0' || errno != 0) return false;
    const double scaled = std::round(number * std::pow(10.0, decimals));
    if (!(scaled >= INT_MIN && scaled <= INT_MAX)) return false;
    *value = static_cast<int>(scaled);
    return true;
}

bool ReadNumberText(const NumberSetting& setting, const std::string& text, int kept, int* value,
                    std::string* note) {
    int number = 0;
    if (ParseDecimalString(text, setting.decimals, &number) && number >= setting.minimum &&
        number <= setting.maximum) {
        *value = number;
        return true;
    }
    *note = PlainLabel(setting.label) + " takes a number of " + setting.unit + " from " +
            DecimalString(setting.minimum, setting.decimals) + " to " +
            DecimalString(setting.maximum, setting.decimals) + "; the preview keeps " +
            DecimalString(kept, setting.decimals) + ".";
    return false;
}

std::string RefusedCharacterText(const NumberSetting& setting) {
    std::string takes = "digits";
    if (std::strchr(setting.typable, '-') != nullptr) takes += ", a minus sign";
    if (std::strchr(setting.typable, '.') != nullptr) takes += " and a decimal point";
    return PlainLabel(setting.label) + " takes only " + takes + " (" + setting.unit + ").";
}

std::string SettingsHelp() {
    std::string out;
    for (const KeyHelp& entry : kKeyHelp) {
        // Wrapped puts a blank between the key's column and the text's.
        std::string first = std::string(kHelpKeyColumn, ' ') + entry.key;
        first.resize(std::max(first.size(), kHelpTextColumn - 1), ' ');
        const std::string text = entry.number == nullptr
                                     ? entry.text
                                     : Replaced(entry.text, "{unit}", PluginUnit(*entry.number));
        out += Wrapped(first, text);
    }
    return out;
}

std::string SettingsTableJson() {
    std::string numbers = "[";
    for (const NumberSetting* setting : kNumberSettings) {
        numbers += (numbers.size() > 1 ? "," : "") + NumberJson(*setting);
    }
    numbers += "]";
    std::string papers = "[";
    for (const PaperSize& paper : kPaperSizes) {
        papers += std::string(papers.size() > 1 ? "," : "") + "{\"name\":" + Quoted(paper.name) +
                  ",\"width\":" + std::to_string(paper.width) +
                  ",\"height\":" + std::to_string(paper.height) + "}";
    }
    papers += "]";
    std::string layouts = "[";
    for (int pages : kPagesPerSheet) {
        layouts += std::string(layouts.size() > 1 ? "," : "") +
                   "{\"value\":" + Quoted(LayoutValue(pages)) +
                   ",\"label\":" + Quoted(std::to_string(pages)) + "}";
    }
    layouts += "]";
    return "{\"numbers\":" + numbers + ",\"papers\":" + papers +
           ",\"custom_label\":" + Quoted(kCustomLabel) +
           ",\"paper_label\":" + Quoted(PlainLabel(kPaperLabel)) +
           ",\"orientations\":" + ChoicesJson(kOrientations, 2) +
           ",\"orientation_label\":" + Quoted(PlainLabel(kOrientationLabel)) +
           ",\"layouts\":" + layouts + ",\"layout_label\":" + Quoted(PlainLabel(kLayoutLabel)) +
           ",\"anchors\":" + ChoicesJson(kAnchors, kAnchorCount) +
           ",\"default_anchor\":" + Quoted(kAnchors[kDefaultAnchor].value) +
           ",\"anchor_label\":" + Quoted(PlainLabel(kAnchorLabel)) +
           ",\"per_logical_page_label\":" + Quoted(PlainLabel(kPerLogicalPageLabel)) +
           ",\"picture_label\":" + Quoted(PlainLabel(kPictureLabel)) +
           ",\"tiled_label\":" + Quoted(PlainLabel(kTiledLabel)) + "}";
}
