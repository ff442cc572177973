/*
 * Plays a parsed list of actions on a form's real windows, pumping messages after each action so
 * that its effects have landed before the next one starts. The position next_ outlives each call:
 * Drive moves it forward, and LogLeftovers takes what remains, so that call belongs after the last
 * Drive. A script error ends the run and is kept as text in failure_.
 */
#include "addin/Win32.h"

#include "addin/WindowScript.h"

#include "addin/WindowGestures.h"

#include "session/Gestures.h"
#include "platform/win32/Com.h"
#include "platform/win32/view/Win32View.h"

#include <cstdlib>

namespace library {

void WindowScript::Screenshot(forms::Form& form) {
    const wchar_t* folder = _wgetenv(L"SYMPROPS_SCREENSHOTS");
    if (!folder || !*folder) return;
    auto* strip = dynamic_cast<forms::TabStrip*>(form.Find("tabSymBehavior"));
    if (!strip || !form.Visible()) return;
    // A moment for the window manager and the server to show the new page.
    for (int i = 0; i < 10; ++i) {
        view_.Pump();
        Sleep(20);
    }
    view_.Capture(std::wstring(folder) + L"\\tab-" + std::to_wstring(strip->SelectedIndex()) + L".png");
}

void WindowScript::Drive(forms::Form& form) {
    WindowGestures target(form, view_);
    session::GestureRunner gestures(form, target, log_, [this](const std::string& path) { ui_.QueueFile(path); },
                                    scriptName_);
    // The script gives each key's characters itself.
    view_.SetTranslateKeys(false);
    try {
        view_.Pump();
        Screenshot(form);
        // Visibility is tested first because any action may hide the form. next_ moves on before
        // the action runs, so one that throws is not later logged as ignored.
        while (form.Visible() && next_ < actions_.size()) {
            const session::Action& action = actions_[next_++];
            gestures.Run(action);
            view_.Pump();
            if (action.verb == "tab" || action.verb == "key") Screenshot(form);
        }
        if (form.Visible()) {
            if (forms::Control* cancel = form.Find("cmdCancel"); cancel && cancel->Click) cancel->Click();
        }
    } catch (const session::ScriptError& e) {
        failure_ = e.what();
    }
    view_.SetTranslateKeys(true);
    form.Hide();
}

void WindowScript::LogLeftovers() {
    for (; next_ < actions_.size(); ++next_) session::LogIgnored(log_, actions_[next_], "the dialog is not shown");
}

}  // namespace library
