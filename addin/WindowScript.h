// Plays a script's actions inside the modal show of the real dialog: each
// action, then every message it caused, so the windows show each step. With
// SYMPROPS_SCREENSHOTS=DIR in the environment, every tab the script shows is
// saved as DIR/tab-N.png.
#pragma once

#include "session/HeadlessUi.h"
#include "session/Script.h"
#include "session/SessionLog.h"

#include "forms/Form.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::win32::view {
class Win32View;
}

namespace library {

class WindowScript {
public:
    WindowScript(std::vector<session::Action> actions, std::string scriptName, session::SessionLog& log,
                 session::HeadlessUi& ui, platform::win32::view::Win32View& view)
        : actions_(std::move(actions)), scriptName_(std::move(scriptName)), log_(log), ui_(ui), view_(view) {}

    // The modal loop: actions until the form is hidden; a script that ends
    // with the dialog shown ends as Cancel would.
    void Drive(forms::Form& form);
    // The actions left once the session is over, logged as ignored.
    void LogLeftovers();
    const std::optional<std::string>& Failure() const { return failure_; }

private:
    void Screenshot(forms::Form& form);

    std::vector<session::Action> actions_;
    std::string scriptName_;
    session::SessionLog& log_;
    session::HeadlessUi& ui_;
    platform::win32::view::Win32View& view_;
    std::size_t next_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace library
