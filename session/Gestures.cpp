#include "session/Gestures.h"

#include "session/Dump.h"
#include "base/Text.h"

#include <cctype>
#include <map>
#include <sstream>

namespace session {
namespace {

constexpr int kLeftButton = 1;
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

struct KeyStroke {
    int code = 0;
    int shift = 0;
    int ascii = 0;  // the KeyPress character, 0 for none
};

bool ParseKey(const std::string& keys, KeyStroke& key) {
    static const std::map<std::string, int> named = {
        {"tab", 9},     {"enter", 13}, {"escape", 27}, {"esc", 27},    {"space", 32},  {"backspace", 8},
        {"delete", 46}, {"home", 36},  {"end", 35},    {"left", 37},   {"up", 38},     {"right", 39},
        {"down", 40},   {"pageup", 33}, {"pagedown", 34}};
    std::stringstream words(keys);
    std::string part;
    std::vector<std::string> parts;
    while (std::getline(words, part, '+')) parts.push_back(base::ToLower(part));
    if (parts.empty()) return false;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == "ctrl") key.shift |= kCtrl;
        else if (parts[i] == "shift") key.shift |= kShift;
        else if (parts[i] == "alt") key.shift |= kAlt;
        else return false;
    }
    const std::string& last = parts.back();
    if (auto it = named.find(last); it != named.end()) {
        key.code = it->second;
        if (key.code == 13 || key.code == 8 || key.code == 27 || key.code == 32) key.ascii = key.code;
    } else if (last.size() >= 2 && last[0] == 'f' && std::isdigit(static_cast<unsigned char>(last[1]))) {
        const int n = std::stoi(last.substr(1));
        if (n < 1 || n > 12) return false;
        key.code = 111 + n;
    } else if (last.size() == 1 && std::isalnum(static_cast<unsigned char>(last[0]))) {
        key.code = std::toupper(static_cast<unsigned char>(last[0]));
        key.ascii = (key.shift & kShift) ? key.code : last[0];
    } else {
        return false;
    }
    if (key.shift & (kCtrl | kAlt)) key.ascii = 0;
    return true;
}

// The virtual key of a typed character; 0 where the keyboard has none.
int KeyCodeOf(const std::string& character) {
    if (character.size() != 1) return 0;
    const unsigned char c = static_cast<unsigned char>(character[0]);
    if (std::isalnum(c)) return std::toupper(c);
    switch (c) {
        case ' ': return 32;
        case '-': return 189;
        case '.': return 190;
        case ',': return 188;
        case '+': return 187;
        default: return 0;
    }
}

}  // namespace

void GestureRunner::Fail(const Action& action, const std::string& message) {
    throw ScriptError(scriptName_ + ":" + std::to_string(action.line) + ": " + message);
}

forms::Control& GestureRunner::Named(const Action& action, const std::string& name) {
    forms::Control* control = form_.Find(name);
    if (!control) Fail(action, "no control named '" + name + "'");
    return *control;
}

template <class T>
T& GestureRunner::NamedAs(const Action& action, const std::string& name, forms::Kind kind) {
    forms::Control& control = Named(action, name);
    if (control.GetKind() != kind) Fail(action, "'" + name + "' cannot take '" + action.verb + "'");
    return static_cast<T&>(control);
}

void LogIgnored(SessionLog& log, const Action& action, const std::string& why) {
    log.Write({{"event", "ignored"}, {"line", action.line}, {"action", action.text}, {"reason", why}});
}

bool GestureRunner::Usable(const Action& action, forms::Control& control) {
    if (control.Usable()) return true;
    LogIgnored(log_, action, control.Name() + " is disabled or hidden");
    return false;
}

void GestureRunner::Focus(forms::Control& control) {
    if (control.CanFocus()) form_.SetFocusTo(&control);
}

void GestureRunner::Key(int keyCode, int shift, int keyAscii) {
    forms::Control* target = form_.ActiveControl();
    if (form_.keyPreview && form_.KeyDown) form_.KeyDown(keyCode, shift);
    if (target && target->KeyDown) target->KeyDown(keyCode, shift);
    if (keyAscii) {
        if (target && target->KeyPress) target->KeyPress(keyAscii);
        if (keyAscii && target) {
            const std::string ch(1, static_cast<char>(keyAscii));
            if (keyAscii >= 32) {
                if (auto* box = dynamic_cast<forms::TextBox*>(target)) box->ReplaceSelection(ch);
                if (auto* combo = dynamic_cast<forms::ComboBox*>(target)) combo->ReplaceSelection(ch);
            } else if (keyAscii == 8) {
                if (auto* box = dynamic_cast<forms::TextBox*>(target)) {
                    if (box->SelLength() == 0 && box->SelStart() > 0) {
                        box->SetSelStart(box->SelStart() - 1);
                        box->SetSelLength(1);
                    }
                    box->ReplaceSelection("");
                }
            }
        }
    }
    if (form_.keyPreview && form_.KeyUp) form_.KeyUp(keyCode, shift);
    if (target && target->KeyUp) target->KeyUp(keyCode, shift);
}

void GestureRunner::TypeText(const Action& action, forms::Control& control, const std::string& text) {
    if (control.GetKind() != forms::Kind::TextBox && control.GetKind() != forms::Kind::ComboBox)
        Fail(action, "cannot type into '" + control.Name() + "'");
    Focus(control);
    const int n = base::CharCount(text);
    for (int i = 0; i < n; ++i) {
        const std::string ch = base::CharSlice(text, i, 1);
        // A character outside ASCII reaches KeyPress as 0 and is inserted as typed.
        const int code = KeyCodeOf(ch);
        if (form_.keyPreview && form_.KeyDown) form_.KeyDown(code, 0);
        if (control.KeyDown) control.KeyDown(code, 0);
        int ascii = ch.size() == 1 ? static_cast<unsigned char>(ch[0]) : 0;
        const bool ascii7 = ch.size() == 1;
        if (control.KeyPress) control.KeyPress(ascii);
        if (!ascii7 || ascii != 0) {
            const std::string insert = ascii7 ? std::string(1, static_cast<char>(ascii)) : ch;
            if (auto* box = dynamic_cast<forms::TextBox*>(&control)) box->ReplaceSelection(insert);
            else static_cast<forms::ComboBox&>(control).ReplaceSelection(insert);
        }
        if (form_.keyPreview && form_.KeyUp) form_.KeyUp(code, 0);
        if (control.KeyUp) control.KeyUp(code, 0);
    }
}

void GestureRunner::Click(forms::Control& control) {
    Focus(control);
    forms::MouseArgs args{kLeftButton, 0, 30, 30};
    if (control.MouseDown) control.MouseDown(args);
    if (control.MouseUp) control.MouseUp(args);
    switch (control.GetKind()) {
        case forms::Kind::CheckBox: {
            auto& box = static_cast<forms::CheckBox&>(control);
            box.SetValue(box.Value() ? 0 : 1);
            break;
        }
        case forms::Kind::OptionButton: static_cast<forms::OptionButton&>(control).SetValue(true); break;
        default:
            if (control.Click) control.Click();
    }
}

void GestureRunner::Drag(const Action& action) {
    auto& list = NamedAs<forms::ListView>(action, "lvwCustomProps", forms::Kind::ListView);
    if (!Usable(action, list)) return;
    const int from = std::atoi(action.args[0].c_str());
    if (from < 1 || from > list.RowCount()) Fail(action, "lvwCustomProps has no row " + action.args[0]);
    forms::ListGeometry& geometry = list.Geometry();
    const auto rowY = [&](int row) { return geometry.RowTop(row) + 100; };
    Focus(list);
    list.SelectRow(from);
    forms::MouseArgs args{kLeftButton, 0, 300, rowY(from)};
    if (list.MouseDown) list.MouseDown(args);
    const std::string& to = action.args[1];
    forms::Control* over = &list;
    if (to == "end") {
        args.y = rowY(list.RowCount()) + 400;
    } else if (to == "header") {
        args.y = 60;
    } else if (!to.empty() && std::isdigit(static_cast<unsigned char>(to[0]))) {
        const int row = std::atoi(to.c_str());
        if (row < 1 || row > list.RowCount()) Fail(action, "lvwCustomProps has no row " + to);
        args.y = rowY(row);
    } else {
        over = &Named(action, to);
    }
    if (over == &list) {
        if (list.MouseMove) list.MouseMove(args);
        if (list.MouseUp) list.MouseUp(args);
        return;
    }
    forms::MouseArgs elsewhere{kLeftButton, 0, 30, 30};
    if (over->MouseMove) over->MouseMove(elsewhere);
    if (over->MouseUp) over->MouseUp(elsewhere);
}

void GestureRunner::Run(const Action& action) {
    const std::string& verb = action.verb;
    const auto& a = action.args;
    if (verb == "dump") {
        log_.Write({{"event", "dump"}, {"line", action.line}, {"controls", DumpControls(form_)}});
    } else if (verb == "file") {
        ui_.QueueFile(a.empty() ? std::string() : a[0]);
    } else if (verb == "close") {
        int cancel = 0;
        if (form_.QueryUnload) form_.QueryUnload(cancel, forms::kUnloadFormControlMenu);
        if (!cancel) form_.Hide();
    } else if (verb == "tab") {
        auto& strip = NamedAs<forms::TabStrip>(action, "tabSymBehavior", forms::Kind::TabStrip);
        const int n = std::atoi(a[0].c_str());
        if (n < 1 || n > strip.TabCount()) Fail(action, "there is no tab " + a[0]);
        if (!Usable(action, strip)) return;
        forms::MouseArgs args{kLeftButton, 0, 30, 30};
        if (strip.MouseDown) strip.MouseDown(args);
        strip.UserSelect(n);
        if (strip.MouseUp) strip.MouseUp(args);
    } else if (verb == "click") {
        forms::Control& control = Named(action, a[0]);
        if (Usable(action, control)) Click(control);
    } else if (verb == "focus") {
        forms::Control& control = Named(action, a[0]);
        if (!control.CanFocus()) Fail(action, "'" + a[0] + "' cannot take the focus");
        if (Usable(action, control)) Focus(control);
    } else if (verb == "type" || verb == "set") {
        forms::Control& control = Named(action, a[0]);
        if (!Usable(action, control)) return;
        if (verb == "type") return TypeText(action, control, a[1]);
        Focus(control);
        if (auto* box = dynamic_cast<forms::TextBox*>(&control)) {
            box->SetSelStart(0);
            box->SetSelLength(base::CharCount(box->Text()));
            box->ReplaceSelection(a[1]);
        } else if (auto* combo = dynamic_cast<forms::ComboBox*>(&control);
                   combo && combo->Style() == forms::ComboStyle::DropDownCombo) {
            combo->SetSelStart(0);
            combo->SetSelLength(base::CharCount(combo->Text()));
            combo->ReplaceSelection(a[1]);
        } else {
            Fail(action, "cannot set the text of '" + a[0] + "'");
        }
    } else if (verb == "select") {
        auto& combo = NamedAs<forms::ComboBox>(action, a[0], forms::Kind::ComboBox);
        int index = -1;
        if (a[1].size() > 1 && a[1][0] == '#') {
            index = std::atoi(a[1].c_str() + 1);
        } else {
            for (int i = 0; i < combo.ListCount(); ++i)
                if (combo.Items()[static_cast<std::size_t>(i)] == a[1]) index = i;
        }
        if (index < 0 || index >= combo.ListCount()) Fail(action, "'" + a[0] + "' has no entry " + a[1]);
        if (!Usable(action, combo)) return;
        Focus(combo);
        combo.SetListIndex(index);
    } else if (verb == "key") {
        KeyStroke key;
        if (!ParseKey(a[0], key)) Fail(action, "unknown key '" + a[0] + "'");
        if (key.code == 9 && !(key.shift & kCtrl)) {
            // Plain Tab moves the focus and reaches no handler.
            const auto& controls = form_.Controls();
            std::size_t start = 0;
            for (std::size_t i = 0; i < controls.size(); ++i)
                if (controls[i] == form_.ActiveControl()) start = i + 1;
            for (std::size_t k = 0; k < controls.size(); ++k) {
                forms::Control* next = controls[(start + k) % controls.size()];
                if (next->CanFocus() && next->Usable()) return Focus(*next);
            }
            return;
        }
        Key(key.code, key.shift, key.ascii);
        if (key.code == 13) {
            for (forms::Control* c : form_.Controls())
                if (auto* b = dynamic_cast<forms::Button*>(c); b && b->isDefault && b->Usable() && b->Click) b->Click();
        }
    } else if (verb == "row") {
        auto& list = NamedAs<forms::ListView>(action, "lvwCustomProps", forms::Kind::ListView);
        const int row = std::atoi(a[0].c_str());
        if (row < 1 || row > list.RowCount()) Fail(action, "lvwCustomProps has no row " + a[0]);
        if (!Usable(action, list)) return;
        Focus(list);
        list.SelectRow(row);
        forms::MouseArgs args{kLeftButton, 0, 300, list.Geometry().RowTop(row) + 100};
        if (list.MouseDown) list.MouseDown(args);
        if (list.MouseUp) list.MouseUp(args);
        if (list.Click) list.Click();
    } else if (verb == "drag") {
        Drag(action);
    } else if (verb == "cell") {
        auto& grid = NamedAs<forms::Grid>(action, a[0], forms::Kind::Grid);
        const int r = std::atoi(a[1].c_str()), c = std::atoi(a[2].c_str());
        if (r < 0 || r >= grid.Rows() || c < 0 || c >= grid.Cols()) Fail(action, "'" + a[0] + "' has no cell " + a[1] + " " + a[2]);
        if (!Usable(action, grid)) return;
        Focus(grid);
        grid.SelectCell(r, c);
        if (grid.Click) grid.Click();
    }
}

}  // namespace session
