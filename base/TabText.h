// Rows as spreadsheets put them on the clipboard: fields separated by tabs,
// each line ended by CR LF. A field holding a tab, a line end or a leading
// double quote goes in double quotes with its quotes doubled, as
// spreadsheets write such a cell, so every field comes back as it was.
#pragma once

#include <string>
#include <vector>

namespace base {

// One line of fields, with its CR LF.
std::string TabLine(const std::vector<std::string>& fields);
// The lines of a text, each split into its fields. Lines may end in CR LF,
// LF or CR; empty lines are left out.
std::vector<std::vector<std::string>> TabLines(const std::string& text);

}  // namespace base
