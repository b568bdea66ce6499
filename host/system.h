// What the command-line host needs of the operating system beyond the drawing interface: its
// arguments and file names as UTF-8, files opened by UTF-8 name, a careful look at a file, where
// the program lies, and the display resolution canvases report. One implementation per target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The program's arguments without its own name, in UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// fopen for a UTF-8 file name; null with errno set on failure.
std::FILE* OpenFileUtf8(const std::string& path, const char* mode);

// Standard input and output switched to binary, for a settings file read from a pipe and an
// image written to one: on Windows text mode would turn every LF byte of a PNG into CR LF.
std::FILE* BinaryStandardInput();
std::FILE* BinaryStandardOutput();

enum class FileKind {
    kRegular,
    kMissing,     // nothing of that name, or a folder on the way is missing
    kNotRegular,  // a folder, a named pipe, a device: never opened
    kUnreadable,  // a regular file that could not be opened or read
};

struct FileHead {
    FileKind kind = FileKind::kMissing;
    std::string reason;      // the system's words, for kUnreadable
    std::uint64_t size = 0;  // the file's length, for kRegular
    std::string bytes;       // its first bytes, as many as asked for and the file has
};

// The length and first `count` bytes of the regular file at `path`. Anything else is looked at
// by name only and never opened: opening a named pipe waits for a writer, and opening a device
// can act on it.
FileHead ReadFileHead(const std::string& path, size_t count);

// Takes the next piece of a file's bytes; whether it wants another.
using TakePiece = std::function<bool(const unsigned char* bytes, std::size_t count)>;

// The bytes of the regular file at `path` from byte `from` on, in pieces, to `take`, until it
// wants no more or the file ends. The file is opened as ReadFileHead opens it; anything but
// kRegular says that it could not be read on, `reason` why (the system's words, for
// kUnreadable).
FileKind ReadFileOn(const std::string& path, std::uint64_t from, const TakePiece& take,
                    std::string* reason);

// The folder that holds the running program, without a trailing separator.
std::string ProgramDirectory();

// `name` (with '/' between its parts) inside `directory`, with the target's separator.
std::string JoinPath(const std::string& directory, const std::string& name);

// The folder part of `path`, up to its last separator; empty for a bare file name.
std::string FolderOf(const std::string& path);

// Whether `path` is taken from the current folder: not from the root, and on Windows without a
// drive or a server.
bool IsRelativePath(const std::string& path);

// `path` from the current folder made absolute; as it is when it is not relative, or when the
// current folder cannot be had.
std::string AbsolutePath(const std::string& path);

// Prepares the resolution, in pixels per logical inch, that canvases made from now on report for
// LOGPIXELSY, which the plug-in scales the picture by. Where the host may choose it (the Linux
// layer), it becomes `dotsPerInch`, or 96 for 0, and the result is true. On Windows the display's
// setting decides: the process becomes DPI-aware, so that canvases report that setting rather than
// a virtualised 96, and the result is false. A canvas's DC tells the resolution it has.
bool ChooseDisplayResolution(int dotsPerInch);

// Why a canvas may report another resolution than the one asked for, in a few words for the
// host's notice.
std::string DisplayResolutionRule();
