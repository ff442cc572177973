// What the list and the grid share for copying and pasting their rows: the
// keys, and the one message a paste gives.
#pragma once

namespace command {

enum class RowClipboardKey { None, CopyCurrent, CopyAll, Paste };
// Ctrl+C, Ctrl+Shift+C and Ctrl+V; None for any other key.
RowClipboardKey RowClipboardKeyOf(int keyCode, int shift);

// Tells the user how many pasted lines were skipped; nothing for none.
void TellLinesSkipped(int skipped);

}  // namespace command
