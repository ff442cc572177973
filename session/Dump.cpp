/*
 * Turns a form into a JSON snapshot without changing it. DumpControls writes the form's own entry,
 * then one entry for each control under its name, filled by ControlJson. That helper adds the
 * fields peculiar to the control's kind and then the position, pointer and font. The JSON type
 * keeps insertion order, so the order of the assignments is the order of the keys in the output.
 */
#include "session/Dump.h"

namespace session {
namespace {

using Json = nlohmann::ordered_json;

// Compared for equality, so a cell of any other shade is not listed as grey.
constexpr std::uint32_t kGrey = forms::Rgb(126, 126, 126);

Json FontJson(const forms::Font& font) { return {{"name", font.name}, {"size", font.size}, {"charset", font.charset}}; }

Json ControlJson(const forms::Control& c) {
    Json j;
    j["enabled"] = c.Enabled();
    j["visible"] = c.Visible();
    using forms::Kind;
    // Each cast relies on GetKind telling the control's real type. There is no default: a kind
    // without a case gets just the common fields.
    switch (c.GetKind()) {
        case Kind::CheckBox: {
            const auto& box = static_cast<const forms::CheckBox&>(c);
            j["caption"] = box.Caption();
            j["value"] = box.Value();
            break;
        }
        case Kind::OptionButton: {
            const auto& option = static_cast<const forms::OptionButton&>(c);
            j["caption"] = option.Caption();
            j["value"] = option.Value();
            break;
        }
        case Kind::TextBox: j["text"] = static_cast<const forms::TextBox&>(c).Text(); break;
        case Kind::ComboBox: {
            const auto& combo = static_cast<const forms::ComboBox&>(c);
            j["text"] = combo.Text();
            j["listIndex"] = combo.ListIndex();
            j["items"] = combo.Items();
            break;
        }
        case Kind::Label: j["caption"] = static_cast<const forms::Label&>(c).Caption(); break;
        case Kind::Frame: j["caption"] = static_cast<const forms::Frame&>(c).Caption(); break;
        case Kind::Button: j["caption"] = static_cast<const forms::Button&>(c).Caption(); break;
        case Kind::TabStrip: {
            const auto& strip = static_cast<const forms::TabStrip&>(c);
            // Here "caption" is an array with one text per tab, where other kinds have a single
            // string.
            Json captions = Json::array();
            for (int t = 1; t <= strip.TabCount(); ++t) captions.push_back(strip.TabAt(t).caption);
            j["caption"] = captions;
            j["selectedTab"] = strip.SelectedIndex();
            j["helpContext"] = strip.helpContextId;
            break;
        }
        case Kind::ListView: {
            const auto& list = static_cast<const forms::ListView&>(c);
            Json rows = Json::array();
            // List rows count from 1; each becomes an array of its text and its first two
            // sub-items.
            for (int r = 1; r <= list.RowCount(); ++r)
                rows.push_back({list.RowAt(r).text, list.SubItem(r, 1), list.SubItem(r, 2)});
            j["rows"] = rows;
            j["current"] = list.CurrentRow();
            j["selected"] = list.SelectedRow();
            break;
        }
        case Kind::Grid: {
            const auto& grid = static_cast<const forms::Grid&>(c);
            Json cells = Json::array(), grey = Json::array();
            // Grid cells count from 0, unlike list rows, so a pair [2, 1] in "grey" is also the
            // place of that cell's text in "cells".
            for (int r = 0; r < grid.Rows(); ++r) {
                Json row = Json::array();
                for (int col = 0; col < grid.Cols(); ++col) {
                    row.push_back(grid.TextMatrix(r, col));
                    if (grid.CellBackColorAt(r, col) == kGrey) grey.push_back({r, col});
                }
                cells.push_back(row);
            }
            j["cells"] = cells;
            j["grey"] = grey;
            j["row"] = grid.Row();
            j["col"] = grid.Col();
            break;
        }
        // Leaves before the position and font are read; the entry holds just "enabled" and
        // "visible", set above the switch.
        case Kind::Invisible: return j;
    }
    j["top"] = c.Top();
    j["left"] = c.Left();
    j["width"] = c.Width();
    j["height"] = c.Height();
    j["pointer"] = c.MousePointer();
    if (c.HasFont()) j["font"] = FontJson(c.GetFont());
    return j;
}

}  // namespace

nlohmann::ordered_json DumpControls(const forms::Form& form) {
    Json controls;
    controls["form"] = {{"caption", form.Caption()}, {"visible", form.Visible()}, {"top", form.Top()},
                        {"left", form.Left()},       {"width", form.Width()},     {"height", form.Height()},
                        {"pointer", form.MousePointer()}, {"font", FontJson(form.GetFont())}};
    // The name is the key, so two controls of one name would leave one entry, the later one's.
    for (const forms::Control* c : form.Controls()) controls[c->Name()] = ControlJson(*c);
    return controls;
}

}  // namespace session
