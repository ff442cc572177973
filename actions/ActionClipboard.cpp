// Copying and pasting rows of the custom actions grid: Ctrl+C copies the
// current row, Ctrl+Shift+C every row, Ctrl+V pastes. A row is one line of
// spreadsheet text: name and programmatic identifier.
//
// A pasted line is taken as Add takes the two boxes: a line without both
// texts is skipped, and one message says how many were; the row of its
// name (compared exactly, as Add compares) gets the identifier, and any
// other name is written where Add writes it, keeping the empty entry row
// at the grid's end.
#include "actions/ActionPages.h"

#include "base/Failure.h"
#include "base/TabText.h"
#include "ground/DialogState.h"
#include "services/RowClipboard.h"
#include "platform/Platform.h"

#include <unordered_map>

namespace command {

namespace {
constexpr int kNameColumn = 1;
constexpr int kProgIdColumn = 2;
constexpr std::int32_t kCannotOpenClipboard = 521;
}  // namespace

bool CustomActionsPage::RowClipboardKeyDown(int keyCode, int shift) {
    return command::RowClipboardKeyDown(
        keyCode, shift, [&](bool all) { CopyRows(all); }, [&] { PasteRows(); });
}

// Rows with neither text (the entry row) are not copied.
void CustomActionsPage::CopyRows(bool all) {
    const forms::Grid& grid = mfgCustomActions;
    const int first = all ? 1 : grid.Row();
    const int last = all ? grid.Rows() - 1 : grid.Row();
    std::string text;
    for (int row = std::max(first, 1); row <= last; ++row) {
        const std::string& name = grid.TextMatrix(row, kNameColumn);
        const std::string& progId = grid.TextMatrix(row, kProgIdColumn);
        if (!name.empty() || !progId.empty()) text += base::TabLine({name, progId});
    }
    if (text.empty()) return;
    if (!platform::Clipboard().Set(text, {}))
        throw base::Failure(kCannotOpenClipboard, base::kOwnSource, "Can't open Clipboard");
}

void CustomActionsPage::PasteRows() {
    const std::optional<std::string> text = platform::Clipboard().Text();
    const std::vector<std::vector<std::string>> lines = base::TabLines(text.value_or(""));
    if (lines.empty()) return;
    dialog.EnableApplyButton();
    forms::Grid& grid = mfgCustomActions;
    // The first row of each name, looked up once for all the lines.
    std::unordered_map<std::string, int> rows;
    for (int r = grid.Rows() - 1; r >= 1; --r) rows[grid.TextMatrix(r, kNameColumn)] = r;
    int skipped = 0;
    for (const std::vector<std::string>& fields : lines) {
        if (fields.size() != 2 || fields[0].empty() || fields[1].empty()) {
            ++skipped;
            continue;
        }
        const std::string& name = fields[0];
        if (const auto found = rows.find(name); found != rows.end()) {
            grid.SetTextMatrix(found->second, kProgIdColumn, fields[1]);
            continue;
        }
        const int lastRow = grid.Rows() - 1;
        const bool lastRowComplete =
            !grid.TextMatrix(lastRow, kNameColumn).empty() && !grid.TextMatrix(lastRow, kProgIdColumn).empty();
        int row = lastRow;
        if (lastRowComplete) {
            row = lastRow + 1;
            grid.AddItem("");
        } else if (const auto held = rows.find(grid.TextMatrix(lastRow, kNameColumn));
                   held != rows.end() && held->second == lastRow) {
            rows.erase(held);  // the entry row's single text is written over
        }
        grid.SetTextMatrix(row, kNameColumn, name);
        grid.SetTextMatrix(row, kProgIdColumn, fields[1]);
        rows.emplace(name, row);
        if (!lastRowComplete) grid.AddItem("");
    }
    TellLinesSkipped(skipped);
}

}  // namespace command
