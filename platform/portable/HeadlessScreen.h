// A screen without a display: its size and twips factors are given, and the
// windows it knows are a table of pixel rectangles in screen coordinates.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <map>
#include <optional>

namespace platform::portable {

class HeadlessScreen : public ScreenApi {
public:
    explicit HeadlessScreen(int widthPixels = 1280, int heightPixels = 1024, int twipsPerPixelX = 15, int twipsPerPixelY = 15);

    void AddWindow(std::int64_t handle, Rect rect);

    int ScreenWidthPixels() override { return width_; }
    int ScreenHeightPixels() override { return height_; }
    int TwipsPerPixelX() override { return twipsX_; }
    int TwipsPerPixelY() override { return twipsY_; }
    Rect WindowRect(std::int64_t hwnd) override;
    void PlaceBehind(std::int64_t window, std::int64_t insertAfter) override;

    struct PlaceBehindCall {
        std::int64_t window = 0, insertAfter = 0;
    };
    // The last PlaceBehind, none before the first.
    const std::optional<PlaceBehindCall>& LastPlaceBehind() const { return lastPlaceBehind_; }

private:
    int width_, height_, twipsX_, twipsY_;
    std::map<std::int64_t, Rect> windows_;
    std::optional<PlaceBehindCall> lastPlaceBehind_;
};

}  // namespace platform::portable
