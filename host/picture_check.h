// The host's look at the watermark picture before the plug-in is called. The plug-in draws
// nothing for a picture it cannot use and says nothing about it; the user of a command line
// deserves to know why. One check for both targets, so both warn alike.
#pragma once

#include <string>

#include "host/settings_text.h"

struct PictureVerdict {
    enum Kind {
        kUsable,       // as far as the headers tell, the plug-in draws it
        kMissing,      // no such file
        kNotRegular,   // a folder, a named pipe or a device: the plug-in never reads one
        kUnreadable,   // it exists but cannot be opened or read
        kNotBmp,       // not a BMP file at all
        kTruncated,    // a BMP file that ends before its headers or pixels do
        kUnsupported,  // a BMP file of a kind the plug-in does not draw
        kTooLarge,     // more pixels than the plug-in's picture reader is sure to take
    };
    Kind kind = kUsable;
    std::string detail;  // what exactly is wrong, for the message; empty when usable
};

// Looks at the file the way the plug-in's readers do, without ever opening anything but a
// regular file, and reads no more than the headers.
PictureVerdict CheckPicture(const std::string& path);

// The warning for a picture that will not be drawn or not be drawn whole, without the program's
// prefix: "the watermark picture \"x.bmp\" does not exist: the preview shows no picture". Empty
// for a usable picture.
std::string PictureWarning(const std::string& path, const PictureVerdict& verdict);

// Whether the plug-in takes `path` for a bitmap file at all, as its own rule is: a name of more
// than four characters whose last four are ".bmp" in any case. Any other name draws no picture,
// and its file is never looked at.
bool NamesBitmapFile(const std::string& path);

// The note a window shows beside the preview (the dialog's, the web page's): the picture check's
// warning, or that the name does not end in .bmp, as a sentence; `shownAs` is the name the user
// knows the picture by. Empty for no path and for a usable picture.
std::string PictureNote(const std::string& path, const std::string& shownAs);

// The warning for settings that name a picture but draw it at no size: the first "piw_size" is
// absent, or a number that rounds to 0 (the plug-in rounds halves away from zero). Without the
// program's prefix, like PictureWarning; empty otherwise, and when no picture is named.
std::string SizeWarning(const SettingPairs& pairs);
// The same as a window's sentence (capitalised), as PictureNote is.
std::string SizeNote(const SettingPairs& pairs);
