// Every call that takes a handle, given a bad one (deleted, never made, null where null means
// nothing, or a live handle of the wrong kind): it returns its failure value and changes nothing
// about the objects it was handed beside it. The same table runs against the real GDI under Wine
// and against our Linux layer. The calls that take no handle (CreatePen, CreateSolidBrush,
// CreateRectRgn, the locale queries) and LoadImageW, whose instance Windows ignores for a file,
// have nothing here.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "support/bmp_fixtures.h"
#include "support/gdi_test_support.h"

namespace {

using namespace gdi_test;

// A canvas with a pattern, colours, a pen, a brush and a clip of its own: what a bad call beside
// it must leave as it was.
class Bystanders {
  public:
    Bystanders()
        : canvas_(Canvas::Create(4, 4)),
          pen_(CreatePen(PS_SOLID, 1, kPenColor)),
          brush_(CreateSolidBrush(kBrushColor)),
          region_(CreateRectRgn(0, 0, 3, 3)) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x)
                canvas_->SetPixel(x, y, 0x00102030u + 0x010101u * (x + 4 * y));
        }
        oldPen_ = SelectObject(dc(), pen_);
        oldBrush_ = SelectObject(dc(), brush_);
        SetTextColor(dc(), RGB(1, 2, 3));
        SetBkColor(dc(), RGB(4, 5, 6));
        const HRGN clip = CreateRectRgn(1, 1, 4, 4);
        SelectClipRgn(dc(), clip);
        DeleteObject(clip);
        before_ = Snapshot();
    }
    ~Bystanders() {
        SelectClipRgn(dc(), nullptr);
        SelectObject(dc(), oldPen_);
        SelectObject(dc(), oldBrush_);
        DeleteObject(pen_);
        DeleteObject(brush_);
        DeleteObject(region_);
    }
    HDC dc() const { return canvas_->dc(); }
    HPEN pen() const { return pen_; }
    HRGN region() const { return region_; }
    void ExpectUnchanged(const std::string& call) const { EXPECT_EQ(Snapshot(), before_) << call; }

  private:
    // Everything a bad call could disturb, as text so that a difference shows what changed.
    std::string Snapshot() const {
        std::string out;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) out += std::to_string(canvas_->Pixel(x, y)) + " ";
        }
        const COLORREF text = SetTextColor(dc(), RGB(1, 2, 3));
        const COLORREF bk = SetBkColor(dc(), RGB(4, 5, 6));
        out += "| text " + std::to_string(text) + " bk " + std::to_string(bk);
        out +=
            GetCurrentObject(dc(), OBJ_BITMAP) == canvas_->bitmap() ? " canvas" : " other bitmap";
        out += GetCurrentObject(dc(), OBJ_PEN) == pen_ ? " pen" : " other pen";
        out += GetCurrentObject(dc(), OBJ_BRUSH) == brush_ ? " brush" : " other brush";
        const HRGN clip = CreateRectRgn(0, 0, 0, 0);
        RECT box = {};
        out += " | clip " + std::to_string(GetClipRgn(dc(), clip));
        GetRgnBox(clip, &box);
        DeleteObject(clip);
        out += " " + std::to_string(box.left) + "," + std::to_string(box.top) + "," +
               std::to_string(box.right) + "," + std::to_string(box.bottom);
        GetRgnBox(region_, &box);
        out += " | region " + std::to_string(box.left) + "," + std::to_string(box.top) + "," +
               std::to_string(box.right) + "," + std::to_string(box.bottom);
        out += " types " + std::to_string(GetObjectType(pen_)) + " " +
               std::to_string(GetObjectType(brush_)) + " " + std::to_string(GetObjectType(region_));
        return out;
    }

    std::unique_ptr<Canvas> canvas_;
    HPEN pen_;
    HBRUSH brush_;
    HRGN region_;
    HGDIOBJ oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
    std::string before_;
};

// One bad handle, and whether it is null: null is a valid argument to some calls (a screen DC for
// CreateCompatibleDC, "no clip" for SelectClipRgn, "no section" for CreateDIBSection).
struct BadHandle {
    const char* what;
    HGDIOBJ handle;
    bool null;
};

// A call given `bad` where it takes a handle; true when it returned its failure value.
struct Call {
    const char* name;
    bool nullIsValid;
    std::function<bool(const Bystanders&, HGDIOBJ bad)> failed;
};

HDC AsDc(HGDIOBJ handle) { return static_cast<HDC>(handle); }

std::vector<Call> Calls() {
    using B = const Bystanders&;
    return {
        {"CreateCompatibleDC", true,
         [](B, HGDIOBJ bad) { return CreateCompatibleDC(AsDc(bad)) == nullptr; }},
        {"DeleteDC", false, [](B, HGDIOBJ bad) { return DeleteDC(AsDc(bad)) == FALSE; }},
        {"SelectObject(bad DC)", false,
         [](B b, HGDIOBJ bad) { return SelectObject(AsDc(bad), b.pen()) == nullptr; }},
        {"SelectObject(bad object)", false,
         [](B b, HGDIOBJ bad) { return SelectObject(b.dc(), bad) == nullptr; }},
        {"DeleteObject", false, [](B, HGDIOBJ bad) { return DeleteObject(bad) == FALSE; }},
        {"GetCurrentObject", false,
         [](B, HGDIOBJ bad) { return GetCurrentObject(AsDc(bad), OBJ_BITMAP) == nullptr; }},
        {"GetObjectW", false,
         [](B, HGDIOBJ bad) {
             BITMAP description = {};
             return GetObjectW(bad, sizeof(description), &description) == 0;
         }},
        {"GetObjectType", false, [](B, HGDIOBJ bad) { return GetObjectType(bad) == 0; }},
        {"GetDeviceCaps", false,
         [](B, HGDIOBJ bad) { return GetDeviceCaps(AsDc(bad), LOGPIXELSX) == 0; }},
        {"SetTextColor", false,
         [](B, HGDIOBJ bad) { return SetTextColor(AsDc(bad), RGB(9, 9, 9)) == CLR_INVALID; }},
        {"SetBkColor", false,
         [](B, HGDIOBJ bad) { return SetBkColor(AsDc(bad), RGB(9, 9, 9)) == CLR_INVALID; }},
        {"CreateCompatibleBitmap", false,
         [](B, HGDIOBJ bad) { return CreateCompatibleBitmap(AsDc(bad), 2, 2) == nullptr; }},
        {"CreateDIBSection(bad section)", true,
         [](B b, HGDIOBJ bad) {
             const BITMAPINFO info = fixtures::TopDown32BitInfo(2, 2);
             void* bits = nullptr;
             return CreateDIBSection(b.dc(), &info, DIB_RGB_COLORS, &bits, bad, 0) == nullptr;
         }},
        {"BitBlt(bad source)", false,
         [](B b, HGDIOBJ bad) {
             return BitBlt(b.dc(), 0, 0, 4, 4, AsDc(bad), 0, 0, SRCCOPY) == FALSE;
         }},
        {"BitBlt(bad destination)", false,
         [](B b, HGDIOBJ bad) {
             return BitBlt(AsDc(bad), 0, 0, 4, 4, b.dc(), 0, 0, SRCCOPY) == FALSE;
         }},
        {"StretchBlt(bad source)", false,
         [](B b, HGDIOBJ bad) {
             return StretchBlt(b.dc(), 0, 0, 4, 4, AsDc(bad), 0, 0, 2, 2, SRCCOPY) == FALSE;
         }},
        {"StretchBlt(bad destination)", false,
         [](B b, HGDIOBJ bad) {
             return StretchBlt(AsDc(bad), 0, 0, 4, 4, b.dc(), 0, 0, 2, 2, SRCCOPY) == FALSE;
         }},
        {"Rectangle", false,
         [](B, HGDIOBJ bad) { return Rectangle(AsDc(bad), 0, 0, 3, 3) == FALSE; }},
        {"GetPixel", false,
         [](B, HGDIOBJ bad) { return GetPixel(AsDc(bad), 1, 1) == CLR_INVALID; }},
        {"SelectClipRgn(bad DC)", false,
         [](B b, HGDIOBJ bad) { return SelectClipRgn(AsDc(bad), b.region()) == ERROR; }},
        {"SelectClipRgn(bad region)", true,
         [](B b, HGDIOBJ bad) { return SelectClipRgn(b.dc(), static_cast<HRGN>(bad)) == ERROR; }},
        {"GetClipRgn(bad DC)", false,
         [](B b, HGDIOBJ bad) { return GetClipRgn(AsDc(bad), b.region()) == -1; }},
        // The bystanders' DC has a clip: without one there is nothing to copy, and GDI does not
        // look at the region at all.
        {"GetClipRgn(bad region)", false,
         [](B b, HGDIOBJ bad) { return GetClipRgn(b.dc(), static_cast<HRGN>(bad)) == -1; }},
        {"GetRgnBox", false,
         [](B, HGDIOBJ bad) {
             RECT box = {7, 7, 7, 7};
             return GetRgnBox(static_cast<HRGN>(bad), &box) == ERROR && box.left == 7 &&
                    box.bottom == 7;
         }},
    };
}

TEST(BadHandles, EveryCallFailsWithItsFailureValueAndChangesNothing) {
    const HDC deadDc = CreateCompatibleDC(nullptr);
    ASSERT_NE(deadDc, nullptr);
    ASSERT_EQ(DeleteDC(deadDc), TRUE);
    const HPEN deadPen = CreatePen(PS_SOLID, 1, kPenColor);
    ASSERT_EQ(DeleteObject(deadPen), TRUE);
    const Bystanders bystanders;
    // A live handle of the wrong kind, for the calls that take a DC or a region: a brush.
    const HBRUSH wrongKind = CreateSolidBrush(kBrushColor);
    const std::vector<BadHandle> handles = {
        {"a deleted DC", deadDc, false},
        {"a deleted pen", deadPen, false},
        {"a handle never made", reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x12345678}), false},
        {"null", nullptr, true},
    };
    for (const Call& call : Calls()) {
        for (const BadHandle& bad : handles) {
            if (bad.null && call.nullIsValid) continue;
            const std::string what = std::string(call.name) + " given " + bad.what;
            EXPECT_TRUE(call.failed(bystanders, bad.handle)) << what;
            bystanders.ExpectUnchanged(what);
        }
    }
    const std::vector<Call> wrongKindCalls = {
        {"SetTextColor", false,
         [](const Bystanders&, HGDIOBJ bad) { return SetTextColor(AsDc(bad), 0) == CLR_INVALID; }},
        {"GetPixel", false,
         [](const Bystanders&, HGDIOBJ bad) { return GetPixel(AsDc(bad), 0, 0) == CLR_INVALID; }},
        {"BitBlt(source)", false,
         [](const Bystanders& b, HGDIOBJ bad) {
             return BitBlt(b.dc(), 0, 0, 4, 4, AsDc(bad), 0, 0, SRCCOPY) == FALSE;
         }},
        {"StretchBlt(source)", false,
         [](const Bystanders& b, HGDIOBJ bad) {
             return StretchBlt(b.dc(), 0, 0, 4, 4, AsDc(bad), 0, 0, 2, 2, SRCCOPY) == FALSE;
         }},
        {"SelectClipRgn(region)", false,
         [](const Bystanders& b, HGDIOBJ bad) {
             return SelectClipRgn(b.dc(), static_cast<HRGN>(bad)) == ERROR;
         }},
        {"GetRgnBox", false,
         [](const Bystanders&, HGDIOBJ bad) {
             RECT box = {};
             return GetRgnBox(static_cast<HRGN>(bad), &box) == ERROR;
         }},
        {"GetDeviceCaps", false,
         [](const Bystanders&, HGDIOBJ bad) { return GetDeviceCaps(AsDc(bad), LOGPIXELSX) == 0; }},
    };
    for (const Call& call : wrongKindCalls) {
        const std::string what = std::string(call.name) + " given a brush";
        EXPECT_TRUE(call.failed(bystanders, wrongKind)) << what;
        bystanders.ExpectUnchanged(what);
    }
    EXPECT_EQ(GetObjectType(wrongKind), static_cast<DWORD>(OBJ_BRUSH))
        << "the brush outlived its misuse";
    DeleteObject(wrongKind);
}

}  // namespace
