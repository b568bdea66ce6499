#include "host/contact_sheet.h"

#include "host/bitmap_font.h"

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 2;
constexpr int kGap = 8;  // around and between the panels
constexpr std::uint32_t kBackground = 0xD0D4D8;
constexpr std::uint32_t kInk = 0x202020;

int LabelHeight(int scale) { return kGlyphHeight * scale + 2 * kGap; }

ContactPanel Anchor(const char* label, const char* position) {
    // Tiling would hide the anchor, so each anchored panel switches it off explicitly.
    return ContactPanel{label, {{"piw_position", position}, {"piw_repeat", "off"}}};
}

}  // namespace

std::string FittingLabel(const std::string& label, int width, int scale) {
    if (TextWidth(label, scale) <= width) return label;
    // The panel's number alone: the summary printed beside the sheet names each number.
    const std::string number = label.substr(0, label.find(' '));
    return TextWidth(number, scale) <= width ? number : "";
}

const std::vector<ContactPanel>& ContactSheetPanels() {
    static const std::vector<ContactPanel> panels = {
        Anchor("1 topleft", "topleft"),         Anchor("2 topcenter", "topcenter"),
        Anchor("3 topright", "topright"),       Anchor("4 center", "center"),
        Anchor("5 bottomleft", "bottomleft"),   Anchor("6 bottomcenter", "bottomcenter"),
        Anchor("7 bottomright", "bottomright"), ContactPanel{"8 tiled", {{"piw_repeat", "on"}}},
    };
    return panels;
}

int ContactSheetLayout::PanelX(int index) const {
    return kGap + (index % kColumns) * (panelWidth + kGap);
}

int ContactSheetLayout::PanelY(int index) const {
    return kGap + (index / kColumns) * (panelHeight + LabelHeight(textScale));
}

ContactSheetLayout LayOutContactSheet(int panelWidth, int panelHeight) {
    ContactSheetLayout layout;
    layout.panelWidth = panelWidth;
    layout.panelHeight = panelHeight;
    // Letters twice the font's size once a panel is wide enough for the longest label.
    layout.textScale = panelWidth >= 200 ? 2 : 1;
    // In 64 bits: the caller compares the result with its size limit, which a huge panel size
    // must not wrap past.
    const long long width = kGap + kColumns * (static_cast<long long>(panelWidth) + kGap);
    const long long height =
        kGap + kRows * (static_cast<long long>(panelHeight) + LabelHeight(layout.textScale));
    layout.width = width > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(width);
    layout.height = height > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(height);
    return layout;
}

bool RenderContactSheet(PreviewRenderer& renderer, const SettingPairs& settings,
                        const ContactSheetLayout& layout, Image* sheet, std::string* error) {
    *sheet = Image(layout.width, layout.height, kBackground);
    const std::vector<ContactPanel>& panels = ContactSheetPanels();
    for (size_t i = 0; i < panels.size(); ++i) {
        SettingPairs pairs = panels[i].placement;
        pairs.insert(pairs.end(), settings.begin(), settings.end());
        const std::unique_ptr<Canvas> panel =
            renderer.Paint(pairs, layout.panelWidth, layout.panelHeight, error);
        if (!panel) {
            *error = "panel \"" + panels[i].label + "\": " + *error;
            return false;
        }
        const int index = static_cast<int>(i);
        const int left = layout.PanelX(index);
        const int top = layout.PanelY(index);
        const PixelRows rows = panel->Rows();
        for (int y = 0; y < rows.height; ++y) {
            const std::uint32_t* row = rows.Row(y);
            for (int x = 0; x < rows.width; ++x) sheet->At(left + x, top + y) = row[x] & 0xFFFFFFu;
        }
        DrawLabel(sheet, left, top + layout.panelHeight + kGap,
                  FittingLabel(panels[i].label, layout.panelWidth, layout.textScale),
                  layout.textScale, kInk);
    }
    return true;
}
