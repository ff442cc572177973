// What the list and the grid share for copying and pasting their rows: the
// keys, and the one message a paste gives.
#pragma once

namespace command {

enum class RowClipboardKey { None, CopyCurrent, CopyAll, Paste };
// Ctrl+C, Ctrl+Shift+C and Ctrl+V; None for any other key.
RowClipboardKey RowClipboardKeyOf(int keyCode, int shift);

// Copies (the current row, or every row with Shift) or pastes for the
// page's key; false for any other key, which the page goes on with.
template <class Copy, class Paste>
bool RowClipboardKeyDown(int keyCode, int shift, Copy&& copy, Paste&& paste) {
    switch (RowClipboardKeyOf(keyCode, shift)) {
        case RowClipboardKey::CopyCurrent: copy(false); return true;
        case RowClipboardKey::CopyAll: copy(true); return true;
        case RowClipboardKey::Paste: paste(); return true;
        case RowClipboardKey::None: break;
    }
    return false;
}

// Tells the user how many pasted lines were skipped; nothing for none.
void TellLinesSkipped(int skipped);

}  // namespace command
