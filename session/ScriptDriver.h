// Plays a script's actions as the user inside the modal show of the dialog,
// for every runner: the native one and the library under the Windows host.
#pragma once

#include "forms/Form.h"
#include "session/Gestures.h"
#include "session/HeadlessUi.h"
#include "session/Script.h"
#include "session/SessionLog.h"
#include "ground/ErrorReporting.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace session {

class ScriptDriver {
public:
    ScriptDriver(std::vector<Action> actions, std::string scriptName, SessionLog& log, HeadlessUi& ui)
        : actions_(std::move(actions)), scriptName_(std::move(scriptName)), log_(log), ui_(ui) {}

    // What performs the gestures on the shown form; the model itself
    // (HeadlessGestures) unless a view sets another.
    using TargetFactory = std::function<std::unique_ptr<GestureTarget>(forms::Form&)>;
    void SetTargetFactory(TargetFactory factory) { targetFactory_ = std::move(factory); }

    // The modal loop: actions until the form is hidden; a script that ends
    // with the dialog shown ends as Cancel would.
    void Drive(forms::Form& form);
    // The actions left once the session is over, logged as ignored.
    void LogLeftovers();
    // The script error that stopped the session, if one did.
    const std::optional<std::string>& Failure() const { return failure_; }

private:
    std::vector<Action> actions_;
    std::string scriptName_;
    SessionLog& log_;
    HeadlessUi& ui_;
    std::size_t next_ = 0;
    std::uint64_t reportsAtStart_ = command::ReportCount();  // reports before the session
    std::optional<std::string> failure_;
    TargetFactory targetFactory_;
};

}  // namespace session
