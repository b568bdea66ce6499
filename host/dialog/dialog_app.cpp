#include "host/dialog/dialog_app.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>

#include "host/cli.h"
#include "host/dialog/settings_dialog.h"
#include "host/dialog/text_window.h"
#include "host/dialog/window_capture.h"
#include "host/options.h"
#include "host/printable.h"
#include "host/windows_text.h"

namespace {

// Long enough for any first paint under an emulator; a screenshot that never comes ends here.
constexpr UINT kScreenshotTimeoutMs = 60000;

// After a successful parse wholeWindow is set only together with a screenshotPath, so later code
// tests the path alone to tell the two modes apart.
struct DialogOptions {
    std::string screenshotPath;  // empty: interactive
    bool wholeWindow = false;
    Options common;  // the settings sources and the plug-in, as wmpreview reads them
};

// A program started from Explorer or a shortcut has no console, and what it writes to stderr
// nobody reads: what it says goes into a window as well, unless WMP_DIALOG_NO_MESSAGE_BOX is set
// to anything but the empty string (scripts and tests, which read stderr, and must not wait for
// a click).
bool ShowsWhatItSays() {
    const char* quiet = std::getenv("WMP_DIALOG_NO_MESSAGE_BOX");
    return quiet == nullptr || *quiet == '\0';
}

void Tell(const std::string& text, UINT icon) {
    if (!ShowsWhatItSays()) return;
    MessageBoxW(nullptr, WidenUtf8(text).c_str(), L"wmdialog", MB_OK | MB_SETFOREGROUND | icon);
}

// Returns `code` so that a caller can report and leave in one statement. Only the message goes
// through Printable; the prefix, the line end and the usage hint are added around the result.
int Fail(std::ostream& err, int code, const std::string& message) {
    const std::string line = "wmdialog: error: " + Printable(message) + "\n";
    const std::string hint = code == kExitUsage ? "Try 'wmdialog --help'.\n" : "";
    err << line << hint;
    Tell(line + hint, MB_ICONERROR);
    return code;
}

const char kHelp[] =
    "Usage: wmdialog [OPTION]... [KEY=VALUE]...\n"
    "The watermark settings dialog with its live preview. Settings come as for wmpreview:\n"
    "  -s, --settings FILE      settings from a file of key=value lines; may be repeated\n"
    "  KEY=VALUE                one setting; after -- every argument is one\n"
    "  -p, --plugin PATH        the plug-in library (default: the one next to the program)\n"
    "  --screenshot OUT.bmp     show the dialog, wait for the first paint of the preview, write\n"
    "                           the preview's client area as read back from the screen (24-bit\n"
    "                           BMP; PNG for a name not ending in .bmp) and exit\n"
    "  --screenshot-window      with --screenshot: the whole dialog (its client area)\n"
    "  -h, --help               this text\n"
    "Without settings the dialog opens with wmpreview's sample.\n";

// Takes the dialog's own options out and leaves the rest to wmpreview's parser, so that both
// programs read settings alike.
bool ParseDialogOptions(const std::vector<std::string>& arguments, DialogOptions* options,
                        std::string* error) {
    // Keeps the order of what is left, "--" included, because ParseOptions has to see it too:
    // "--screenshot a.bmp -- x=1" leaves "--" and "x=1".
    std::vector<std::string> rest;
    bool pairsOnly = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (pairsOnly || argument == "--") {
            pairsOnly = true;
            rest.push_back(argument);
        } else if (argument == "--screenshot") {
            // The next argument is the file name whatever it looks like, even with a leading dash;
            // only a missing or empty one is refused.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                *error = "--screenshot needs a file name";
                return false;
            }
            // The increment steps over the name, which would otherwise be read as an argument of
            // its own.
            options->screenshotPath = arguments[++i];
        } else if (argument.compare(0, 13, "--screenshot=") == 0) {
            // The match above proves that 13 characters are there, so substr cannot throw; a bare
            // "--screenshot=" gives the empty name refused below.
            options->screenshotPath = argument.substr(13);
            if (options->screenshotPath.empty()) {
                *error = "--screenshot needs a file name";
                return false;
            }
        } else if (argument == "--screenshot-window") {
            options->wholeWindow = true;
        } else {
            rest.push_back(argument);
        }
    }
    if (!ParseOptions(rest, &options->common, error)) return false;
    const Options& common = options->common;
    // Width and height carry no flag of having been given, so a size is noticed only when it
    // differs from the default canvas.
    if (common.contactSheet || !common.outputPath.empty() || common.formatGiven ||
        common.width != kDefaultCanvasWidth || common.height != kDefaultCanvasHeight) {
        *error = "--contact-sheet, --output, --format and --size are wmpreview's options";
        return false;
    }
    // Checked after the loop so that the two options may come in either order.
    if (options->wholeWindow && options->screenshotPath.empty()) {
        *error = "--screenshot-window needs --screenshot OUT.bmp";
        return false;
    }
    return true;
}

int PaintCount(HWND dialog) {
    return static_cast<int>(SendMessageW(dialog, kGetPaintCountMessage, 0, 0));
}

// Needs a living dialog and leaves destroying it to the caller. A window that cannot be read gives
// kExitPlugin, a file that cannot be written kExitInputOutput.
int TakeScreenshot(HWND dialog, const DialogOptions& options, std::ostream& err) {
    // The rest of the dialog paints too before it is read back.
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::unique_ptr<Canvas> capture = options.wholeWindow
                                          ? CaptureClientArea(dialog)
                                          : CaptureClientArea(GetDlgItem(dialog, kPreview));
    if (!capture) return Fail(err, kExitPlugin, "cannot read the window back from the screen");
    std::string error;
    if (!WriteCapture(*capture, options.screenshotPath, &error)) {
        return Fail(err, kExitInputOutput, error);
    }
    return kExitOk;
}

// The dialog's message loop; in screenshot mode it ends after the first paint of the preview.
int RunMessageLoop(HWND dialog, const DialogOptions& options, std::ostream& err) {
    const bool screenshot = !options.screenshotPath.empty();
    // A timer without a window posts WM_TIMER with a null hwnd, which is how the loop tells it
    // from a timer that belongs to a window.
    if (screenshot) SetTimer(nullptr, 0, kScreenshotTimeoutMs, nullptr);
    int status = kExitOk;
    MSG message;
    // Zero is WM_QUIT and -1 an error; both end the loop. Destroying the dialog below does not
    // leave the loop by itself, which runs on until one of them comes.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (screenshot && message.message == WM_TIMER && message.hwnd == nullptr) {
            status = Fail(err, kExitPlugin, "the preview did not paint");
            DestroyWindow(dialog);
            continue;
        }
        // IsDialogMessageW handles Tab, arrows and mnemonics and dispatches what it takes, so a
        // message it accepted must not be dispatched again.
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Asked after each message, since painting happens while one is handled. IsWindow comes
        // first because that message may have destroyed the dialog; it also prevents a second
        // capture after the first.
        if (screenshot && IsWindow(dialog) && PaintCount(dialog) > 0) {
            status = TakeScreenshot(dialog, options, err);
            DestroyWindow(dialog);
        }
    }
    return status;
}

}  // namespace

int RunDialogApp(const std::vector<std::string>& arguments, std::ostream& err) {
    // Before any window, the message boxes' too, so that each is drawn for its monitor.
    BecomeDpiAware();
    DialogOptions options;
    std::string error;
    if (!ParseDialogOptions(arguments, &options, &error)) return Fail(err, kExitUsage, error);
    if (options.common.help) {
        err << kHelp;
        // Its columns line up in a fixed-pitch font only, which a message box does not take.
        if (ShowsWhatItSays()) ShowTextWindow(L"wmdialog --help", kHelp);
        return kExitOk;
    }
    SettingPairs pairs;
    if (!GatherSettings(options.common, &pairs, &error)) {
        return Fail(err, kExitInputOutput, error);
    }
    if (options.common.sources.empty()) pairs = SampleSettings(SamplePicturePath());

    const std::string pluginPath = options.common.pluginPath.empty() ? PluginLibrary::DefaultPath()
                                                                     : options.common.pluginPath;
    std::unique_ptr<PluginLibrary> library = PluginLibrary::Load(pluginPath, &error);
    if (!library) return Fail(err, kExitPlugin, "cannot load the plug-in: " + error);
    PluginCalls calls;
    if (!ResolveByOrdinal(*library, &calls, &error)) return Fail(err, kExitPlugin, error);

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HWND dialog =
        CreateSettingsDialog(GetModuleHandleW(nullptr), calls, StateFromPairs(pairs), true, &error);
    if (dialog == nullptr) return Fail(err, kExitPlugin, error);
    return RunMessageLoop(dialog, options, err);
}
