// The text of --help: every option and every setting the plug-in reads.
#pragma once

#include <string>

std::string HelpText();
