// A preview whose memory device context is a real memory DC, for the anchor tests of both
// targets, and the table row they share.
#pragma once

#include <gtest/gtest.h>

#include "plugin/watermark_preview.h"
#include "support/wide_text.h"

class OriginPreview : public WatermarkPreview {
  public:
    // The object owns its memory DC and deletes it when it goes.
    OriginPreview() { memoryDC = CreateCompatibleDC(nullptr); }
    HDC MemoryDC() const { return memoryDC; }
};

struct OriginCase {
    const WCHAR* position;  // nullptr: "piw_position" absent
    RECT sheet;
    SIZE paper;
    SIZE drawn;
    POINT offset;
    POINT expected;
};

inline void ExpectOrigin(const OriginCase& c) {
    OriginPreview preview;
    ASSERT_NE(preview.MemoryDC(), nullptr);
    SettingsMap settings;
    if (c.position != nullptr) settings.emplace(WIDE("piw_position"), c.position);
    preview.SetSettings(settings);
    const LONG marker = -777777;
    POINT origin = {marker, marker};
    const POINT* returned =
        preview.CalcImageOrigin(&origin, &c.sheet, &c.paper, &c.drawn, &c.offset);
    const std::string what =
        "position " + (c.position != nullptr ? "\"" + Printable(c.position) + "\"" : "absent") +
        ", sheet (" + std::to_string(c.sheet.left) + ", " + std::to_string(c.sheet.top) + ", " +
        std::to_string(c.sheet.right) + ", " + std::to_string(c.sheet.bottom) + "), paper height " +
        std::to_string(c.paper.cy) + ", drawn " + std::to_string(c.drawn.cx) + "x" +
        std::to_string(c.drawn.cy) + ", offset (" + std::to_string(c.offset.x) + ", " +
        std::to_string(c.offset.y) + ")";
    EXPECT_EQ(returned, &origin) << what;
    EXPECT_EQ(origin.x, c.expected.x) << what;
    EXPECT_EQ(origin.y, c.expected.y) << what;
}
