// The whole wmdialog program behind main(): its command line, the dialog's message loop, and the
// screenshot mode for scripts and tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

int RunDialogApp(const std::vector<std::string>& arguments, std::ostream& err);
