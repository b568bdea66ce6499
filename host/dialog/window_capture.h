// Reading back what a window shows: the pixels of its device context on the screen, not any
// bitmap it was painted from.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "host/canvas.h"

// The client area of `window` with its child windows, or null. The frame is left out: where a
// window manager draws it (Wine on X), the window's own device context does not hold it.
std::unique_ptr<Canvas> CaptureClientArea(HWND window);

// Writes a capture as a 24-bit BMP file, or as a PNG file for a name that does not end in .bmp,
// as wmpreview chooses; false with `error` on failure.
bool WriteCapture(const Canvas& capture, const std::string& path, std::string* error);
