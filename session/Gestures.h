// Carries out one scripted action as the user's own gesture. The runner is
// one table of verb, arguments and handler; a handler checks the action
// against the form (a control that does not exist is a script error, one
// that is disabled or hidden is logged as ignored) and hands the gesture to
// a GestureTarget, which performs it: on the model directly (headless), or
// as real input to real windows.
#pragma once

#include "forms/Form.h"
#include "forms/UserInput.h"
#include "session/Script.h"
#include "session/SessionLog.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace session {

// Performs the gestures the runner has checked.
class GestureTarget {
public:
    virtual ~GestureTarget() = default;
    virtual void Click(forms::Control& control) = 0;
    virtual void Focus(forms::Control& control) = 0;
    virtual void Key(int keyCode, int shift) = 0;
    // Focus the text box or combo, then type the text key by key.
    virtual void Type(forms::Control& control, const std::string& text) = 0;
    // Focus the text box or combo, select all its text, paste over it.
    virtual void Paste(forms::Control& control, const std::string& text) = 0;
    virtual void SelectEntry(forms::ComboBox& combo, int index) = 0;  // 0-based
    virtual void SelectTab(forms::TabStrip& strip, int index) = 0;    // 1-based
    virtual void ClickRow(forms::ListView& list, int row) = 0;        // 1-based
    virtual void Drag(forms::ListView& list, int fromRow, const forms::DropPoint& to) = 0;
    virtual void ClickCell(forms::Grid& grid, int row, int col) = 0;
    // Close from the title bar.
    virtual void Close() = 0;
    // The `controls` object of a `dump` line.
    virtual nlohmann::ordered_json Dump() = 0;
};

// The gestures on the toolkit model itself, through forms' user-input entry
// points; the dump reads the model.
class HeadlessGestures : public GestureTarget {
public:
    explicit HeadlessGestures(forms::Form& form) : form_(form) {}
    void Click(forms::Control& control) override { forms::UserClick(control); }
    void Focus(forms::Control& control) override { forms::UserFocus(control); }
    void Key(int keyCode, int shift) override { forms::UserKey(form_, keyCode, shift); }
    void Type(forms::Control& control, const std::string& text) override { forms::UserType(control, text); }
    void Paste(forms::Control& control, const std::string& text) override { forms::UserPaste(control, text); }
    void SelectEntry(forms::ComboBox& combo, int index) override { forms::UserSelectEntry(combo, index); }
    void SelectTab(forms::TabStrip& strip, int index) override { forms::UserSelectTab(strip, index); }
    void ClickRow(forms::ListView& list, int row) override { forms::UserClickRow(list, row); }
    void Drag(forms::ListView& list, int fromRow, const forms::DropPoint& to) override {
        forms::UserDragRow(list, fromRow, to);
    }
    void ClickCell(forms::Grid& grid, int row, int col) override { forms::UserClickCell(grid, row, col); }
    void Close() override { forms::UserClose(form_); }
    nlohmann::ordered_json Dump() override;

private:
    forms::Form& form_;
};

// An action that did nothing, with the reason.
void LogIgnored(SessionLog& log, const Action& action, const std::string& why);

// Parses `key` words such as "ctrl+shift+tab", "f1", "a"; false for an unknown key.
bool ParseKeys(const std::string& keys, int& keyCode, int& shift);

class GestureRunner {
public:
    // The `file` action's answer for the next file-open dialog ("" for Cancel).
    using FileAnswer = std::function<void(const std::string& path)>;
    struct Verb {
        const char* name;
        std::size_t minArgs, maxArgs;
        void (GestureRunner::*handler)(const Action&);
    };
    // Every verb of the script language; null for an unknown one.
    static const Verb* FindVerb(const std::string& name);

    GestureRunner(forms::Form& form, GestureTarget& target, SessionLog& log, FileAnswer fileAnswer,
                  std::string scriptName)
        : form_(form), target_(target), log_(log), fileAnswer_(std::move(fileAnswer)),
          scriptName_(std::move(scriptName)) {}
    // Throws ScriptError naming the script and line for a control or entry
    // that does not exist.
    void Run(const Action& action);

private:
    static const std::vector<Verb>& Verbs();
    void Tab(const Action& action);
    void ClickControl(const Action& action);
    void FocusControl(const Action& action);
    void TypeText(const Action& action);
    void SetText(const Action& action);
    void SelectEntry(const Action& action);
    void PressKeys(const Action& action);
    void ClickRow(const Action& action);
    void DragRow(const Action& action);
    void ClickCell(const Action& action);
    void SetClipboard(const Action& action);
    void AnswerFile(const Action& action);
    void CloseForm(const Action& action);
    void DumpState(const Action& action);

    forms::Control& Named(const Action& action, const std::string& name);
    template <class T>
    T& NamedAs(const Action& action, const std::string& name, forms::Kind kind);
    [[noreturn]] void Fail(const Action& action, const std::string& message);
    bool Usable(const Action& action, forms::Control& control);
    int RowOf(const Action& action, forms::ListView& list, const std::string& word);

    forms::Form& form_;
    GestureTarget& target_;
    SessionLog& log_;
    FileAnswer fileAnswer_;
    std::string scriptName_;
};

}  // namespace session
