#include "session/ScriptDriver.h"

#include "ground/ErrorReporting.h"

namespace session {

void ScriptDriver::Drive(forms::Form& form) {
    std::unique_ptr<GestureTarget> target =
        targetFactory_ ? targetFactory_(form) : std::make_unique<HeadlessGestures>(form);
    GestureRunner gestures(form, *target, log_, [this](const std::string& path) { ui_.QueueFile(path); }, scriptName_);
    try {
        while (form.Visible() && next_ < actions_.size()) {
            const Action& action = actions_[next_++];
            try {
                gestures.Run(action);
            } catch (const ScriptError& e) {
                // After a reported failure the dialog may lack what the script
                // names (a list a failed start-up left empty): that is the
                // failure's doing, already told, not the script's fault.
                if (command::ReportCount() == reportsAtStart_) throw;
                std::string why = e.what();
                const std::string where = scriptName_ + ":" + std::to_string(action.line) + ": ";
                if (why.rfind(where, 0) == 0) why = why.substr(where.size());
                LogIgnored(log_, action, "after a reported failure: " + why);
            }
        }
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
