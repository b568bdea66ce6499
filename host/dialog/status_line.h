// The dialog's status line: when the preview last painted, how long it took, at which resolution,
// and what the plug-in returned.
#pragma once

#include <windows.h>

#include <string>

#include "host/dialog/preview_control.h"

std::wstring StatusLineText(const PreviewPaint& paint, const SYSTEMTIME& when);
