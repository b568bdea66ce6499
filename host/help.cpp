#include "host/help.h"

#include "host/settings_table.h"

std::string HelpText() {
    return R"(Usage: wmpreview [OPTION]... [KEY=VALUE]...
Renders the image watermark preview of the printer settings dialog to a picture file, through
the watermark preview plug-in.

Settings are handed to the plug-in in the order given, KEY=VALUE arguments and settings files
mixed; with two equal keys the plug-in keeps the first. KEY= passes an empty value. Keys and
values are taken exactly as written, blanks and letter case included. Without any settings the
host renders a sample: an A4 sheet with the sample picture that comes with it. Settings files
that hold no KEY=VALUE pair, with no other settings, are an error (exit status 1).

Options (a long option's value may also follow an equals sign: --size=600x848):
  -s, --settings FILE   read settings from FILE (- for standard input): UTF-8, one KEY=VALUE a
                        line, lines starting with # are comments, blank lines are ignored, at
                        most 1 MiB; may be given more than once
  -o, --output PATH     the picture to write (default preview.png, or contact-sheet.png with
                        --contact-sheet; .bmp when the format is BMP); - writes it to standard
                        output (PNG unless --format says otherwise) and the summary to stderr
      --format FORMAT   png (default; RGB), bmp or bmp24 (24 bits a pixel), bmp32 (32 bits);
                        without it a PATH ending in .bmp is written as 24-bit BMP
      --size WxH        canvas size in pixels, each side 1 to 8192 (default 300x424); with
                        --contact-sheet the size of each panel, and the whole sheet must also
                        fit in 8192 x 8192
      --contact-sheet   render the settings at each of the seven anchors and tiled, eight
                        labelled panels in one picture
      --dpi N           the display resolution to render at, in pixels per inch, 1 to 4800
                        (on Linux 96 without it, as at 100 % scaling). The plug-in scales the
                        picture by it, not the sheet: the same settings at 144 dpi draw the
                        picture at two thirds of its 96 dpi size on the same canvas. On
                        Windows the display's setting decides: when it differs from N the
                        host renders at the display's and says so. The file records the
                        resolution used
  -p, --plugin PATH     the plug-in library (default: the one next to this program, else the
                        one installed with it); a name without a folder is a file in the
                        current folder
  -h, --help            show this help and exit
      --                every argument after it is a KEY=VALUE pair, even one starting with -

Settings that the plug-in reads (all others are passed on and ignored):
)" + SettingsHelp() +
           R"(Comparisons are exact: "on" switches on, "On" and "on " do not. A number may have a fraction,
written with the decimal separator of the user's locale; the plug-in rounds it to a whole
number, halves away from zero.

Exit status: 0 written; 1 bad command line, or settings files without a pair; 2 a settings
file cannot be read or the output cannot be written; 3 the plug-in cannot be loaded or does
not paint.
)";
}
