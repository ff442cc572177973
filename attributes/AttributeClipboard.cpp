// Copying and pasting rows of the attributes list: Ctrl+C copies the
// current row, Ctrl+Shift+C every row, Ctrl+V pastes.
//
// A row goes on the clipboard twice: as a line of spreadsheet text (name,
// value text, type text, as the list shows them), and in a private format
// that holds the exact value the row stands for, so that a row copied from
// one symbol's dialog comes back in another's with every digit it had,
// whatever the texts round. A paste takes the private form when it is
// there, and the text otherwise.
//
// A pasted line is taken as Add takes its fields: the row of its name, in
// any letter case, is updated (keeping its name), or a row is appended; a
// value its type does not take, or a type that is none of the five, skips
// the line, and one message says how many were skipped. A row pasted from
// text is converted from its text at Apply, as a changed row is; a row
// pasted from the private form remembers its exact value, as a row read
// from the symbol does.
#include "attributes/AttributePage.h"

#include "base/Failure.h"
#include "base/TabText.h"
#include "base/Text.h"
#include "ground/DialogState.h"
#include "services/RowClipboard.h"
#include "platform/Platform.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace command {

namespace {

constexpr char kRowsFormat[] = "tslSymbolBehavior412.AttributeRows";
constexpr char kRowsHeader[] = "tslSymbolBehavior412 attribute rows 1";
// Classic "Can't open Clipboard".
constexpr std::int32_t kCannotOpenClipboard = 521;

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::optional<std::string> Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    return out;
}

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> parts(1);
    for (char c : line) {
        if (c == separator) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

bool IsFloating(int vt) { return vt == vtR4 || vt == vtR8 || vt == vtDate; }
bool IsWhole(int vt) { return vt == vtI2 || vt == vtI4 || vt == vtCy || vt == vtBool; }

// A double by its bits: every value, minus zero included, comes back.
std::string Bits(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, bits);
    return text;
}

std::optional<std::int64_t> Digits(const std::string& text, int base) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::size_t at = 0;
    const bool negative = base == 10 && text[0] == '-';
    if (negative) at = 1;
    if (at == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return std::nullopt;
        if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    if (base == 10) {
        if (value > (negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1)) return std::nullopt;
        return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    }
    return static_cast<std::int64_t>(value);
}

// One row of the private form: the name, the value's type (0 when the row
// stands for no value it can write) and the value.
std::string PrivateLine(const std::string& name, const std::optional<Variant>& value) {
    std::string line = Escaped(name) + '\t';
    if (!value) return line + "0\t\n";
    line += std::to_string(value->vt) + '\t';
    if (value->vt == vtBstr) line += Escaped(value->s);
    else if (IsFloating(value->vt)) line += Bits(value->d);
    else line += std::to_string(value->i);
    return line + '\n';
}

struct PrivateRow {
    std::string name;
    std::optional<Variant> value;
};

// The rows of the private form; nothing when it is not one this dialog
// wrote, and the text is taken instead.
std::optional<std::vector<PrivateRow>> PrivateRows(const std::string& data) {
    std::vector<std::string> lines = Split(data, '\n');
    if (lines.empty() || lines.front() != kRowsHeader || !lines.back().empty()) return std::nullopt;
    std::vector<PrivateRow> rows;
    for (std::size_t l = 1; l + 1 < lines.size(); ++l) {
        const std::vector<std::string> fields = Split(lines[l], '\t');
        if (fields.size() != 3) return std::nullopt;
        PrivateRow row;
        const auto name = Unescaped(fields[0]);
        const auto vt = Digits(fields[1], 10);
        if (!name || !vt) return std::nullopt;
        row.name = *name;
        if (*vt != vtEmpty) {
            Variant value;
            value.vt = static_cast<int>(*vt);
            if (value.vt == vtBstr) {
                const auto text = Unescaped(fields[2]);
                if (!text) return std::nullopt;
                value.s = *text;
            } else if (IsFloating(value.vt)) {
                const auto bits = fields[2].size() == 16 ? Digits(fields[2], 16) : std::nullopt;
                if (!bits) return std::nullopt;
                std::memcpy(&value.d, &*bits, sizeof value.d);
                if (value.vt == vtR4) value.d = static_cast<float>(value.d);
            } else if (IsWhole(value.vt)) {
                const auto i = Digits(fields[2], 10);
                if (!i) return std::nullopt;
                value.i = *i;
                // Held as the host holds it: out of range is not this dialog's.
                if (value.vt == vtI2 && (value.i < INT16_MIN || value.i > INT16_MAX)) return std::nullopt;
                if (value.vt == vtI4 && (value.i < INT32_MIN || value.i > INT32_MAX)) return std::nullopt;
                if (value.vt == vtBool) value.i = value.i ? -1 : 0;
            } else {
                return std::nullopt;
            }
            row.value = std::move(value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

bool AttributePage::RowClipboardKeyDown(int keyCode, int shift) {
    return command::RowClipboardKeyDown(
        keyCode, shift, [&](bool all) { CopyRows(all); }, [&] { PasteRows(); });
}

void AttributePage::CopyRows(bool all) {
    const int current = lvwCustomProps.CurrentRow();
    if (!all && current == 0) return;
    const int first = all ? 1 : current;
    const int last = all ? lvwCustomProps.RowCount() : current;
    if (first > last) return;
    std::string text;
    std::string data = std::string(kRowsHeader) + '\n';
    for (int row = first; row <= last; ++row) {
        const std::string& name = lvwCustomProps.RowAt(row).text;
        text += base::TabLine({name, lvwCustomProps.SubItem(row, 1), lvwCustomProps.SubItem(row, 2)});
        data += PrivateLine(name, ExactValue(row));
    }
    if (!platform::Clipboard().Set(text, {{kRowsFormat, data}}))
        throw base::Failure(kCannotOpenClipboard, base::kOwnSource, "Can't open Clipboard");
}

void AttributePage::PasteRows() {
    platform::ClipboardApi& clipboard = platform::Clipboard();
    // The first row of each name in any letter case, as the list's own
    // find-by-text finds it, looked up once for all the lines.
    pastedNames_.clear();
    for (int r = lvwCustomProps.RowCount(); r >= 1; --r) pastedNames_[base::ToLower(lvwCustomProps.RowAt(r).text)] = r;
    int skipped = 0;
    const auto count = [&](bool taken) { skipped += taken ? 0 : 1; };
    std::optional<std::vector<PrivateRow>> exact;
    if (const auto data = clipboard.Data(kRowsFormat)) exact = PrivateRows(*data);
    if (exact) {
        if (exact->empty()) return;
        dialog.EnableApplyButton();
        for (const PrivateRow& row : *exact) count(PastePrivateRow(row.name, row.value));
    } else {
        const auto text = clipboard.Text();
        const std::vector<std::vector<std::string>> lines = base::TabLines(text.value_or(""));
        if (lines.empty()) return;
        dialog.EnableApplyButton();
        for (const std::vector<std::string>& fields : lines) count(PasteTextLine(fields));
    }
    pastedNames_.clear();
    TellLinesSkipped(skipped);
}

// Name and value, or name, value and type; two fields are a text.
bool AttributePage::PasteTextLine(const std::vector<std::string>& fields) {
    if (fields.size() != 2 && fields.size() != 3) return false;
    const std::string& typeText = fields.size() == 3 ? fields[2] : typeNameText;
    const bool known = typeText == typeNameText || typeText == typeNameDate || typeText == typeNameNumber ||
                       typeText == typeNameBoolean || typeText == typeNameCurrency;
    if (!known || !ValidateAttribute(fields[1], typeText)) return false;
    PutPastedRow(fields[0], fields[1], typeText, std::nullopt);
    return true;
}

bool AttributePage::PastePrivateRow(const std::string& name, const std::optional<Variant>& value) {
    if (!value) return false;
    const std::string* typeText = nullptr;
    switch (value->vt) {
        case vtBstr: typeText = &typeNameText; break;
        case vtDate: typeText = &typeNameDate; break;
        case vtI2:
        case vtI4:
        case vtR4:
        case vtR8: typeText = &typeNameNumber; break;
        case vtBool: typeText = &typeNameBoolean; break;
        case vtCy: typeText = &typeNameCurrency; break;
        default: return false;
    }
    // Shown in this dialog's locale, as a row read from the symbol is.
    std::string valueText;
    try {
        valueText = value->vt == vtBool ? (value->i ? boolTextTrue : boolTextFalse) : ToText(*value);
    } catch (const base::Failure&) {
        return false;
    }
    PutPastedRow(name, valueText, *typeText, value->vt == vtBstr ? std::nullopt : value);
    return true;
}

void AttributePage::PutPastedRow(const std::string& name, const std::string& valueText, const std::string& typeText,
                                 const std::optional<Variant>& exact) {
    const auto found = pastedNames_.try_emplace(base::ToLower(name), 0);
    int& row = found.first->second;
    if (row) {
        dialog.reading.attributeRows.Drop(row);
        lvwCustomProps.SetSubItem(row, 2, typeText);
        lvwCustomProps.SetSubItem(row, 1, valueText);
    } else {
        row = lvwCustomProps.AddRow(name);
        dialog.reading.attributeRows.Insert(row, {});
        lvwCustomProps.SetSubItem(row, 1, valueText);
        lvwCustomProps.SetSubItem(row, 2, typeText);
    }
    if (exact) RememberValue(row, *exact);
}

// ------------------------------------------------- what a row stands for

std::optional<Variant> AttributePage::ExactValue(int row) {
    const RowReadings::Value read = dialog.reading.attributeRows.At(row);
    if (read.vt != vtEmpty) return Variant{read.vt, read.i, read.d, {}};
    try {
        return RowValue(lvwCustomProps.SubItemText(row, 1), lvwCustomProps.SubItemText(row, 2));
    } catch (const base::Failure&) {
        return std::nullopt;
    }
}

void AttributePage::RememberValue(int row, const Variant& value) {
    dialog.reading.attributeRows.Set(row, {value.vt, value.i, value.d});
}

}  // namespace command
