// The sessions a runner drives inside the library (ISessionDriver): a
// script played on the real windows, or a person at them, each with its log
// going to the runner's sink. Not used when the host itself runs the command.
#pragma once

#include "platform/win32/Win32.h"

#include "addin/driver/WindowGestures.h"
#include "platform/Platform.h"
#include "platform/portable/HeadlessScreen.h"
#include "platform/win32/Com.h"
#include "platform/win32/HostContract.h"
#include "view/Win32View.h"
#include "session/HeadlessUi.h"
#include "session/Script.h"
#include "session/ScriptDriver.h"
#include "session/SessionLog.h"

#include <memory>
#include <string>
#include <vector>

namespace library {

// A session played from a script inside the library, on the real windows:
// message boxes and the file-open dialog are answered as the script says
// and logged, the log lines go to the runner's sink. The screen the dialog
// is placed on is the one the native runner gives (1280 x 1024, its main
// window 1024 x 768 at the origin), so both runners centre and log the
// dialog alike.
struct DrivenSession {
    static constexpr std::int64_t kMainWindow = 0x10010;

    DrivenSession(std::vector<session::Action> actions, std::string scriptName, contract::ISessionLogSink* sink_,
                  platform::win32::view::Win32View& view_)
        : view(view_),
          sink(sink_),
          log([this](const std::string& line) {
              platform::win32::Bstr text(line);
              sink->WriteLine(text.get());
          }),
          ui(log),
          driver(std::move(actions), std::move(scriptName), log, ui) {
        driver.SetTargetFactory([this](forms::Form& form) { return std::make_unique<WindowGestures>(form, view); });
        // A script starts from an empty clipboard, as a portable session's does.
        if (platform::ClipboardApi* clipboard = platform::Current().clipboard) clipboard->Set("", {});
        screen.AddWindow(kMainWindow, {0, 0, 1024, 768});
        view.SetDriver([this](forms::Form& form) { driver.Drive(form); });
    }
    ~DrivenSession() { view.SetDriver(nullptr); }

    // After the class is gone: what the script still held, or why it stopped.
    void Finish() {
        if (const auto& failure = driver.Failure()) {
            platform::win32::Bstr text(*failure);
            sink->ScriptFailed(text.get());
        } else {
            driver.LogLeftovers();
        }
    }

    platform::win32::view::Win32View& view;
    platform::win32::com_ptr<contract::ISessionLogSink> sink;
    session::SessionLog log;
    session::HeadlessUi ui;
    session::ScriptDriver driver;
    platform::portable::HeadlessScreen screen;
};

// A person's session that a runner logs: every box and dialog is the
// platform's own, and what the library logs (the help it opens) goes to the
// runner's sink, as in a scripted session.
class PersonUi : public platform::UiApi {
public:
    PersonUi(session::SessionLog& log, platform::UiApi& real) : log_(log), real_(real) {}
    int MessageBox(const std::string& text, const std::string& title, int style) override {
        return real_.MessageBox(text, title, style);
    }
    std::string OpenFile(const std::string& filter, const std::string& title, const std::string& initial) override {
        return real_.OpenFile(filter, title, initial);
    }
    void HtmlHelp(std::int64_t caller, const std::string& file, int command, int topic) override {
        log_.Write({{"event", "help"}, {"file", file}, {"command", command}, {"topic", topic}});
        real_.HtmlHelp(caller, file, command, topic);
    }
    std::string StockGuiFontFace() override { return real_.StockGuiFontFace(); }

private:
    session::SessionLog& log_;
    platform::UiApi& real_;
};

struct PersonSession {
    PersonSession(contract::ISessionLogSink* sink_, platform::UiApi& real)
        : sink(sink_),
          log([this](const std::string& line) {
              platform::win32::Bstr text(line);
              sink->WriteLine(text.get());
          }),
          ui(log, real) {}
    platform::win32::com_ptr<contract::ISessionLogSink> sink;
    session::SessionLog log;
    PersonUi ui;
};

}  // namespace library
