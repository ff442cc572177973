// Carries out one scripted action as the user's own gesture, with every
// event that gesture raises, in the order the toolkit raises them.
#pragma once

#include "forms/Form.h"
#include "session/HeadlessUi.h"
#include "session/Script.h"
#include "session/SessionLog.h"

namespace session {

// An action that did nothing, with the reason.
void LogIgnored(SessionLog& log, const Action& action, const std::string& why);

class GestureRunner {
public:
    GestureRunner(forms::Form& form, SessionLog& log, HeadlessUi& ui, std::string scriptName)
        : form_(form), log_(log), ui_(ui), scriptName_(std::move(scriptName)) {}
    // Throws ScriptError naming the script and line for a control or entry
    // that does not exist.
    void Run(const Action& action);

private:
    forms::Control& Named(const Action& action, const std::string& name);
    template <class T>
    T& NamedAs(const Action& action, const std::string& name, forms::Kind kind);
    [[noreturn]] void Fail(const Action& action, const std::string& message);
    bool Usable(const Action& action, forms::Control& control);
    void Focus(forms::Control& control);
    void Click(forms::Control& control);
    void Key(int keyCode, int shift, int keyAscii);
    void TypeText(const Action& action, forms::Control& control, const std::string& text);
    void Drag(const Action& action);

    forms::Form& form_;
    SessionLog& log_;
    HeadlessUi& ui_;
    std::string scriptName_;
};

}  // namespace session
