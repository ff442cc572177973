#include "platform/portable/HeadlessScreen.h"

namespace platform::portable {

HeadlessScreen::HeadlessScreen(int widthPixels, int heightPixels, int twipsPerPixelX, int twipsPerPixelY)
    : width_(widthPixels), height_(heightPixels), twipsX_(twipsPerPixelX), twipsY_(twipsPerPixelY) {}

void HeadlessScreen::AddWindow(std::int64_t handle, Rect rect) { windows_[handle] = rect; }

Rect HeadlessScreen::WindowRect(std::int64_t hwnd) {
    // GetWindowRect fails for a handle that names no window; the caller sees zeros.
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? Rect{} : it->second;
}

void HeadlessScreen::PlaceBehind(std::int64_t window, std::int64_t insertAfter) {
    lastPlaceBehind_ = PlaceBehindCall{window, insertAfter};
}

}  // namespace platform::portable
