// The settings dialog driven in-process, as a user's input would drive it: messages to its
// controls. What the preview shows is read back from the window and compared with what the
// plug-in paints for the settings the test expects, written out here in full.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "host/cli.h"
#include "host/dialog/settings_dialog.h"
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
          {"piw_positionx_inch", "150"},
          {"piw_positiony_inch", "-75"}}},
        {"size typed", [this] { Type(kSizeEdit, L"700"); }, {{"piw_size", "700"}}},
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
    for (int position = 1000; position <= 3000; position += 500) {
        DragTrackbarTo(position);
        // The repaint happened inside the drag's message, before any queue could run.
        EXPECT_EQ(Paints(), before + (position - 1000) / 500 + 1);
        EXPECT_EQ(Text(kSizeEdit), std::to_wstring(position));
    }
    EXPECT_TRUE(ShowsPreviewOf(With(BasePairs(), {{"piw_size", "3000"}})));
    // Typing moves the thumb.
    Drive([this] { Type(kSizeEdit, L"1234"); });
    EXPECT_EQ(SendMessageW(Control(kSizeTrackbar), TBM_GETPOS, 0, 0), 1234);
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
    Drive([this] { DragTrackbarTo(900); });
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

TEST(DialogStateTest, HundredthsAreShownAndReadBack) {
    struct Case {
        int hundredths;
        const wchar_t* text;
    };
    for (const Case& entry : {Case{21000, L"210"}, Case{21590, L"215.9"}, Case{-125, L"-1.25"},
                              Case{5, L"0.05"}, Case{-5, L"-0.05"}, Case{0, L"0"}}) {
        EXPECT_EQ(HundredthsText(entry.hundredths), entry.text);
        int parsed = 1;
        EXPECT_TRUE(ParseHundredths(entry.text, &parsed));
        EXPECT_EQ(parsed, entry.hundredths);
    }
    int parsed = 7;
    EXPECT_FALSE(ParseHundredths(L"", &parsed));
    EXPECT_FALSE(ParseHundredths(L"12mm", &parsed));
    EXPECT_FALSE(ParseHundredths(L"1e99", &parsed));
    EXPECT_EQ(parsed, 7);
}
