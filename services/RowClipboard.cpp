/*
 * Turns key presses into copy and paste commands for rows, and reports in one message box how many
 * pasted lines were left out.
 */
#include "services/RowClipboard.h"

#include "forms/UserInput.h"
#include "platform/Platform.h"
#include "resources/StringIds.h"
#include "services/Resources.h"

#include <string>

namespace command {

namespace {
constexpr int kMessageOkOnly = 0;
constexpr char kDefaultTitle[] = "tslSymbolBehavior";
}  // namespace

RowClipboardKey RowClipboardKeyOf(int keyCode, int shift) {
    // Other bits of shift are dropped, then the match is exact: Ctrl+Alt+C and Ctrl+Shift+V both
    // give None.
    const int held = shift & (forms::kShiftMask | forms::kCtrlMask | forms::kAltMask);
    if (keyCode == 'C' && held == forms::kCtrlMask) return RowClipboardKey::CopyCurrent;
    if (keyCode == 'C' && held == (forms::kCtrlMask | forms::kShiftMask)) return RowClipboardKey::CopyAll;
    if (keyCode == 'V' && held == forms::kCtrlMask) return RowClipboardKey::Paste;
    return RowClipboardKey::None;
}

// The count goes where the text has %1; a text without one (no resource
// library) still says the count.
void TellLinesSkipped(int skipped) {
    if (skipped <= 0) return;
    std::string text = services::Res(IDS_MSG_LINES_SKIPPED);
    const std::string count = std::to_string(skipped);
    // With 3 skipped, "%1 lines" becomes "3 lines", "Lines skipped" becomes "Lines skipped (3)",
    // and an empty text becomes "3". Only the first %1 is replaced.
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, count);
    else text = text.empty() ? count : text + " (" + count + ")";
    platform::Ui().MessageBox(text, kDefaultTitle, kMessageOkOnly);
}

}  // namespace command
