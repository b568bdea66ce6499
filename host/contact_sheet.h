// The contact sheet: one set of settings rendered at each of the seven anchors and tiled, the
// eight previews in a grid of four by two, each labelled with its placement.
#pragma once

#include <string>
#include <vector>

#include "host/image.h"
#include "host/preview_renderer.h"
#include "host/settings_input.h"

struct ContactPanel {
    std::string label;
    // Put before the user's settings: the plug-in keeps the first of equal keys, so these win.
    SettingPairs placement;
};

// The eight panels in grid order, left to right and top to bottom.
const std::vector<ContactPanel>& ContactSheetPanels();

struct ContactSheetLayout {
    int panelWidth = 0;
    int panelHeight = 0;
    int textScale = 1;
    int width = 0;   // of the whole sheet
    int height = 0;  // of the whole sheet
    // Top-left corner of panel `index`'s preview inside the sheet.
    int PanelX(int index) const;
    int PanelY(int index) const;
};

ContactSheetLayout LayOutContactSheet(int panelWidth, int panelHeight);

// What of `label` fits under a panel `width` pixels wide at `scale`, so that no label runs into
// the next panel's: the whole label, else the panel's number alone, else nothing.
std::string FittingLabel(const std::string& label, int width, int scale);

// Renders every panel with `settings` after its placement and composes the sheet. Each panel
// is the plug-in's canvas unchanged; labels go below the panels, outside them.
bool RenderContactSheet(PreviewRenderer& renderer, const SettingPairs& settings,
                        const ContactSheetLayout& layout, Image* sheet, std::string* error);
