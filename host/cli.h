// The whole command-line host behind main(): parse, gather the settings, load the plug-in,
// render, write. Messages go to the given streams, so tests run it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/settings_input.h"

enum ExitCode {
    kExitOk = 0,
    kExitUsage = 1,        // bad command line
    kExitInputOutput = 2,  // a settings file unreadable, the output unwritable
    kExitPlugin = 3,       // the plug-in not loadable, or it did not paint
};

// The settings rendered when none are given: an A4 sheet with the sample picture at its centre.
SettingPairs SampleSettings(const std::string& picturePath);

// Where the sample picture lies: next to the program (in the build tree and on Windows), else where
// the install put it, relative to the program.
std::string SamplePicturePath();

int RunHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
