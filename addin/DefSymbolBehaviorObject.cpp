#include "addin/Win32.h"

#include "addin/DefSymbolBehaviorObject.h"

#include "command/ErrorReporting.h"
#include "session/HeadlessUi.h"
#include "session/Script.h"
#include "session/ScriptDriver.h"
#include "session/SessionLog.h"
#include "platform/portable/HeadlessScreen.h"
#include "platform/win32/Com.h"
#include "platform/win32/DispatchHost.h"
#include "platform/win32/view/Win32View.h"
#include "addin/Module.h"
#include "addin/WindowGestures.h"

namespace library {

static_assert(static_cast<long>(command::DefineSymBehavior::SaveChoice::Current) == contract::kSaveCurrent &&
              static_cast<long>(command::DefineSymBehavior::SaveChoice::LastCompletedApply) ==
                  contract::kSaveLastCompletedApply &&
              static_cast<long>(command::DefineSymBehavior::SaveChoice::AsRead) == contract::kSaveAsRead &&
              static_cast<long>(command::DefineSymBehavior::SaveChoice::Nothing) == contract::kSaveNothing);

using platform::win32::Bstr;
using platform::win32::com_ptr;
using platform::win32::TranslateCurrentException;

// A session played from a script inside the library, on the real windows:
// message boxes and the file-open dialog are answered as the script says
// and logged, the log lines go to the runner's sink. The screen the dialog
// is placed on is the one the native runner gives (1280 x 1024, its main
// window 1024 x 768 at the origin), so both runners centre and log the
// dialog alike.
struct DrivenSession {
    static constexpr std::int64_t kMainWindow = 0x10010;

    DrivenSession(std::vector<session::Action> actions, std::string scriptName, contract::ISessionLogSink* sink_)
        : sink(sink_),
          log([this](const std::string& line) {
              Bstr text(line);
              sink->WriteLine(text.get());
          }),
          ui(log),
          driver(std::move(actions), std::move(scriptName), log, ui) {
        driver.SetTargetFactory([](forms::Form& form) { return std::make_unique<WindowGestures>(form, View()); });
        // A script starts from an empty clipboard, as a portable session's does.
        if (platform::ClipboardApi* clipboard = DefaultServices().clipboard) clipboard->Set("", {});
        screen.AddWindow(kMainWindow, {0, 0, 1024, 768});
        View().SetDriver([this](forms::Form& form) { driver.Drive(form); });
    }
    ~DrivenSession() { View().SetDriver(nullptr); }

    // After the class is gone: what the script still held, or why it stopped.
    void Finish() {
        if (const auto& failure = driver.Failure()) {
            Bstr text(*failure);
            sink->ScriptFailed(text.get());
        } else {
            driver.LogLeftovers();
        }
    }

    com_ptr<contract::ISessionLogSink> sink;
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
    explicit PersonSession(contract::ISessionLogSink* sink_)
        : sink(sink_),
          log([this](const std::string& line) {
              Bstr text(line);
              sink->WriteLine(text.get());
          }),
          ui(log, *DefaultServices().ui) {}
    com_ptr<contract::ISessionLogSink> sink;
    session::SessionLog log;
    PersonUi ui;
};

// A failure the host's reporter could not take goes to the debugger's
// output, and into the session log when a runner drives the session.
void ReportToDebugger(const std::string& procedure, const base::Failure& failure, const base::Failure& reporterFailure) {
    const std::string text = "tslSymbolBehavior412: unreported failure in " + procedure + ": " + failure.description + " (" +
                             std::to_string(failure.number) + "); the error reporter failed: " + reporterFailure.description;
    OutputDebugStringW(platform::win32::Wide(text).c_str());
}

// While a runner or a person's session keeps the log, an unreported failure
// goes there too.
void ReportToDebuggerAndLog(session::SessionLog& log) {
    command::SetReportFallback([&log](const std::string& procedure, const base::Failure& failure,
                                      const base::Failure& reporterFailure) {
        ReportToDebugger(procedure, failure, reporterFailure);
        log.Unreported(procedure, failure, reporterFailure);
    });
}

// Class_Initialize reports its own failures; the object counts from here.
DefSymbolBehaviorObject::DefSymbolBehaviorObject() {
    command::SetReportFallback(ReportToDebugger);
    class_ = std::make_unique<command::DefSymbolBehavior>();
    ObjectCreated();
}

DefSymbolBehaviorObject::~DefSymbolBehaviorObject() {
    try {
        // The windows go before the form they show.
        if (class_)
            if (command::DefineSymBehavior* dialog = class_->Dialog()) View().Release(*dialog);
        class_.reset();
        if (person_) {
            platform::Current().ui = DefaultServices().ui;
            command::SetReportFallback(ReportToDebugger);
            person_.reset();
        }
        if (session_) {
            session_->Finish();
            platform::Current().ui = DefaultServices().ui;
            platform::Current().screen = DefaultServices().screen;
            command::SetReportFallback(ReportToDebugger);
            session_.reset();
        }
    } catch (...) {
        // Nothing may leave the last Release.
    }
    ObjectDestroyed();
}

void* DefSymbolBehaviorObject::Find(REFIID iid) {
    // Both identities of the interface are the same vtable.
    if (iid == IID_IDispatch || iid == contract::IID__DefSymbolBehavior || iid == contract::IID_DefSymbolBehavior___v0)
        return static_cast<IDefSymbolBehavior*>(this);
    if (iid == contract::IID_ISessionDriver) return static_cast<contract::ISessionDriver*>(this);
    return nullptr;
}

HRESULT DefSymbolBehaviorObject::GetTypeInfoCount(UINT* count) try {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}

HRESULT DefSymbolBehaviorObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) try {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    ITypeInfo* typeInfo = DefSymbolBehaviorTypeInfo();
    typeInfo->AddRef();
    *info = typeInfo;
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}

HRESULT DefSymbolBehaviorObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) try {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return DefSymbolBehaviorTypeInfo()->GetIDsOfNames(names, count, ids);
} catch (...) {
    return TranslateCurrentException();
}

HRESULT DefSymbolBehaviorObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                        EXCEPINFO* exception, UINT* argError) try {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return DefSymbolBehaviorTypeInfo()->Invoke(static_cast<IDefSymbolBehavior*>(this), id, flags, params, result,
                                               exception, argError);
} catch (...) {
    return TranslateCurrentException(exception);
}

HRESULT DefSymbolBehaviorObject::Command_Initialize(IDispatch** BasicCmd) try {
    if (!BasicCmd) return E_POINTER;
    command::Ref<command::BasicCommand> basic = *BasicCmd ? platform::win32::WrapBasicCommand(*BasicCmd) : nullptr;
    // The class reports its own failures to the host's reporter.
    class_->Command_Initialize(basic);
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}

HRESULT DefSymbolBehaviorObject::get_HelpFileName(BSTR* HelpFileName) try {
    if (!HelpFileName) return E_POINTER;
    *HelpFileName = nullptr;
    *HelpFileName = Bstr(class_->HelpFileName()).release();
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}

HRESULT DefSymbolBehaviorObject::DriveWith(BSTR scriptText, BSTR scriptName, contract::ISessionLogSink* sink) try {
    if (!sink) return E_POINTER;
    if (session_ || person_) return E_UNEXPECTED;  // once, before Command_Initialize
    if (!scriptText) {
        // No script: a person plays the user's part; the sink keeps the log.
        person_ = std::make_unique<PersonSession>(sink);
        platform::Current().ui = &person_->ui;
        ReportToDebuggerAndLog(person_->log);
        return S_OK;
    }
    const std::string name = platform::win32::FromBstr(scriptName);
    std::vector<session::Action> actions;
    try {
        actions = session::ParseScript(platform::win32::FromBstr(scriptText), name);
    } catch (const session::ScriptError& e) {
        Bstr text(e.what());
        sink->ScriptFailed(text.get());
        return E_INVALIDARG;
    }
    session_ = std::make_unique<DrivenSession>(std::move(actions), name, sink);
    platform::Current().ui = &session_->ui;
    platform::Current().screen = &session_->screen;
    ReportToDebuggerAndLog(session_->log);
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}

HRESULT DefSymbolBehaviorObject::WatchSaves(contract::ISessionSaveSink* sink) try {
    if (!sink) return E_POINTER;
    saveSink_ = com_ptr<contract::ISessionSaveSink>(sink);
    // Without a dialog (its creation failed and was reported) nothing is
    // ever applied, so there is nothing to watch.
    if (command::DefineSymBehavior* dialog = class_->Dialog())
        dialog->keepDocument = [this] { saveSink_->KeepDocument(); };
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}

HRESULT DefSymbolBehaviorObject::WhatMayBeSaved(long* choice) try {
    if (!choice) return E_POINTER;
    const command::DefineSymBehavior* dialog = class_->Dialog();
    *choice = static_cast<long>(dialog ? dialog->WhatMayBeSaved() : command::DefineSymBehavior::SaveChoice::Nothing);
    return S_OK;
} catch (...) {
    return TranslateCurrentException();
}

}  // namespace library
