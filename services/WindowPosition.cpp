#include "services/WindowPosition.h"

#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "forms/Form.h"
#include "base/Failure.h"
#include "platform/Locale.h"
#include "platform/Platform.h"

namespace services {

// All in twips; every fractional value is rounded halves to even, as the
// assignment of a division to a whole number always has been.
void CenterForm(std::int64_t hWndParent, forms::Form& form) {
    command::Guard(command::procedure::SymbolBehavior_CenterForm, [&] {
        platform::ScreenApi& screen = platform::Screen();
        const double tx = screen.TwipsPerPixelX();
        const double ty = screen.TwipsPerPixelY();
        const double screenWidth = screen.ScreenWidthPixels() * tx;
        const double screenHeight = screen.ScreenHeightPixels() * ty;

        bool onScreenCentre = hWndParent == 0;
        std::int32_t cx = 0, cy = 0;
        if (!onScreenCentre) {
            const platform::Rect r = screen.WindowRect(hWndParent);
            cx = platform::RoundToInt32((tx * r.right + tx * r.left) / 2);
            cy = platform::RoundToInt32((ty * r.bottom + ty * r.top) / 2);
            // All zeros: the rectangle could not be had.
            onScreenCentre = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
        }
        if (onScreenCentre) {
            cx = platform::RoundToInt32(screenWidth / 2);
            cy = platform::RoundToInt32(screenHeight / 2);
        }

        const double width = form.Width(), height = form.Height();
        std::int32_t left = platform::RoundToInt32(cx - width / 2);
        std::int32_t top = platform::RoundToInt32(cy - height / 2);
        // Left and top first: a form larger than the screen stays at 0.
        if (left < 0)
            left = 0;
        else if (width + left > screenWidth)
            left = platform::RoundToInt32(screenWidth - width);
        if (top < 0)
            top = 0;
        else if (height + top > screenHeight)
            top = platform::RoundToInt32(screenHeight - height);
        form.Move(left, top);
    });
}

}  // namespace services
