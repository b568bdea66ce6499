#include "host/cli.h"

#include <memory>

#include "bmpfile/names.h"
#include "host/contact_sheet.h"
#include "host/help.h"
#include "host/options.h"
#include "host/picture_check.h"
#include "host/plugin_loader.h"
#include "host/preview_renderer.h"
#include "host/printable.h"
#include "host/system.h"

namespace {

int Fail(std::ostream& err, int code, const std::string& message) {
    // Messages quote the user's text and the system's; neither reaches the terminal raw.
    err << "wmpreview: error: " << Printable(message) << "\n";
    if (code == kExitUsage) err << "Try 'wmpreview --help' for the options and settings.\n";
    return code;
}

bool IsRegularFile(const std::string& path) {
    return ReadFileHead(path, 0).kind == FileKind::kRegular;
}

// The plug-in says nothing when it cannot draw the picture; the user of a command line deserves
// a hint. The first "piw_filepath" is the one the plug-in uses. A picture that is drawn at no
// size is said only of a picture that could be drawn.
void WarnAboutPicture(const SettingPairs& pairs, std::ostream& err) {
    for (const SettingPair& pair : pairs) {
        if (pair.key != "piw_filepath") continue;
        const std::string& path = pair.value;
        if (path.empty()) return;
        const std::string warning =
            !bmp_file::NamesBitmapFile(path)
                ? NotBitmapNameWarning("piw_filepath \"" + Printable(path) + "\"")
                : PictureOrSizeWarning(path, path, pairs);
        if (!warning.empty()) err << "wmpreview: warning: " << warning << "\n";
        return;
    }
}

std::string NoPairsMessage(const Options& options) {
    std::string files;
    for (const SettingSource& source : options.sources) {
        files += (files.empty() ? "" : ", ") + Printable(source.path);
    }
    const bool several = options.sources.size() > 1;
    return std::string(several ? "the settings files " : "the settings file ") + files +
           (several ? " hold" : " holds") +
           " no KEY=VALUE pair, so there is nothing to render (without any settings the sample "
           "is rendered)";
}

std::string DefaultOutput(const Options& options) {
    const std::string stem = options.contactSheet ? "contact-sheet" : "preview";
    return stem + (options.format == ImageFormat::kPng ? ".png" : ".bmp");
}

const char* FormatName(ImageFormat format) {
    return format == ImageFormat::kPng     ? "PNG"
           : format == ImageFormat::kBmp32 ? "32-bit BMP"
                                           : "24-bit BMP";
}

// The resolution the plug-in scales the picture by: what the canvas's DC reports.
int CanvasResolution(const Canvas& canvas) { return GetDeviceCaps(canvas.dc(), LOGPIXELSY); }

// The resolution every canvas of this run reports, for a contact sheet, whose panels' canvases
// come and go inside its rendering: one made the same way asks.
int ProbedResolution() {
    const std::unique_ptr<Canvas> probe = Canvas::Create(1, 1);
    return probe ? CanvasResolution(*probe) : 0;
}

// One line when the canvas reports another resolution than --dpi asked for; the picture is
// still written, at the resolution the canvas has.
void NoteResolution(const Options& options, int used, std::ostream& err) {
    if (options.dotsPerInch == 0 || used == options.dotsPerInch) return;
    err << "wmpreview: note: rendered at " << used << " dpi instead of " << options.dotsPerInch
        << ": " << DisplayResolutionRule() << "\n";
}

// Where the picture went and exactly what the plug-in was given, so a run can be repeated.
void PrintSummary(const Options& options, const std::string& output, const PixelRows& image,
                  int dotsPerInch, const SettingPairs& pairs, bool sample, std::ostream& out) {
    out << "wrote " << output << " (" << FormatName(options.format) << ", " << image.width << "x"
        << image.height << " pixels) at " << dotsPerInch << " dpi";
    if (options.contactSheet) {
        out << ", panels of " << options.width << "x" << options.height << ":\n";
        for (const ContactPanel& panel : ContactSheetPanels()) {
            out << "  " << panel.label << ":";
            for (const SettingPair& pair : panel.placement) {
                out << " " << Printable(pair.key) << "=" << Printable(pair.value);
            }
            out << "\n";
        }
        out << "each panel with its placement first, then the";
    } else {
        out << " with the";
    }
    out << (sample ? " sample settings" : " settings") << " (in the order handed over):\n";
    for (const SettingPair& pair : pairs) {
        out << "  " << Printable(pair.key) << "=" << Printable(pair.value) << "\n";
    }
}

}  // namespace

SettingPairs SampleSettings(const std::string& picturePath) {
    // piw_size 2000 makes the 240-pixel sample about three fifths of the sheet's width.
    return {{"documentsize_x", "21000"},
            {"documentsize_y", "29700"},
            {"piw_filepath", picturePath},
            {"piw_size", "2000"},
            {"piw_position", "center"}};
}

std::string SamplePicturePath() {
    const std::string beside = JoinPath(ProgramDirectory(), "sample/watermark.bmp");
    if (IsRegularFile(beside)) return beside;
    // An installed program finds the picture where the install put it, relative to its own
    // folder, wherever the prefix lies; never in the tree it was built from.
    const std::string installed =
        JoinPath(ProgramDirectory(), WMP_INSTALLED_SAMPLE_FROM_PROGRAM "/watermark.bmp");
    if (IsRegularFile(installed)) return installed;
    return beside;
}

int RunHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options options;
    std::string error;
    if (!ParseOptions(arguments, &options, &error)) return Fail(err, kExitUsage, error);
    if (options.help) {
        out << HelpText();
        return kExitOk;
    }
    if (!options.formatGiven && !options.outputPath.empty()) {
        options.format = FormatForPath(options.outputPath);
    }
    const std::string output =
        options.outputPath.empty() ? DefaultOutput(options) : options.outputPath;

    ContactSheetLayout layout = LayOutContactSheet(options.width, options.height);
    if (options.contactSheet && (layout.width > kMaxCanvasSide || layout.height > kMaxCanvasSide)) {
        return Fail(err, kExitUsage,
                    "a contact sheet with panels of " + std::to_string(options.width) + " x " +
                        std::to_string(options.height) + " pixels would be " +
                        std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                        " pixels, more than " + std::to_string(kMaxCanvasSide) + " a side");
    }

    SettingPairs pairs;
    if (!GatherSettings(options, &pairs, &error)) return Fail(err, kExitInputOutput, error);
    const bool sample = options.sources.empty();
    if (sample) pairs = SampleSettings(SamplePicturePath());
    // Settings files that hold no pair are the user's input, not the plug-in's failure (it
    // refuses an empty list); the sample stands only for no settings at all.
    if (pairs.empty()) return Fail(err, kExitUsage, NoPairsMessage(options));
    WarnAboutPicture(pairs, err);

    const std::string pluginPath =
        options.pluginPath.empty() ? PluginLibrary::DefaultPath() : options.pluginPath;
    std::unique_ptr<PluginLibrary> library = PluginLibrary::Load(pluginPath, &error);
    if (!library) return Fail(err, kExitPlugin, "cannot load the plug-in: " + error);
    ChooseDisplayResolution(options.dotsPerInch);
    std::unique_ptr<PreviewRenderer> renderer = PreviewRenderer::Create(*library, &error);
    if (!renderer) return Fail(err, kExitPlugin, error);

    // A single preview is written straight from the plug-in's canvas: a big one is not copied.
    Image sheet;
    std::unique_ptr<Canvas> canvas;
    if (options.contactSheet) {
        if (!RenderContactSheet(*renderer, pairs, layout, &sheet, &error)) {
            return Fail(err, kExitPlugin, error);
        }
    } else {
        canvas = renderer->Paint(pairs, options.width, options.height, &error);
        if (!canvas) return Fail(err, kExitPlugin, error);
    }
    const PixelRows image = canvas ? canvas->Rows() : sheet.Rows();
    const int dotsPerInch = canvas ? CanvasResolution(*canvas) : ProbedResolution();
    NoteResolution(options, dotsPerInch, err);
    if (!WriteImageFile(output, options.format, image, dotsPerInch, &error)) {
        return Fail(err, kExitInputOutput, error);
    }

    // The image itself may be what standard output carries: the summary goes beside it then.
    const bool toStandardOutput = output == kStandardOutputPath;
    PrintSummary(options, toStandardOutput ? "standard output" : output, image, dotsPerInch, pairs,
                 sample, toStandardOutput ? err : out);
    return kExitOk;
}
