// wmdialog: the watermark settings dialog with the plug-in's live preview.
#include <iostream>

#include "host/dialog/dialog_app.h"
#include "host/system.h"

int main(int argc, char** argv) { return RunDialogApp(ProgramArguments(argc, argv), std::cerr); }
