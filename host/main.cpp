// wmpreview: renders the watermark preview of any settings to a picture file.
#include <iostream>

#include "host/cli.h"
#include "host/system.h"

int main(int argc, char** argv) {
    return RunHost(ProgramArguments(argc, argv), std::cout, std::cerr);
}
