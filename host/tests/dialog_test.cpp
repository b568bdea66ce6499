// The settings dialog driven in-process, as a user's input would drive it: messages to its
// controls. What the preview shows is read back from the window and compared with what the
// plug-in paints for the settings the test expects, written out here in full.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

#include "host/cli.h"
#include "host/dialog/dialog_app.h"
#include "host/dialog/dialog_layout.h"
#include "host/dialog/settings_dialog.h"
#include "host/dialog/text_window.h"
#include "host/dialog/window_capture.h"
#include "host/tests/gdi_object_count.h"
#include "host/tests/host_test_support.h"
#include "host/windows_text.h"

namespace {

Image ToImage(const Canvas& canvas) {
    Image image(canvas.width(), canvas.height(), 0);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) image.At(x, y) = canvas.Pixel(x, y) & 0xFFFFFF;
    }
    return image;
}

SettingPairs BasePairs() {
    return {{"documentsize_x", "21000"},
            {"documentsize_y", "29700"},
            {"piw_filepath", SamplePicturePath()},
            {"piw_size", "1500"},
            {"piw_position", "center"}};
}

// The resolution a memory device context reports, as the preview's canvas does: the one the
// plug-in scales the picture by.
int MemoryDcResolution() {
    HDC dc = CreateCompatibleDC(nullptr);
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc != nullptr) DeleteDC(dc);
    return dpi;
}

SettingPairs With(SettingPairs pairs, const SettingPairs& changes) {
    for (const SettingPair& change : changes) {
        bool replaced = false;
        for (SettingPair& pair : pairs) {
            if (pair.key == change.key) {
                pair.value = change.value;
                replaced = true;
            }
        }
        if (!replaced) pairs.push_back(change);
    }
    return pairs;
}

class DialogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        library_ = PluginLibrary::Load(PluginLibrary::DefaultPath(), &error).release();
        ASSERT_NE(library_, nullptr) << error;
        ASSERT_TRUE(ResolveByOrdinal(*library_, &calls_, &error)) << error;
        // As the program starts: the layout follows the display's resolution.
        BecomeDpiAware();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
    }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }

    void Open(const SettingPairs& pairs) {
        std::string error;
        dialog_ = CreateSettingsDialog(GetModuleHandleW(nullptr), calls_, StateFromPairs(pairs),
                                       false, &error);
        ASSERT_NE(dialog_, nullptr) << error;
        WaitForPaint(0);
    }
    void TearDown() override {
        if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
        Pump();
    }

    void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (dialog_ == nullptr || !IsWindow(dialog_) || !IsDialogMessageW(dialog_, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    int Paints() { return static_cast<int>(SendMessageW(dialog_, kGetPaintCountMessage, 0, 0)); }
    // Lets the queue run until the preview has painted after `before` paints.
    void WaitForPaint(int before) {
        const DWORD start = GetTickCount();
        while (Paints() <= before && GetTickCount() - start < 10000) {
            Pump();
            Sleep(1);
        }
        ASSERT_GT(Paints(), before) << "the preview did not repaint";
    }
    // Runs a change the way the user's input arrives and waits for the repaint it causes.
    void Drive(const std::function<void()>& input) {
        const int before = Paints();
        input();
        WaitForPaint(before);
    }

    HWND Control(int id) { return GetDlgItem(dialog_, id); }
    void Click(int id) { SendMessageW(Control(id), BM_CLICK, 0, 0); }
    void Choose(int id, int index) {
        SendMessageW(Control(id), CB_SETCURSEL, index, 0);
        SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Control(id)));
    }
    void Type(int id, const wchar_t* text) { SetWindowTextW(Control(id), text); }
    std::wstring Text(int id) {
        wchar_t text[512] = {};
        GetWindowTextW(Control(id), text, 512);
        return text;
    }
    void DragTrackbarTo(int position) {
        SendMessageW(Control(kSizeTrackbar), TBM_SETPOS, TRUE, position);
        SendMessageW(dialog_, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position),
                     reinterpret_cast<LPARAM>(Control(kSizeTrackbar)));
    }

    Image Shown() {
        std::unique_ptr<Canvas> capture = CaptureClientArea(Control(kPreview));
        return capture ? ToImage(*capture) : Image();
    }
    ::testing::AssertionResult ShowsPreviewOf(const SettingPairs& pairs) {
        const Image shown = Shown();
        if (shown.width == 0) return ::testing::AssertionFailure() << "nothing read back";
        return SameImage(shown, PaintDirectly(pairs, shown.width, shown.height));
    }
    // The whole client area as the screen shows it now, once every queued paint is done.
    Image Window() {
        Pump();
        std::unique_ptr<Canvas> capture = CaptureClientArea(dialog_);
        return capture ? ToImage(*capture) : Image();
    }
    // The same after every part of the window has been erased and painted anew. Repainting the
    // preview rewrites the status line's time, so the line is given back the text it had: what
    // is compared is where and how it is drawn.
    Image RepaintedWindow() {
        const std::wstring status = Text(kStatus);
        const int before = Paints();
        RedrawWindow(dialog_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        WaitForPaint(before);
        SetWindowTextW(Control(kStatus), status.c_str());
        return Window();
    }
    // Where a control lies in the dialog's client area.
    RECT Placed(int id) {
        RECT placed = {};
        GetWindowRect(Control(id), &placed);
        MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&placed), 2);
        return placed;
    }

    static PluginLibrary* library_;
    static PluginCalls calls_;
    HWND dialog_ = nullptr;
};

PluginLibrary* DialogTest::library_ = nullptr;
PluginCalls DialogTest::calls_;

}  // namespace

// Exposes the fixture's helpers to the table's lambdas.
class DialogControlTest : public DialogTest {
  public:
    using DialogTest::Choose;
    using DialogTest::Click;
    using DialogTest::DragTrackbarTo;
    using DialogTest::Type;
};

TEST_F(DialogControlTest, EachControlChangesThePreviewAsItsSettingWould) {
    struct Case {
        const char* name;
        std::function<void()> input;
        SettingPairs changes;  // the settings that differ from BasePairs afterwards
    };
    const Case table[] = {
        {"landscape", [this] { Click(kLandscape); }, {{"orientation", "landscape"}}},
        {"A5 from the list",
         [this] { Choose(kPaperList, 2); },
         {{"documentsize_x", "14800"}, {"documentsize_y", "21000"}}},
        {"Legal from the list",
         [this] { Choose(kPaperList, 5); },
         {{"documentsize_x", "21590"}, {"documentsize_y", "35560"}}},
        {"custom width",
         [this] {
             Choose(kPaperList, kPaperSizeCount);
             Type(kPaperWidth, L"300");
         },
         {{"documentsize_x", "30000"}}},
        {"two pages a sheet turn the sheet",
         [this] { Choose(kPagesList, 1); },
         {{"layout", "2pagespersheet"}}},
        {"four pages a sheet do not",
         [this] { Choose(kPagesList, 2); },
         {{"layout", "4pagespersheet"}}},
        {"tiled", [this] { Click(kTiled); }, {{"piw_repeat", "on"}}},
        {"top right", [this] { Choose(kAnchorList, 2); }, {{"piw_position", "topright"}}},
        {"bottom centre", [this] { Choose(kAnchorList, 5); }, {{"piw_position", "bottomcenter"}}},
        {"custom offsets",
         [this] {
             Choose(kAnchorList, kCustomAnchor);
             Type(kOffsetX, L"1.5");
             Type(kOffsetY, L"-0,75");
         },
         {{"piw_position", "custom"},
          {"piw_positionx_inch", "1500"},
          {"piw_positiony_inch", "-750"}}},
        {"size typed in percent", [this] { Type(kSizeEdit, L"70"); }, {{"piw_size", "700"}}},
    };
    for (const Case& entry : table) {
        SCOPED_TRACE(entry.name);
        Open(BasePairs());
        ASSERT_TRUE(ShowsPreviewOf(BasePairs()));
        Drive(entry.input);
        EXPECT_TRUE(ShowsPreviewOf(With(BasePairs(), entry.changes)));
        DestroyWindow(dialog_);
        Pump();
    }
}

TEST_F(DialogTest, EachLogicalPageKeepsATurnedLayoutUpright) {
    Open(With(BasePairs(), {{"layout", "8pagespersheet"}}));
    EXPECT_TRUE(ShowsPreviewOf(With(BasePairs(), {{"layout", "8pagespersheet"}})));
    Drive([this] { Click(kPerLogicalPage); });
    EXPECT_TRUE(ShowsPreviewOf(
        With(BasePairs(), {{"layout", "8pagespersheet"}, {"piw_perlogicalpage", "on"}})));
}

TEST_F(DialogTest, TheTrackbarRepaintsAtEveryStepOfADrag) {
    Open(BasePairs());
    const int before = Paints();
    // The thumb and the box are in percent, the setting in tenths of a percent.
    EXPECT_EQ(Text(kSizeEdit), L"150");
    for (int position = 100; position <= 300; position += 50) {
        DragTrackbarTo(position);
        // The repaint happened inside the drag's message, before any queue could run.
        EXPECT_EQ(Paints(), before + (position - 100) / 50 + 1);
        EXPECT_EQ(Text(kSizeEdit), std::to_wstring(position));
    }
    EXPECT_TRUE(ShowsPreviewOf(With(BasePairs(), {{"piw_size", "3000"}})));
    // Typing moves the thumb.
    Drive([this] { Type(kSizeEdit, L"123"); });
    EXPECT_EQ(SendMessageW(Control(kSizeTrackbar), TBM_GETPOS, 0, 0), 123);
    EXPECT_TRUE(ShowsPreviewOf(With(BasePairs(), {{"piw_size", "1230"}})));
}

TEST_F(DialogTest, AMnemonicReachesItsControl) {
    Open(BasePairs());
    SetFocus(Control(kPaperList));
    MSG alt = {Control(kPaperList), WM_SYSCHAR, 'l', 1 << 29, 0, {0, 0}};
    const int before = Paints();
    IsDialogMessageW(dialog_, &alt);
    WaitForPaint(before);
    EXPECT_EQ(SendMessageW(Control(kLandscape), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(ShowsPreviewOf(With(BasePairs(), {{"orientation", "landscape"}})));
}

TEST_F(DialogTest, TheObjectCountSeesObjectsComeAndGo) {
    const int before = LiveGdiObjects();
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(LiveGdiObjects(), before + 2);
    DeleteObject(bitmap);
    DeleteObject(brush);
    EXPECT_EQ(LiveGdiObjects(), before);
}

TEST_F(DialogTest, AThousandRepaintsLeaveTheGdiObjectCountFlat) {
    Open(BasePairs());
    HWND preview = Control(kPreview);
    // One paint first: whatever the system makes once for a window is then made.
    InvalidateRect(preview, nullptr, FALSE);
    UpdateWindow(preview);
    const int objects = LiveGdiObjects();
    const int paints = Paints();
    for (int i = 0; i < 1000; ++i) {
        InvalidateRect(preview, nullptr, FALSE);
        UpdateWindow(preview);
    }
    EXPECT_EQ(Paints(), paints + 1000);
    EXPECT_EQ(LiveGdiObjects(), objects);
    EXPECT_TRUE(ShowsPreviewOf(BasePairs()));
}

TEST_F(DialogTest, TheSavedStateRendersInWmpreviewAsTheDialogShowsIt) {
    Open(BasePairs());
    Drive([this] { Click(kLandscape); });
    Drive([this] { Choose(kAnchorList, 4); });
    Drive([this] { DragTrackbarTo(90); });
    Drive([this] { Choose(kPagesList, 3); });
    std::string error;
    ASSERT_TRUE(SaveDialogState(dialog_, "saved-settings.txt", &error)) << error;
    std::unique_ptr<Canvas> shown = CaptureClientArea(Control(kPreview));
    ASSERT_TRUE(shown);
    ASSERT_TRUE(WriteCapture(*shown, "shown.bmp", &error)) << error;
    const std::string size = std::to_string(shown->width()) + "x" + std::to_string(shown->height());
    const HostRun run = RunWmpreview(
        {"-s", "saved-settings.txt", "--size", size, "--format", "bmp24", "-o", "rendered.bmp"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(SameImage(Decode("rendered.bmp"), Decode("shown.bmp")));
    // And it is the picture the settings name, not a picture of nothing.
    EXPECT_TRUE(SameImage(Decode("shown.bmp"),
                          PaintDirectly(With(BasePairs(), {{"orientation", "landscape"},
                                                           {"piw_position", "bottomleft"},
                                                           {"piw_size", "900"},
                                                           {"layout", "6pagespersheet"}}),
                                        shown->width(), shown->height())));
}

TEST_F(DialogTest, APictureThePluginCannotUseShowsNoPictureAndANote) {
    WriteText("not-a-picture.bmp", "plain text, not a bitmap");
    struct Case {
        const wchar_t* path;
        const char* noteHolds;
    };
    const Case cases[] = {
        {L"no-such-picture.bmp", "does not exist"},
        {L"not-a-picture.bmp", "not a BMP"},
        {L"picture.png", "does not end in .bmp"},
    };
    Open(BasePairs());
    EXPECT_EQ(Text(kPictureNote), L"");
    SettingPairs noPicture = BasePairs();
    noPicture.erase(noPicture.begin() + 2);
    for (const Case& entry : cases) {
        SCOPED_TRACE(NarrowToUtf8(entry.path));
        Drive([&] { Type(kPicturePath, entry.path); });
        EXPECT_TRUE(ShowsPreviewOf(noPicture));
        EXPECT_NE(NarrowToUtf8(Text(kPictureNote).c_str()).find(entry.noteHolds), std::string::npos)
            << NarrowToUtf8(Text(kPictureNote).c_str());
    }
    Drive([&] { Type(kPicturePath, WidenUtf8(SamplePicturePath()).c_str()); });
    EXPECT_EQ(Text(kPictureNote), L"");
    EXPECT_TRUE(ShowsPreviewOf(BasePairs()));
}

// A picture drawn at no size: a size of 0, or none given when the dialog opens (the size box then
// shows 0), draws no picture, and the note under the preview says so as wmpreview warns of it;
// a picture that cannot be drawn at all keeps its own note.
TEST_F(DialogControlTest, APictureDrawnAtNoSizeShowsNoPictureAndSaysSo) {
    SettingPairs noSize = BasePairs();
    noSize.erase(noSize.begin() + 3);
    struct Case {
        const char* name;
        SettingPairs opened;
        std::function<void()> input;  // or null
        const char* noteHolds;
        bool drawnAt150;  // whether a size of 150 % then draws the picture
    };
    const Case cases[] = {
        {"opened at size 0", With(BasePairs(), {{"piw_size", "0"}}), nullptr,
         "The picture size is 0 (piw_size=0): the preview shows no picture", true},
        {"opened without a size", noSize, nullptr, "The picture size is 0", true},
        {"0 typed", BasePairs(), [this] { Type(kSizeEdit, L"0"); }, "The picture size is 0", true},
        {"the slider at 0", BasePairs(), [this] { DragTrackbarTo(0); }, "The picture size is 0",
         true},
        {"a missing picture at size 0",
         With(BasePairs(), {{"piw_size", "0"}, {"piw_filepath", "no-such-picture.bmp"}}), nullptr,
         "does not exist", false},
    };
    SettingPairs noPicture = BasePairs();
    noPicture.erase(noPicture.begin() + 2);
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Open(entry.opened);
        if (entry.input) Drive(entry.input);
        EXPECT_TRUE(ShowsPreviewOf(noPicture));
        const std::string note = NarrowToUtf8(Text(kPictureNote).c_str());
        EXPECT_NE(note.find(entry.noteHolds), std::string::npos) << note;
        Drive([this] { Type(kSizeEdit, L"150"); });
        EXPECT_EQ(Text(kPictureNote).empty(), entry.drawnAt150);
        EXPECT_TRUE(ShowsPreviewOf(entry.drawnAt150 ? BasePairs() : noPicture));
        DestroyWindow(dialog_);
        Pump();
    }
}

// The pixels where two pictures differ: their bounding box, empty when none do.
RECT Differing(const Image& a, const Image& b) {
    RECT box = {a.width, a.height, 0, 0};
    for (int y = 0; y < a.height && y < b.height; ++y) {
        for (int x = 0; x < a.width && x < b.width; ++x) {
            if (a.At(x, y) == b.At(x, y)) continue;
            box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                   std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
        }
    }
    return box;
}

// The sheet's height in pixels: from its top outline row to its bottom one, down the middle.
int SheetHeight(const Image& withoutPicture) {
    const std::uint32_t outline = 0x010101;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < withoutPicture.height; ++y) {
        if (withoutPicture.At(withoutPicture.width / 2, y) != outline) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// Offsets are typed in inches and the plug-in takes thousandths of an inch on the paper: one
// inch moves the picture by as many pixels as an inch of the A4 sheet (11693 thousandths high)
// takes on the canvas.
TEST_F(DialogTest, AnInchTypedMovesThePictureAnInchOfTheSheet) {
    const SettingPairs custom =
        With(BasePairs(), {{"piw_position", "custom"}, {"piw_size", "1000"}});
    Open(custom);
    SettingPairs noPicture = custom;
    noPicture.erase(noPicture.begin() + 2);
    const Image centred = Shown();
    const Image sheet = PaintDirectly(noPicture, centred.width, centred.height);
    const double inch = SheetHeight(sheet) * 1000.0 / 11693.0;
    ASSERT_GT(inch, 20.0) << "the sheet is " << SheetHeight(sheet) << " pixels high";
    const RECT before = Differing(centred, sheet);
    ASSERT_LT(before.left, before.right) << "no picture on the sheet";

    Drive([this] { Type(kOffsetX, L"1"); });
    const RECT right = Differing(Shown(), sheet);
    EXPECT_NEAR(right.left - before.left, inch, 1.0);
    EXPECT_EQ(right.top, before.top);
    Drive([this] { Type(kOffsetY, L"1"); });
    const RECT down = Differing(Shown(), sheet);
    EXPECT_NEAR(down.top - before.top, inch, 1.0);
    EXPECT_EQ(down.left, right.left);
}

// A number box refuses a character it cannot hold as it is typed, and a text out of its range
// when it is set; either way a red note says so and the setting stays as it was.
TEST_F(DialogTest, ANumberBoxRefusesWhatItCannotHoldAndSaysSo) {
    struct Case {
        int box;
        wchar_t typed;         // a character typed, or 0
        const wchar_t* text;   // else a text put in (pasted)
        const wchar_t* shows;  // the box's text afterwards, or null: the text put in
        const char* noteHolds;
    };
    const Case cases[] = {
        {kSizeEdit, L'x', nullptr, L"150", "takes only digits"},
        {kOffsetX, L'e', nullptr, L"0", "takes only digits, a minus sign"},
        {kPaperWidth, L'-', nullptr, L"210", "takes only digits and a decimal point"},
        {kOffsetX, 0, L"250", nullptr, "from -100 to 100; the preview keeps 0"},
        {kSizeEdit, 0, L"1001", nullptr, "from 0 to 1000; the preview keeps 150"},
        {kOffsetY, 0, L"1 in", nullptr, "number of inches"},
    };
    const SettingPairs custom = With(BasePairs(), {{"piw_position", "custom"}});
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.noteHolds);
        Open(custom);
        Choose(kPaperList, kPaperSizeCount);  // the width box takes input
        const SettingPairs before = PairsFromState(CurrentState(dialog_));
        if (entry.typed != 0) {
            SendMessageW(Control(entry.box), WM_CHAR, entry.typed, 1);
        } else {
            Type(entry.box, entry.text);
        }
        EXPECT_EQ(Text(entry.box), entry.shows != nullptr ? entry.shows : entry.text);
        const std::string note = NarrowToUtf8(Text(kInputNote).c_str());
        EXPECT_NE(note.find(entry.noteHolds), std::string::npos) << note;
        RECT shown = {};
        GetClientRect(Control(kInputNote), &shown);
        EXPECT_GT(shown.bottom, 0) << "the note has no room";
        HDC dc = GetDC(Control(kInputNote));
        SendMessageW(dialog_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(Control(kInputNote)));
        EXPECT_EQ(GetTextColor(dc), RGB(192, 0, 0));
        ReleaseDC(Control(kInputNote), dc);
        const SettingPairs after = PairsFromState(CurrentState(dialog_));
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].value, before[i].value);
        DestroyWindow(dialog_);
        Pump();
    }
}

// Each keystroke is applied while the box holds a number in its range, so typing 6000 in the
// width box applies 600 and keeps it; when the box loses the focus (Tab) it shows the value the
// preview uses, as the dialog writes it, and the note that said why stays.
TEST_F(DialogTest, ABoxThatLosesTheFocusShowsTheValueInUse) {
    struct Case {
        int box;
        const wchar_t* typed;
        const wchar_t* shows;   // after Tab
        SettingPairs inUse;     // the settings that differ from the opening ones
        const char* noteHolds;  // the red note after Tab, or null for none
    };
    const Case cases[] = {
        {kPaperWidth, L"6000", L"600", {{"documentsize_x", "60000"}}, "the preview keeps 600."},
        {kSizeEdit, L"1001", L"100", {{"piw_size", "1000"}}, "the preview keeps 100."},
        {kOffsetX, L"-", L"0", {}, "the preview keeps 0."},
        {kOffsetY, L"0,25", L"0.25", {{"piw_positiony_inch", "250"}}, nullptr},
        {kPaperWidth, L"210.004", L"210", {}, nullptr},
        {kOffsetX, L"1.5", L"1.5", {{"piw_positionx_inch", "1500"}}, nullptr},
    };
    const SettingPairs custom = With(BasePairs(), {{"piw_position", "custom"}});
    for (const Case& entry : cases) {
        SCOPED_TRACE(NarrowToUtf8(entry.typed));
        Open(custom);
        Choose(kPaperList, kPaperSizeCount);  // the width box takes input
        Pump();
        SetFocus(Control(entry.box));
        SendMessageW(Control(entry.box), EM_SETSEL, 0, -1);
        for (const wchar_t* c = entry.typed; *c != L'\0'; ++c) {
            Drive([&] { PostMessageW(Control(entry.box), WM_CHAR, *c, 1); });
        }
        EXPECT_EQ(Text(entry.box), entry.typed);
        PostMessageW(Control(entry.box), WM_KEYDOWN, VK_TAB, 1);
        Pump();
        EXPECT_NE(GetFocus(), Control(entry.box)) << "Tab left the box";
        EXPECT_EQ(Text(entry.box), entry.shows);
        EXPECT_TRUE(ShowsPreviewOf(With(custom, entry.inUse)));
        const std::string note = NarrowToUtf8(Text(kInputNote).c_str());
        if (entry.noteHolds != nullptr) {
            EXPECT_NE(note.find(entry.noteHolds), std::string::npos) << note;
        } else {
            EXPECT_EQ(note, "");
        }
        DestroyWindow(dialog_);
        Pump();
    }
}

// A path longer than its box: the box shows its end, where the file's name is, and the note
// about a picture that does not exist shows every line of its text.
TEST_F(DialogTest, ALongPathShowsItsEndAndItsNoteWhole) {
    std::string path = "C:\\";
    for (int i = 0; i < 14; ++i) path += "a folder with a long name " + std::to_string(i) + "\\";
    path += "the-picture.bmp";
    Open(With(BasePairs(), {{"piw_filepath", path}}));
    HWND box = Control(kPicturePath);
    const int length = GetWindowTextLengthW(box);
    EXPECT_GT(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the box shows the start";
    RECT inside = {};
    GetClientRect(box, &inside);
    const LRESULT last = SendMessageW(box, EM_POSFROMCHAR, length - 1, 0);
    EXPECT_GE(static_cast<short>(LOWORD(last)), 0);
    EXPECT_LT(static_cast<short>(LOWORD(last)), inside.right);

    HWND note = Control(kPictureNote);
    const std::wstring text = Text(kPictureNote);
    ASSERT_NE(text.find(L"does not exist"), std::wstring::npos);
    RECT room = {};
    GetClientRect(note, &room);
    HDC dc = GetDC(note);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(note, WM_GETFONT, 0, 0)));
    RECT needed = {0, 0, room.right, 0};
    DrawTextW(dc, text.c_str(), -1, &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(note, dc);
    ASSERT_GT(needed.bottom, 3 * metrics.tmHeight) << "a text of more than three lines";
    EXPECT_GE(room.bottom, needed.bottom);
    // Inside the dialog, clear of the status line and of the controls above.
    RECT placed = {};
    GetWindowRect(note, &placed);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&placed), 2);
    RECT client = {};
    GetClientRect(dialog_, &client);
    RECT status = {};
    GetWindowRect(Control(kStatus), &status);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&status), 2);
    EXPECT_LE(placed.bottom, status.top);
    EXPECT_LE(status.bottom, client.bottom);
    for (int id : {kPreview, kSave, kClose}) {
        RECT above = {};
        GetWindowRect(Control(id), &above);
        MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&above), 2);
        EXPECT_LE(above.bottom, placed.top) << id;
    }
}

// The status line comes a margin under the lowest of the preview and the notes, and the dialog
// ends a margin under it: no empty band, with or without notes, while the preview keeps its size.
TEST_F(DialogTest, TheStatusLineComesRightUnderThePreviewAndTheNotes) {
    struct Case {
        const char* name;
        const char* picture;
        const wchar_t* sizeText;  // typed into the size box, or null
    };
    const Case cases[] = {
        {"no note", nullptr, nullptr},
        {"the picture's note", "no-such-picture.bmp", nullptr},
        {"both notes", "no-such-picture.bmp", L"1001"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Open(entry.picture != nullptr ? With(BasePairs(), {{"piw_filepath", entry.picture}})
                                      : BasePairs());
        if (entry.sizeText != nullptr) Drive([&] { Type(kSizeEdit, entry.sizeText); });
        const int margin = Scale(kMargin, WindowDpi(dialog_));
        int above = Placed(kPreview).bottom;
        for (int note : {kInputNote, kPictureNote}) {
            if (!Text(note).empty()) above = std::max<int>(above, Placed(note).bottom);
        }
        RECT client = {};
        GetClientRect(dialog_, &client);
        const RECT status = Placed(kStatus);
        EXPECT_GE(status.top, above);
        EXPECT_LE(status.top, above + margin);
        EXPECT_EQ(client.bottom - status.bottom, margin);
        // wmpreview's default canvas at 96 dpi; scaled, the border stays a few pixels wide.
        const int dpi = WindowDpi(dialog_);
        RECT preview = {};
        GetClientRect(Control(kPreview), &preview);
        EXPECT_NEAR(preview.right, MulDiv(300, dpi, 96), dpi == 96 ? 0 : 4);
        EXPECT_NEAR(preview.bottom, MulDiv(424, dpi, 96), dpi == 96 ? 0 : 4);
        DestroyWindow(dialog_);
        Pump();
    }
}

// A note that comes or goes moves the notes under it and the status line, and the dialog grows or
// shrinks to hold them: what the screen shows afterwards is what a fresh repaint of the whole
// window draws, with no line left where a note was and the status line whole inside its box.
TEST_F(DialogTest, ANoteThatComesOrGoesLeavesTheWindowAsAFreshRepaintDrawsIt) {
    std::string longPath = "C:\\";
    for (int i = 0; i < 4; ++i) longPath += "a folder with a long name " + std::to_string(i) + "\\";
    longPath += "the-picture.bmp";
    struct Step {
        const char* name;
        int box;
        wchar_t typed;        // a character typed, or 0
        const wchar_t* text;  // else the box's new text
        bool inputNote;       // whether the red note shows afterwards
    };
    const Step steps[] = {
        {"an empty box adds the red note", kSizeEdit, 0, L"", true},
        {"a number takes it away", kSizeEdit, 0, L"1", false},
        {"one out of range adds it again", kSizeEdit, 0, L"1001", true},
        {"a refused character changes it", kSizeEdit, L'x', nullptr, true},
        {"a number in range takes it away", kSizeEdit, 0, L"100", false},
    };
    for (const std::string& picture : {std::string("no-such-picture.bmp"), longPath}) {
        SCOPED_TRACE(picture);
        Open(With(BasePairs(), {{"piw_filepath", picture}}));
        ASSERT_NE(Text(kPictureNote), L"");
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            if (step.typed != 0) {
                SendMessageW(Control(step.box), WM_CHAR, step.typed, 1);
            } else {
                Drive([&] { Type(step.box, step.text); });
            }
            ASSERT_EQ(Text(kInputNote).empty(), !step.inputNote);
            const Image shown = Window();
            ASSERT_GT(shown.width, 0) << "nothing read back";
            EXPECT_TRUE(SameImage(shown, RepaintedWindow()));

            RECT client = {};
            GetClientRect(dialog_, &client);
            const RECT status = Placed(kStatus);
            EXPECT_GE(status.top, Placed(kPictureNote).bottom);
            EXPECT_GE(status.top, Placed(kInputNote).bottom);
            EXPECT_LE(status.bottom, client.bottom);
            EXPECT_GE(status.left, client.left);
            EXPECT_LE(status.right, client.right);
            // The line's text is as tall as a line of its font, and its box holds that.
            RECT inside = {};
            GetClientRect(Control(kStatus), &inside);
            HDC dc = GetDC(Control(kStatus));
            HGDIOBJ old = SelectObject(
                dc, reinterpret_cast<HFONT>(SendMessageW(Control(kStatus), WM_GETFONT, 0, 0)));
            TEXTMETRICW metrics = {};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(Control(kStatus), dc);
            EXPECT_GE(inside.bottom, metrics.tmHeight);
        }
        DestroyWindow(dialog_);
        Pump();
    }
}

// A GUI program's stderr goes nowhere when it is started from Explorer: a command-line error
// shows in a message box too, unless WMP_DIALOG_NO_MESSAGE_BOX is set, as scripts and tests set
// it. A thread watches for the box and closes it.
struct BoxWatch {
    const wchar_t* title = L"wmdialog";
    volatile LONG done = 0;
    bool seen = false;
    std::wstring text;
    std::function<void(HWND)> inspect;  // on the watching thread, before the box is closed
};

BOOL CALLBACK AddChildText(HWND child, LPARAM watch) {
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    reinterpret_cast<BoxWatch*>(watch)->text += text;
    return TRUE;
}

DWORD WINAPI CloseTheBox(void* parameter) {
    BoxWatch* watch = static_cast<BoxWatch*>(parameter);
    while (InterlockedCompareExchange(&watch->done, 0, 0) == 0) {
        HWND box = FindWindowW(L"#32770", watch->title);
        if (box != nullptr && IsWindowVisible(box)) {
            EnumChildWindows(box, AddChildText, reinterpret_cast<LPARAM>(watch));
            if (watch->inspect) watch->inspect(box);
            watch->seen = true;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(1);
    }
    return 0;
}

TEST(DialogAppTest, ACommandLineErrorShowsInAMessageBoxUnlessToldNot) {
    for (const char* setting : {"WMP_DIALOG_NO_MESSAGE_BOX=", "WMP_DIALOG_NO_MESSAGE_BOX=1"}) {
        SCOPED_TRACE(setting);
        _putenv(setting);
        BoxWatch watch;
        HANDLE watcher = CreateThread(nullptr, 0, CloseTheBox, &watch, 0, nullptr);
        ASSERT_NE(watcher, nullptr);
        std::ostringstream err;
        EXPECT_EQ(RunDialogApp({"--screenshot"}, err), kExitUsage);
        InterlockedExchange(&watch.done, 1);
        WaitForSingleObject(watcher, INFINITE);
        CloseHandle(watcher);
        EXPECT_NE(err.str().find("--screenshot needs a file name"), std::string::npos);
        const bool boxWanted = setting[std::strlen(setting) - 1] == '=';
        EXPECT_EQ(watch.seen, boxWanted);
        if (boxWanted) {
            EXPECT_NE(watch.text.find(L"--screenshot needs a file name"), std::wstring::npos)
                << NarrowToUtf8(watch.text.c_str());
        }
    }
    _putenv("WMP_DIALOG_NO_MESSAGE_BOX=");
}

// What the help window showed: its text, whether its font is of a fixed pitch and as tall as the
// message font at the window's DPI, and how many lines end out of sight.
struct HelpSeen {
    std::wstring text;
    bool fixedPitch = false;
    LONG fontHeight = 0;
    LONG messageFontHeight = 0;
    int lines = 0;
    int linesOutOfSight = 0;
};

void InspectHelp(HWND window, HelpSeen* seen) {
    HWND box = GetDlgItem(window, kTextWindowText);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(box, &text[0], static_cast<int>(text.size()))));
    for (wchar_t c : text) {
        if (c != L'\r') seen->text += c;
    }
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
    LOGFONTW described = {};
    GetObjectW(font, sizeof(described), &described);
    seen->fontHeight = described.lfHeight;
    HFONT messageFont = MessageFont(WindowDpi(window));
    GetObjectW(messageFont, sizeof(described), &described);
    seen->messageFontHeight = described.lfHeight;
    DeleteObject(messageFont);

    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SIZE narrow = {}, wide = {};
    GetTextExtentPoint32W(dc, L"iiiiiiiiii", 10, &narrow);
    GetTextExtentPoint32W(dc, L"WWWWWWWWWW", 10, &wide);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    // TMPF_FIXED_PITCH set means a variable pitch.
    seen->fixedPitch = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0 && narrow.cx == wide.cx;

    // The box draws the lines of its formatting rectangle, which lies inside its client area.
    RECT shown = {};
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
    seen->lines = static_cast<int>(SendMessageW(box, EM_GETLINECOUNT, 0, 0));
    for (int line = 0; line < seen->lines; ++line) {
        const LRESULT start = SendMessageW(box, EM_LINEINDEX, line, 0);
        const LRESULT length = SendMessageW(box, EM_LINELENGTH, start, 0);
        if (length == 0) continue;
        const LRESULT last = SendMessageW(box, EM_POSFROMCHAR, start + length - 1, 0);
        const int x = static_cast<short>(LOWORD(last));
        const int y = static_cast<short>(HIWORD(last));
        if (x < shown.left || x + metrics.tmAveCharWidth > shown.right || y < shown.top ||
            y + metrics.tmHeight > shown.bottom) {
            ++seen->linesOutOfSight;
        }
    }
}

// --help goes to stderr and, for a program started without a console, into a window of its own:
// a message box's proportional font would jumble its columns. The window holds the same text in
// a fixed-pitch font as tall as the message font, every line whole on a screen that has room.
TEST(DialogAppTest, TheHelpShowsInAFixedPitchFontWhole) {
    _putenv("WMP_DIALOG_NO_MESSAGE_BOX=");
    HelpSeen seen;
    BoxWatch watch;
    watch.title = L"wmdialog --help";
    watch.inspect = [&seen](HWND window) { InspectHelp(window, &seen); };
    HANDLE watcher = CreateThread(nullptr, 0, CloseTheBox, &watch, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    std::ostringstream err;
    EXPECT_EQ(RunDialogApp({"--help"}, err), kExitOk);
    InterlockedExchange(&watch.done, 1);
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    ASSERT_TRUE(watch.seen) << "no help window";
    const std::string help = err.str();
    ASSERT_NE(help.find("Usage: wmdialog"), std::string::npos) << help;
    EXPECT_EQ(NarrowToUtf8(seen.text.c_str()), help);
    EXPECT_TRUE(seen.fixedPitch);
    EXPECT_EQ(seen.fontHeight, seen.messageFontHeight);
    // The text ends with a line break, after which the box has an empty line.
    EXPECT_EQ(seen.lines, std::count(help.begin(), help.end(), '\n') + 1)
        << "each line of the text is one line of the box";
    EXPECT_EQ(seen.linesOutOfSight, 0);
}

// The status line says the resolution the plug-in painted at, read from its device context.
// Where the test command runs this in a Wine prefix at another display resolution, it names that
// resolution in WMP_EXPECT_DPI: the canvas then reports it, the layout is scaled by it, and the
// preview still equals the plug-in's own paint at the size the control has.
TEST_F(DialogTest, TheStatusLineSaysTheResolutionThePreviewWasPaintedAt) {
    const int dpi = MemoryDcResolution();
    const char* expected = std::getenv("WMP_EXPECT_DPI");
    if (expected != nullptr) {
        ASSERT_EQ(dpi, std::atoi(expected)) << "the prefix's resolution";
    }
    const SettingPairs custom = With(
        BasePairs(),
        {{"piw_position", "custom"}, {"piw_positionx_inch", "150"}, {"piw_positiony_inch", "-75"}});
    Open(custom);
    const std::wstring says = L" at " + std::to_wstring(dpi) + L" dpi; PVW_PaintImage returned 1";
    EXPECT_NE(Text(kStatus).find(says), std::wstring::npos) << NarrowToUtf8(Text(kStatus).c_str());
    EXPECT_TRUE(ShowsPreviewOf(custom));
    Drive([this] { Click(kTiled); });
    EXPECT_NE(Text(kStatus).find(says), std::wstring::npos) << NarrowToUtf8(Text(kStatus).c_str());
    EXPECT_TRUE(ShowsPreviewOf(With(custom, {{"piw_repeat", "on"}})));
    if (expected != nullptr) {
        // 300 x 424 at 96 dpi, scaled; the border stays a few pixels wide.
        const Image shown = Shown();
        EXPECT_NEAR(shown.width, MulDiv(300, dpi, 96), 4);
        EXPECT_NEAR(shown.height, MulDiv(424, dpi, 96), 4);
    }
}

TEST(DialogStateTest, PairsRoundTripThroughTheState) {
    const SettingPairs pairs = {
        {"documentsize_x", "21590"},   {"documentsize_y", "27940"},  {"orientation", "landscape"},
        {"layout", "6pagespersheet"},  {"piw_perlogicalpage", "on"}, {"piw_filepath", "a b.bmp"},
        {"piw_size", "1234"},          {"piw_repeat", "off"},        {"piw_position", "custom"},
        {"piw_positionx_inch", "-12"}, {"piw_positiony_inch", "340"}};
    const SettingPairs back = PairsFromState(StateFromPairs(pairs));
    ASSERT_EQ(back.size(), pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(back[i].key, pairs[i].key);
        EXPECT_EQ(back[i].value, pairs[i].value) << pairs[i].key;
    }
}

TEST(DialogStateTest, ValuesAreReadAsThePluginReadsThem) {
    const DialogState state = StateFromPairs({{"orientation", "Landscape"},
                                              {"layout", "3pagespersheet"},
                                              {"piw_position", "somewhere"},
                                              {"piw_size", "12.5"},
                                              {"piw_size", "99"},
                                              {"piw_repeat", "on "}});
    EXPECT_FALSE(state.landscape);
    EXPECT_EQ(state.pagesPerSheet, 1);
    EXPECT_EQ(state.anchor, kCustomAnchor);
    EXPECT_EQ(state.size, 13);  // the first of two keys, rounded half away from zero
    EXPECT_FALSE(state.tiled);
    EXPECT_EQ(state.paperWidth, 21000);  // no paper size: the dialog names A4
}

TEST(DialogStateTest, DecimalsAreShownAndReadBack) {
    struct Case {
        int value;
        int decimals;
        const wchar_t* text;
    };
    // Millimetres of hundredths, inches of thousandths, percent of tenths.
    for (const Case& entry :
         {Case{21000, 2, L"210"}, Case{21590, 2, L"215.9"}, Case{-125, 2, L"-1.25"},
          Case{5, 2, L"0.05"}, Case{-5, 2, L"-0.05"}, Case{0, 2, L"0"}, Case{1000, 3, L"1"},
          Case{-750, 3, L"-0.75"}, Case{1, 3, L"0.001"}, Case{1500, 1, L"150"},
          Case{1234, 1, L"123.4"}}) {
        EXPECT_EQ(DecimalText(entry.value, entry.decimals), entry.text);
        int parsed = 1;
        EXPECT_TRUE(ParseDecimal(entry.text, entry.decimals, &parsed));
        EXPECT_EQ(parsed, entry.value);
    }
    int parsed = 7;
    EXPECT_FALSE(ParseDecimal(L"", 2, &parsed));
    EXPECT_FALSE(ParseDecimal(L"12mm", 2, &parsed));
    EXPECT_FALSE(ParseDecimal(L"1e99", 2, &parsed));
    EXPECT_EQ(parsed, 7);
}

TEST(DialogStateTest, NumberBoxesTakeTheirRangeAndSayWhatTheyKeep) {
    struct Case {
        const NumberBox* box;
        const wchar_t* text;
        bool taken;
        int value;  // the setting afterwards; 42 is kept
    };
    const Case cases[] = {
        {&kOffsetRightSetting, L"-100", true, -100000},
        {&kOffsetRightSetting, L"100.001", false, 42},
        {&kSizeSetting, L"1000", true, 10000},
        {&kSizeSetting, L"-1", false, 42},
        {&kWidthSetting, L"0.99", false, 42},
        {&kWidthSetting, L"1", true, 100},
        {&kOffsetDownSetting, L"1x", false, 42},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(NarrowToUtf8(entry.text));
        int value = 42;
        std::wstring note;
        EXPECT_EQ(ReadNumberBox(*entry.box, entry.text, 42, &value, &note), entry.taken);
        EXPECT_EQ(value, entry.value);
        EXPECT_EQ(note.empty(), entry.taken) << NarrowToUtf8(note.c_str());
        if (!entry.taken) {
            EXPECT_NE(note.find(WidenUtf8(entry.box->unit)), std::wstring::npos);
            EXPECT_NE(note.find(L"keeps " + DecimalText(42, entry.box->decimals)),
                      std::wstring::npos);
        }
    }
    EXPECT_FALSE(TypableIn(kSizeSetting, L'.'));
    EXPECT_FALSE(TypableIn(kWidthSetting, L'-'));
    EXPECT_TRUE(TypableIn(kOffsetRightSetting, L'-'));
    EXPECT_TRUE(TypableIn(kOffsetRightSetting, L'\b'));
    EXPECT_FALSE(TypableIn(kOffsetRightSetting, L'e'));
}
