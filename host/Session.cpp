#include "host/Session.h"

#include "command/DefSymbolBehavior.h"
#include "command/ErrorReporting.h"
#include "session/HeadlessUi.h"
#include "session/ScriptDriver.h"
#include "host/StandIn.h"
#include "host/ToolbarName.h"
#include "host/FileRegistry.h"
#include "platform/portable/HeadlessScreen.h"
#include "platform/portable/PeModules.h"
#include "platform/portable/PortableLocale.h"
#include "base/Text.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace host {
namespace {

constexpr std::int64_t kMainWindow = 0x10010;

// Whatever happens, the process-wide services are not left pointing at this
// session's objects.
struct ProcessWiring {
    // The fallback keeps a reference to log, so log must outlive this object.
    ProcessWiring(platform::Services services, command::HostFamily* family, forms::View* view, session::SessionLog& log) {
        platform::Current() = services;
        command::SetHostFamily(family);
        forms::Form::DefaultView() = view;
        command::SetReportFallback([&log](const std::string& procedure, const base::Failure& failure,
                                          const base::Failure& reporterFailure) {
            log.Unreported(procedure, failure, reporterFailure);
        });
    }
    ~ProcessWiring() {
        // The slots are emptied, not put back to earlier values, so two wirings must not overlap
        // in one process.
        platform::Current() = {};
        command::SetHostFamily(nullptr);
        forms::Form::DefaultView() = nullptr;
        command::SetReportFallback(nullptr);
    }
};

}  // namespace

nlohmann::ordered_json NotSavedLine() {
    return {{"event", "notSaved"},
            {"reason", "the symbol was not read completely, or the last Apply did not complete; the document keeps its content"}};
}

int RunSession(const SessionOptions& options, std::ostream& logStream, std::ostream& err) {
    DocumentData document;
    std::vector<session::Action> script;
    std::unique_ptr<host::FileRegistry> registry;
    // Everything that can be malformed is loaded before the log exists, so a refusal leaves only a
    // message on err and status 2.
    try {
        // With no active document a DOCUMENT is not needed.
        if (!options.document.empty() || !options.noDocument) document = LoadDocument(options.document);
        if (options.script) script = session::LoadScript(*options.script);
        registry = options.registry ? std::make_unique<host::FileRegistry>(*options.registry)
                                    : std::make_unique<host::FileRegistry>();
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 2;
    }
    const std::string before = SerializeDocument(document);

    session::SessionLog log(&logStream);
    CallCounter counter;
    SetUpFailure(counter, options);

    platform::portable::PeModules modules;
    if (options.resources) modules.SetOwnFolder(*options.resources);
    platform::portable::PortableLocale locale(options.locale);
    platform::portable::HeadlessScreen screen;
    screen.AddWindow(kMainWindow, {0, 0, 1024, 768});
    session::HeadlessUi ui(log);

    StandInOptions standInOptions;
    standInOptions.registryKeyName = options.appKey;
    standInOptions.toolbarName = ToolbarName(options.resources.value_or(modules.OwnFolder()), '/', options.locale);
    standInOptions.mainWindowHandle = kMainWindow;
    standInOptions.hasDocument = !options.noDocument;
    StandIn standIn(std::move(document), counter, log, standInOptions);
    standIn.SetLocale(options.locale);

    session::ScriptDriver driver(std::move(script), options.script.value_or("(no script)"), log, ui);
    // The view's callback refers to driver, so driver is declared first and destroyed last.
    session::HeadlessView view([&](forms::Form& form) { driver.Drive(form); });

    // Lives outside the block because the command that answers it is gone when the block ends.
    bool mayBeSaved = false;
    {
        // Declared before instance, so if an exception leaves the block the command is destroyed
        // while the services are still wired.
        ProcessWiring wiring({registry.get(), &modules, &locale, &screen, &ui}, &standIn, &view, log);
        auto instance = std::make_unique<command::DefSymbolBehavior>();
        command::Ref<command::BasicCommand> basic = standIn.NewBasicCommand();
        auto* raiser = static_cast<StandInBasicCommand*>(basic.get());
        // Must come before the events: raising one that has no handler subscribed does nothing.
        instance->Command_Initialize(basic);
        raiser->RaiseInitialize();
        // The command control's Done sets this flag. A command that finishes during Initialize is
        // not activated, but it still gets Terminate.
        if (!raiser->done) {
            raiser->RaiseActivate();
            raiser->RaiseDeactivate();
        }
        raiser->RaiseTerminate();
        // Asked before the command is released. Without a dialog the answer is false, and changes
        // are not saved.
        mayBeSaved = instance->Dialog() && instance->Dialog()->DocumentMayBeSaved();
        instance.reset();
    }

    // A script failure ends here, before any save or summary line, even if the document changed.
    if (driver.Failure()) {
        err << *driver.Failure() << '\n';
        return 2;
    }
    driver.LogLeftovers();

    int status = 0;
    bool written = false;
    // Compares serialized text, so a change that was undone during the session counts as none.
    const bool changed = SerializeDocument(standIn.Document()) != before;
    // A failed Apply, or a symbol not read completely, would be saved
    // half-done: the user's file keeps its content.
    if (changed && !mayBeSaved) log.Write(NotSavedLine());
    if (changed && mayBeSaved) {
        try {
            // A failed save sets status 2 but does not return, so the summary is still logged,
            // with written false.
            SaveDocument(standIn.Document(), options.out.value_or(options.document));
            written = true;
        } catch (const std::exception& e) {
            err << e.what() << '\n';
            status = 2;
        }
    }
    log.Write({{"event", "summary"}, {"hostCalls", counter.Count()}, {"reports", standIn.Reports()}, {"written", written}});
    // The dialog ignores a failed write of its position; the person running
    // the session is told.
    if (registry->WriteFailure()) {
        err << *registry->WriteFailure() << '\n';
        status = 2;
    }
    // Flushed after the last log line, so that a write error still held back by buffering shows in
    // the status.
    if (!logStream.flush()) {
        err << (options.log ? *options.log : std::string("standard output")) << ": the session log cannot be written\n";
        status = 2;
    }
    return status;
}

}  // namespace host
