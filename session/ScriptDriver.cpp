#include "session/ScriptDriver.h"

namespace session {

void ScriptDriver::Drive(forms::Form& form) {
    std::unique_ptr<GestureTarget> target =
        targetFactory_ ? targetFactory_(form) : std::make_unique<HeadlessGestures>(form);
    GestureRunner gestures(form, *target, log_, [this](const std::string& path) { ui_.QueueFile(path); }, scriptName_);
    try {
        while (form.Visible() && next_ < actions_.size()) gestures.Run(actions_[next_++]);
        if (form.Visible()) {
            if (forms::Control* cancel = form.Find("cmdCancel"); cancel && cancel->Click) cancel->Click();
        }
    } catch (const ScriptError& e) {
        failure_ = e.what();
    }
    // Whatever the script did, the modal show ends here.
    form.Hide();
}

void ScriptDriver::LogLeftovers() {
    for (; next_ < actions_.size(); ++next_) LogIgnored(log_, actions_[next_], "the dialog is not shown");
}

}  // namespace session
