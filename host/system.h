// What the command-line host needs of the operating system beyond the drawing interface: its
// arguments and file names as UTF-8, files opened by UTF-8 name, and where the program lies.
// One implementation per target.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The program's arguments without its own name, in UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// fopen for a UTF-8 file name; null with errno set on failure.
std::FILE* OpenFileUtf8(const std::string& path, const char* mode);

// The folder that holds the running program, without a trailing separator.
std::string ProgramDirectory();

// `name` (with '/' between its parts) inside `directory`, with the target's separator.
std::string JoinPath(const std::string& directory, const std::string& name);
