// The script's verbs: each handler checks its words against the form, then
// hands the gesture to the target. Nothing here knows how a gesture is
// performed, so the same table drives the model and the real windows.
#include "session/Gestures.h"

#include "session/Dump.h"
#include "base/Text.h"
#include "platform/Platform.h"

#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

namespace session {

// Reads the form model directly; the runner reaches it through the target, like any other gesture.
nlohmann::ordered_json HeadlessGestures::Dump() { return DumpControls(form_); }

namespace {
// A number as a script writes one: digits only, no sign, and never wrapped
// (atoi would take 4294967297 for 1). Nothing for any other word.
std::optional<int> Whole(const std::string& word) {
    if (word.empty()) return std::nullopt;
    long long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value never exceeds the int range before the next
        // multiplication and cannot overflow long long. 4294967297 is refused at its tenth digit,
        // when 429496729 * 10 + 7 passes 2147483647.
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return static_cast<int>(value);
}
}  // namespace

// For a gesture that is well written but cannot be carried out now. The script goes on, whereas
// GestureRunner::Fail throws.
void LogIgnored(SessionLog& log, const Action& action, const std::string& why) {
    log.Write({{"event", "ignored"}, {"line", action.line}, {"action", action.text}, {"reason", why}});
}

// Splits at '+': the last part is the key and the parts before it are modifiers, in any order.
// "Ctrl+Shift+C" gives key code 67 with the Ctrl and Shift masks. The two results count only when
// true is returned, since shift may already be changed when a later part is refused.
bool ParseKeys(const std::string& keys, int& keyCode, int& shift) {
    static const std::map<std::string, int> named = {
        {"tab", forms::kKeyTab}, {"enter", forms::kKeyReturn}, {"escape", forms::kKeyEscape},
        {"esc", forms::kKeyEscape}, {"space", forms::kKeySpace}, {"backspace", forms::kKeyBack},
        {"delete", 46}, {"home", 36}, {"end", 35}, {"left", 37}, {"up", 38}, {"right", 39},
        {"down", 40}, {"pageup", 33}, {"pagedown", 34}};
    std::stringstream words(keys);
    std::vector<std::string> parts;
    for (std::string part; std::getline(words, part, '+');) parts.push_back(base::ToLower(part));
    // Empty input yields no part at all, and parts.back() below needs one.
    if (parts.empty()) return false;
    shift = 0;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == "ctrl") shift |= forms::kCtrlMask;
        else if (parts[i] == "shift") shift |= forms::kShiftMask;
        else if (parts[i] == "alt") shift |= forms::kAltMask;
        else return false;
    }
    const std::string& last = parts.back();
    if (auto it = named.find(last); it != named.end()) {
        keyCode = it->second;
    } else if (last.size() >= 2 && last[0] == 'f' && std::isdigit(static_cast<unsigned char>(last[1]))) {
        // "f5" gives 111 + 5 = 116; "f13" and "f1x" are refused. A lone "f" is too short for this
        // branch and is taken as the letter.
        const auto n = Whole(last.substr(1));
        if (!n || *n < 1 || *n > 12) return false;
        keyCode = 111 + *n;
    } else if (last.size() == 1 && std::isalnum(static_cast<unsigned char>(last[0]))) {
        // Parts were lowered above, while letter key codes are the capitals: "c" must become 67,
        // the 'C' that RowClipboardKeyOf compares with.
        keyCode = std::toupper(static_cast<unsigned char>(last[0]));
    } else {
        return false;
    }
    return true;
}

// Each entry holds the word, the fewest and most arguments, and the handler. The handlers index
// action.args without a check of their own, so the counts here must cover what they read. The
// table is static, which keeps the pointers from FindVerb valid.
const std::vector<GestureRunner::Verb>& GestureRunner::Verbs() {
    static const std::vector<Verb> verbs = {
        {"tab", 1, 1, &GestureRunner::Tab},
        {"click", 1, 1, &GestureRunner::ClickControl},
        {"focus", 1, 1, &GestureRunner::FocusControl},
        {"type", 2, 2, &GestureRunner::TypeText},
        {"set", 2, 2, &GestureRunner::SetText},
        {"select", 2, 2, &GestureRunner::SelectEntry},
        {"key", 1, 1, &GestureRunner::PressKeys},
        {"row", 1, 1, &GestureRunner::ClickRow},
        {"drag", 2, 2, &GestureRunner::DragRow},
        {"cell", 3, 3, &GestureRunner::ClickCell},
        {"clipboard", 1, 1, &GestureRunner::SetClipboard},
        {"file", 0, 1, &GestureRunner::AnswerFile},
        {"close", 0, 0, &GestureRunner::CloseForm},
        {"dump", 0, 0, &GestureRunner::DumpState},
    };
    return verbs;
}

const GestureRunner::Verb* GestureRunner::FindVerb(const std::string& name) {
    for (const Verb& verb : Verbs())
        if (name == verb.name) return &verb;
    return nullptr;
}

// Looks the verb up, checks the argument count, then calls the handler. Fail throws, so a null
// verb is never followed.
void GestureRunner::Run(const Action& action) {
    const Verb* verb = FindVerb(action.verb);
    if (!verb) Fail(action, "unknown action '" + action.verb + "'");
    if (action.args.size() < verb->minArgs || action.args.size() > verb->maxArgs)
        Fail(action, "'" + action.verb + "' has the wrong number of arguments");
    (this->*verb->handler)(action);
}

// Never returns. Named, NamedAs and RowOf depend on that, as they use the checked value straight
// after the call. The message starts with the script's name and line, as in "name:12: ".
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
    // The kind is checked before the cast, which would otherwise treat one control type as
    // another.
    if (control.GetKind() != kind) Fail(action, "'" + name + "' cannot take '" + action.verb + "'");
    return static_cast<T&>(control);
}

// A disabled or hidden control is no script error: the gesture is logged as ignored and the
// handler does nothing more.
bool GestureRunner::Usable(const Action& action, forms::Control& control) {
    if (control.Usable()) return true;
    LogIgnored(log_, action, control.Name() + " is disabled or hidden");
    return false;
}

// Rows count from 1, so "0" fails just as a number past the last row does.
int GestureRunner::RowOf(const Action& action, forms::ListView& list, const std::string& word) {
    const auto row = Whole(word);
    if (!row || *row < 1 || *row > list.RowCount()) Fail(action, list.Name() + " has no row " + word);
    return *row;
}

// ------------------------------------------------------------------ verbs

void GestureRunner::Tab(const Action& action) {
    auto& strip = NamedAs<forms::TabStrip>(action, "tabSymBehavior", forms::Kind::TabStrip);
    const auto n = Whole(action.args[0]);
    // Checked before Usable, so a wrong tab number stops the script even while the strip is
    // disabled.
    if (!n || *n < 1 || *n > strip.TabCount()) Fail(action, "there is no tab " + action.args[0]);
    if (Usable(action, strip)) target_.SelectTab(strip, *n);
}

void GestureRunner::ClickControl(const Action& action) {
    forms::Control& control = Named(action, action.args[0]);
    if (Usable(action, control)) target_.Click(control);
}

void GestureRunner::FocusControl(const Action& action) {
    forms::Control& control = Named(action, action.args[0]);
    if (!control.CanFocus()) Fail(action, "'" + action.args[0] + "' cannot take the focus");
    if (Usable(action, control)) target_.Focus(control);
}

void GestureRunner::TypeText(const Action& action) {
    forms::Control& control = Named(action, action.args[0]);
    // Usable comes before the kind check here, so typing into a disabled button is logged as
    // ignored and not raised as an error.
    if (!Usable(action, control)) return;
    if (control.GetKind() != forms::Kind::TextBox && control.GetKind() != forms::Kind::ComboBox)
        Fail(action, "cannot type into '" + control.Name() + "'");
    target_.Type(control, action.args[1]);
}

void GestureRunner::SetText(const Action& action) {
    forms::Control& control = Named(action, action.args[0]);
    if (!Usable(action, control)) return;
    // Stricter than TypeText, which takes a combo box of any style: here it must be a
    // DropDownCombo.
    const bool takesText =
        control.GetKind() == forms::Kind::TextBox ||
        (control.GetKind() == forms::Kind::ComboBox &&
         static_cast<forms::ComboBox&>(control).Style() == forms::ComboStyle::DropDownCombo);
    if (!takesText) Fail(action, "cannot set the text of '" + action.args[0] + "'");
    target_.Paste(control, action.args[1]);
}

void GestureRunner::SelectEntry(const Action& action) {
    const auto& a = action.args;
    auto& combo = NamedAs<forms::ComboBox>(action, a[0], forms::Kind::ComboBox);
    int index = -1;
    // "#2" means the entry with index 2, counted from 0, and "#x" becomes -1 and fails below. An
    // entry whose own text starts with '#' and goes on can therefore be chosen by index only. A
    // lone "#" is compared as text.
    if (a[1].size() > 1 && a[1][0] == '#') {
        index = Whole(a[1].substr(1)).value_or(-1);
    } else {
        // The loop runs to the end, so among entries with equal text the last one is selected.
        for (int i = 0; i < combo.ListCount(); ++i)
            if (combo.Items()[static_cast<std::size_t>(i)] == a[1]) index = i;
    }
    if (index < 0 || index >= combo.ListCount()) Fail(action, "'" + a[0] + "' has no entry " + a[1]);
    if (Usable(action, combo)) target_.SelectEntry(combo, index);
}

void GestureRunner::PressKeys(const Action& action) {
    int keyCode = 0, shift = 0;
    if (!ParseKeys(action.args[0], keyCode, shift)) Fail(action, "unknown key '" + action.args[0] + "'");
    // Keys go to the target without naming a control, so there is no Usable test.
    target_.Key(keyCode, shift);
}

void GestureRunner::ClickRow(const Action& action) {
    auto& list = NamedAs<forms::ListView>(action, "lvwCustomProps", forms::Kind::ListView);
    const int row = RowOf(action, list, action.args[0]);
    if (Usable(action, list)) target_.ClickRow(list, row);
}

void GestureRunner::DragRow(const Action& action) {
    auto& list = NamedAs<forms::ListView>(action, "lvwCustomProps", forms::Kind::ListView);
    if (!Usable(action, list)) return;
    const int from = RowOf(action, list, action.args[0]);
    const std::string& to = action.args[1];
    forms::DropPoint drop;
    // The three fixed words are tried first, then a leading digit, then a control's name. "3x" is
    // thus a bad row number and fails; it is never looked up as a control.
    if (to == "end") {
        drop.where = forms::DropPoint::Where::End;
    } else if (to == "header") {
        drop.where = forms::DropPoint::Where::Header;
    } else if (to == "form") {
        drop.where = forms::DropPoint::Where::Form;
    } else if (!to.empty() && std::isdigit(static_cast<unsigned char>(to[0]))) {
        drop.where = forms::DropPoint::Where::Row;
        drop.row = RowOf(action, list, to);
    } else {
        drop.where = forms::DropPoint::Where::Control;
        drop.control = &Named(action, to);
    }
    target_.Drag(list, from, drop);
}

void GestureRunner::ClickCell(const Action& action) {
    const auto& a = action.args;
    auto& grid = NamedAs<forms::Grid>(action, a[0], forms::Kind::Grid);
    // Cells count from 0. Whole gives no negative numbers, so just the upper bound needs a test:
    // with 3 rows, 0 to 2 pass.
    const auto r = Whole(a[1]), c = Whole(a[2]);
    if (!r || !c || *r >= grid.Rows() || *c >= grid.Cols())
        Fail(action, "'" + a[0] + "' has no cell " + a[1] + " " + a[2]);
    if (Usable(action, grid)) target_.ClickCell(grid, *r, *c);
}

// What another program copied: the text alone, as a spreadsheet puts it.
void GestureRunner::SetClipboard(const Action& action) {
    platform::ClipboardApi* clipboard = platform::Current().clipboard;
    if (!clipboard || !clipboard->Set(action.args[0], {})) LogIgnored(log_, action, "the clipboard cannot be had");
}

void GestureRunner::AnswerFile(const Action& action) {
    // "file" without an argument passes on an empty string; with no callback set the verb does
    // nothing.
    if (fileAnswer_) fileAnswer_(action.args.empty() ? std::string() : action.args[0]);
}

void GestureRunner::CloseForm(const Action&) { target_.Close(); }

void GestureRunner::DumpState(const Action& action) {
    platform::ClipboardApi* clipboard = platform::Current().clipboard;
    // No clipboard, no text on it and an empty text all appear as "" in the log.
    std::optional<std::string> text = clipboard ? clipboard->Text() : std::nullopt;
    log_.Write({{"event", "dump"}, {"line", action.line}, {"controls", target_.Dump()}, {"clipboard", text.value_or("")}});
}

}  // namespace session
