#include "host/dialog/dialog_state.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <memory>

#include "host/printable.h"
#include "host/system.h"
#include "host/windows_text.h"

namespace {

// A whole number, rounded halves away from zero as the plug-in rounds; `value` stays as it is for
// an absent key or text that is not a number.
void ReadNumber(const SettingPairs& pairs, const char* key, int* value) {
    const std::string* text = FirstValue(pairs, key);
    if (text != nullptr) ParseDecimalString(*text, 0, value);
}

bool IsOn(const SettingPairs& pairs, const char* key) {
    const std::string* value = FirstValue(pairs, key);
    return value != nullptr && *value == "on";
}

std::string OnOff(bool on) { return on ? "on" : "off"; }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

DialogState StateFromPairs(const SettingPairs& pairs) {
    DialogState state;
    int width = state.paperWidth;
    int height = state.paperHeight;
    ReadNumber(pairs, "documentsize_x", &width);
    ReadNumber(pairs, "documentsize_y", &height);
    if (width > 0 && height > 0) {
        state.paperWidth = width;
        state.paperHeight = height;
    }
    const std::string* orientation = FirstValue(pairs, "orientation");
    state.landscape = orientation != nullptr && *orientation == "landscape";
    const std::string* layout = FirstValue(pairs, "layout");
    for (int pages : kPagesPerSheet) {
        if (layout != nullptr && *layout == LayoutValue(pages)) state.pagesPerSheet = pages;
    }
    state.perLogicalPage = IsOn(pairs, "piw_perlogicalpage");
    const std::string* picture = FirstValue(pairs, "piw_filepath");
    if (picture != nullptr) state.picturePath = *picture;
    // An absent size draws nothing in the plug-in; the dialog shows that as 0.
    state.size = FirstValue(pairs, "piw_size") == nullptr ? 0 : state.size;
    ReadNumber(pairs, "piw_size", &state.size);
    state.tiled = IsOn(pairs, "piw_repeat");
    const std::string* position = FirstValue(pairs, "piw_position");
    state.anchor = position == nullptr ? state.anchor : kCustomAnchor;
    for (int i = 0; i < kAnchorCount && position != nullptr; ++i) {
        if (*position == kAnchors[i].value) state.anchor = i;
    }
    ReadNumber(pairs, "piw_positionx_inch", &state.offsetX);
    ReadNumber(pairs, "piw_positiony_inch", &state.offsetY);
    return state;
}

SettingPairs PairsFromState(const DialogState& state) {
    return {
        {"documentsize_x", std::to_string(state.paperWidth)},
        {"documentsize_y", std::to_string(state.paperHeight)},
        {"orientation", state.landscape ? "landscape" : "portrait"},
        {"layout", LayoutValue(state.pagesPerSheet)},
        {"piw_perlogicalpage", OnOff(state.perLogicalPage)},
        {"piw_filepath", state.picturePath},
        {"piw_size", std::to_string(state.size)},
        {"piw_repeat", OnOff(state.tiled)},
        {"piw_position", state.anchor == kCustomAnchor ? "custom" : kAnchors[state.anchor].value},
        {"piw_positionx_inch", std::to_string(state.offsetX)},
        {"piw_positiony_inch", std::to_string(state.offsetY)},
    };
}

int PaperIndexOf(int width, int height) {
    for (int i = 0; i < kPaperSizeCount; ++i) {
        if (kPaperSizes[i].width == width && kPaperSizes[i].height == height) return i;
    }
    return kPaperSizeCount;
}

std::wstring DecimalText(int value, int decimals) {
    return WidenUtf8(DecimalString(value, decimals));
}

bool ParseDecimal(const std::wstring& text, int decimals, int* value) {
    return ParseDecimalString(NarrowToUtf8(text.c_str()), decimals, value);
}

bool ReadNumberBox(const NumberBox& box, const std::wstring& text, int kept, int* value,
                   std::wstring* note) {
    std::string narrowNote;
    if (ReadNumberText(box, NarrowToUtf8(text.c_str()), kept, value, &narrowNote)) return true;
    *note = WidenUtf8(narrowNote);
    return false;
}

bool TypableIn(const NumberBox& box, wchar_t c) {
    return c < 0x20 || (c >= L'0' && c <= L'9') ||
           (c > 0 && c < 0x80 && std::strchr(box.typable, static_cast<char>(c)));
}

std::wstring RefusedCharacterNote(const NumberBox& box) {
    return WidenUtf8(RefusedCharacterText(box));
}

bool WriteSettingsFile(const std::string& path, const SettingPairs& pairs, std::string* error) {
    std::unique_ptr<std::FILE, FileCloser> file(OpenFileUtf8(path, "wb"));
    if (!file) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string text = "# Watermark preview settings, saved by wmdialog\n";
    for (const SettingPair& pair : pairs) {
        // A relative picture path in a settings file is read from the file's own folder, not
        // from the folder the dialog runs in: the file names the picture the preview showed.
        const bool picture = pair.key == "piw_filepath";
        text += pair.key + "=" + (picture ? AbsolutePath(pair.value) : pair.value) + "\n";
    }
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
        std::fclose(file.release()) != 0) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
