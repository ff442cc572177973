/*
 * Turns rows of fields into clipboard text and back. TabLine joins one row and quotes the fields
 * that need it; TabLines walks a whole text once, gathering characters into a field, fields into a
 * line and lines into the result. The two must agree on when a quote is special: at the very start
 * of a field and nowhere else.
 */
#include "base/TabText.h"

namespace base {

namespace {
// A quote further in needs no quoting, since TabLines looks for an opening quote only while the
// field is still empty: 5" pipe goes out and comes back as it is.
bool NeedsQuotes(const std::string& field) {
    return (!field.empty() && field[0] == '"') || field.find_first_of("\t\r\n") != std::string::npos;
}
}  // namespace

std::string TabLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f) line += '\t';
        const std::string& field = fields[f];
        if (!NeedsQuotes(field)) {
            line += field;
            continue;
        }
        line += '"';
        for (char c : field) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line + "\r\n";
}

// A quoted field runs to its closing quote, across tabs and line ends; a
// quote that is never closed is taken as a plain character, so no text is
// lost to a stray one.
std::vector<std::vector<std::string>> TabLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields;
    std::string field;
    bool lineHasText = false;
    // A blank line has neither text nor a finished field and is dropped, while a line of one tab
    // gives two empty fields. The clears matter because a moved-from string or vector has no set
    // content.
    const auto endLine = [&] {
        if (lineHasText || !fields.empty()) {
            fields.push_back(std::move(field));
            lines.push_back(std::move(fields));
        }
        fields.clear();
        field.clear();
        lineHasText = false;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && field.empty()) {
            // Where the quoted field closes: a quote not doubled.
            std::string quoted;
            std::size_t j = i + 1;
            bool closed = false;
            while (j < text.size()) {
                if (text[j] == '"') {
                    if (j + 1 < text.size() && text[j + 1] == '"') {
                        quoted += '"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                quoted += text[j++];
            }
            // The closing quote counts only before a tab, a line end or the end of the text.
            // Otherwise the scan is thrown away and the opening quote is read as plain: "ab"c
            // stays "ab"c, quotes included.
            if (closed && (j == text.size() || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) {
                field = std::move(quoted);
                lineHasText = true;
                // Stops on the separator itself, so the next pass ends the field or the line.
                i = j;
                continue;
            }
        }
        if (c == '\t') {
            fields.push_back(std::move(field));
            field.clear();
            lineHasText = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endLine();
        } else {
            field += c;
            lineHasText = true;
        }
        ++i;
    }
    endLine();
    return lines;
}

}  // namespace base
