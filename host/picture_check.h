// The host's look at the watermark picture before the plug-in is called. The plug-in draws
// nothing for a picture it cannot use and says nothing about it; the user of a command line
// deserves to know why. One check for both targets, so both warn alike.
#pragma once

#include <string>

#include "bmpfile/verdict.h"
#include "host/settings_text.h"
#include "host/system.h"

// What the host found at the picture's path: a regular file and the verdict on its bytes (the
// plug-in's own, bmpfile/verdict.h), or what else lies there.
struct PictureVerdict {
    FileKind file = FileKind::kRegular;
    std::string reason;         // the system's words, for a file that cannot be read
    bmp_file::Verdict content;  // for a regular file
};

// Looks at the file the way the plug-in does, without ever opening anything but a regular file:
// its headers, and where the verdict turns on run-length codes, those codes, up to a bound.
PictureVerdict CheckPicture(const std::string& path);

// The warning for a picture that will not be drawn or not be drawn whole, without the program's
// prefix: "the watermark picture \"x.bmp\" does not exist: the preview shows no picture". Empty
// for a usable picture.
std::string PictureWarning(const std::string& path, const PictureVerdict& verdict);

// The warning that the plug-in takes no picture of such a name (bmp_file::NamesBitmapFile), after
// `naming`, the host's words for the picture's name: "<naming> does not end in .bmp: the preview
// shows no picture".
std::string NotBitmapNameWarning(const std::string& naming);

// The one warning for the picture at `path`, known to the user as `shownAs`, that the settings
// `pairs` draw: the picture check's, or, for a picture that draws, SizeWarning's. Empty when the
// picture is drawn as it is.
std::string PictureOrSizeWarning(const std::string& path, const std::string& shownAs,
                                 const SettingPairs& pairs);

// The note a window shows beside the preview (the dialog's, the web page's): that the name does
// not end in .bmp, or PictureOrSizeWarning, as a sentence; `shownAs` is the name the user knows
// the picture by. Without `pairs`, the picture check's warning alone. Empty for no path and for
// a picture drawn as it is.
std::string PictureNote(const std::string& path, const std::string& shownAs,
                        const SettingPairs& pairs = {});

// The warning for settings that name a picture but draw it at no size: the first "piw_size" is
// absent, or a number that rounds to 0 (the plug-in rounds halves away from zero). Without the
// program's prefix, like PictureWarning; empty otherwise, and when no picture is named.
std::string SizeWarning(const SettingPairs& pairs);
// The same as a window's sentence (capitalised), as PictureNote is.
std::string SizeNote(const SettingPairs& pairs);
