/*
 * Copies the client area of a window into an off-screen canvas and writes such a canvas to an
 * image file. The capture measures the window, borrows its device context and blits once; the
 * write takes rows and resolution from the canvas, not from the window.
 */
#include "host/dialog/window_capture.h"

#include "host/image_writer.h"
#include "host/options.h"

namespace {

// Gives the device context back on every way out of a capture. Copying is deleted because two
// owners would release it twice.
class WindowDc {
  public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

}  // namespace

std::unique_ptr<Canvas> CaptureClientArea(HWND window) {
    RECT area;
    if (!GetClientRect(window, &area)) return nullptr;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return nullptr;
    // Whatever is still queued for the window reaches the screen first.
    GdiFlush();
    WindowDc source(window);
    std::unique_ptr<Canvas> canvas = Canvas::Create(width, height);
    if (source.get() == nullptr || !canvas ||
        !BitBlt(canvas->dc(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY)) {
        return nullptr;
    }
    // GDI may batch the blit, so it is flushed before a caller reads the canvas's pixels straight
    // from memory.
    GdiFlush();
    return canvas;
}

bool WriteCapture(const Canvas& capture, const std::string& path, std::string* error) {
    return WriteImageFile(path, FormatForPath(path), capture.Rows(),
                          GetDeviceCaps(capture.dc(), LOGPIXELSY), error);
}
