#include "runner/Session.h"

#include "command/DefSymbolBehavior.h"
#include "ground/ErrorReporting.h"
#include "session/HeadlessUi.h"
#include "session/ScriptDriver.h"
#include "runner/Batch.h"
#include "host/StandIn.h"
#include "host/ToolbarName.h"
#include "platform/portable/FileRegistry.h"
#include "platform/portable/HeadlessScreen.h"
#include "platform/portable/PeModules.h"
#include "platform/portable/PortableLocale.h"
#include "platform/portable/SessionClipboard.h"
#include "base/Files.h"
#include "base/Text.h"
#include "runner/MemoryReserve.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace host {

using DialogChoice = command::DefineSymBehavior::SaveChoice;
// RunSessionOnce casts the dialog's answer straight to SaveChoice, so the two enums must agree
// number by number. A value moved in one of them stops the build here instead of saving the wrong
// state.
static_assert(static_cast<int>(SaveChoice::Current) == static_cast<int>(DialogChoice::Current) &&
              static_cast<int>(SaveChoice::LastCompletedApply) == static_cast<int>(DialogChoice::LastCompletedApply) &&
              static_cast<int>(SaveChoice::AsRead) == static_cast<int>(DialogChoice::AsRead) &&
              static_cast<int>(SaveChoice::Nothing) == static_cast<int>(DialogChoice::Nothing));

namespace {

constexpr std::int64_t kMainWindow = 0x10010;

// The session's services, host family, view and report fallback are its
// thread's own, so sessions on other threads (a batch) never see them, and
// nothing is left pointing at this session's objects whatever happens.
struct SessionWiring {
    // The fallback keeps a reference to log, so the log must outlive the wiring.
    SessionWiring(platform::Services services, command::HostFamily* family, forms::View* view, session::SessionLog& log)
        : services_(services),
          family_(family),
          view_(view),
          fallback_([&log](const std::string& procedure, const base::Failure& failure,
                           const base::Failure& reporterFailure) { log.Unreported(procedure, failure, reporterFailure); }) {}
    platform::ThreadServices services_;
    command::ThreadHostFamily family_;
    forms::ThreadView view_;
    command::ThreadReportFallback fallback_;
};

}  // namespace

int FinishSession(const SessionOptions& options, const std::string& before, const StandIn& standIn,
                  const CallCounter& counter, const SaveState& save, session::SessionLog& log, std::ostream& err,
                  SessionOutcome* outcome) {
    int status = 0;
    bool written = false;
    // Never a half-applied document: after an Apply that did not complete,
    // the state its start was given; after a reading that failed, nothing.
    const DocumentData* saved = nullptr;
    // Without a kept copy saved stays null, after keeps pointing at before, and nothing is
    // written.
    if (save.choice != SaveChoice::Current && save.choice != SaveChoice::Nothing && save.kept) saved = &*save.kept;
    // Made once: compared with the text before, and saved as it is. The
    // text to save is one of the three, not a copy.
    std::string current, kept;
    const std::string* after = &before;
    std::optional<base::FileStamp> read;
    try {
        // The stand-in gathers its document anew when asked: asked once.
        const DocumentData& live = standIn.Document();
        // The stamp goes to SaveDocumentText later, which needs it to tell whether the file is
        // still the version that was read.
        read = live.stamp;
        if (save.choice == SaveChoice::Current) saved = &live;
        current = SerializeDocument(live);
        // Compares addresses, not contents: the live document is already serialized in current,
        // and only a kept copy needs a second pass.
        if (saved == &live) {
            after = &current;
        } else if (saved) {
            kept = SerializeDocument(*saved);
            after = &kept;
        }
        // Short of memory in the session or here: what it made cannot be trusted whole.
        if (RanShortOfMemory()) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        err << OutOfMemory(options.document) << '\n';
        // This return skips the common ending, so it writes its own summary; outcome's reports and
        // written stay as the caller set them.
        log.Write({{"event", "summary"}, {"hostCalls", counter.Count()}, {"reports", standIn.Reports()}, {"written", false}});
        return 2;
    }
    const bool changed = *after != before;
    // Said whenever the session changed the document and its last Apply or
    // its reading failed, whether or not the failure changed anything.
    if (save.choice != SaveChoice::Current && (changed || current != before)) {
        // With Nothing, after is still before and changed is false, yet a session that altered the
        // live document gets here because current differs. The event then says "asRead", as it
        // does for AsRead; only the reason tells the two apart.
        const bool applied = save.choice == SaveChoice::LastCompletedApply;
        const char* reason =
            save.choice == SaveChoice::Nothing
                ? "the symbol was not read completely; the document keeps its content"
                : applied ? "the last Apply did not complete; the document is saved as the last completed Apply left it"
                          : "the last Apply did not complete, nor did one before it; the document is saved as it was "
                            "read, without the parameters whose target is gone";
        log.Write({{"event", "notSaved"}, {"kept", applied ? "lastCompletedApply" : "asRead"}, {"reason", reason}});
    }
    if (changed && options.dryRun) {
        // Events are logged before the list is moved into outcome, so running out of memory midway
        // can leave some of them in the log while outcome has no changes.
        try {
            std::vector<Change> changes = DocumentChanges(before, *after);
            for (const Change& change : changes) log.Write(ChangeEvent(change));
            if (outcome) outcome->changes = std::move(changes);
        } catch (const std::bad_alloc&) {
            err << OutOfMemory(options.document) << '\n';
            status = 2;
        }
    } else if (changed) {
        // An --out that names the document itself, by whatever spelling SameFile recognizes, takes
        // the second branch and so keeps the version check.
        try {
            // A copy elsewhere is a new file; the document itself is replaced
            // only while it is still the version the session read.
            if (options.out && !base::SameFile(*options.out, options.document))
                SaveDocumentCopy(*after, *options.out);
            else
                SaveDocumentText(*after, options.document, read);
            // Reached only when the save did not throw, so a failed save still gets its summary,
            // with written false.
            written = true;
        } catch (const std::bad_alloc&) {
            err << OutOfMemory(options.out.value_or(options.document)) << '\n';
            status = 2;
        } catch (const std::exception& e) {
            err << e.what() << '\n';
            status = 2;
        }
    }
    log.Write({{"event", "summary"}, {"hostCalls", counter.Count()}, {"reports", standIn.Reports()}, {"written", written}});
    if (outcome) {
        outcome->reports = standIn.Reports();
        outcome->written = written;
        outcome->hostCalls = counter.Count();
    }
    return status;
}

namespace {

// Bad input returns 2 before the log object exists, so such a refusal appears on err alone.
int RunSessionOnce(const SessionOptions& options, std::ostream& logStream, std::ostream& err, SessionOutcome* outcome,
                   platform::RegistryApi* sharedRegistry, platform::ClipboardApi* sharedClipboard) {
    DocumentData document;
    std::vector<session::Action> script;
    std::unique_ptr<host::FileRegistry> registry;
    try {
        // With no active document a DOCUMENT is not needed.
        if (!options.document.empty() || !options.noDocument) document = LoadDocument(options.document);
        if (options.script) script = session::LoadScript(*options.script);
        // A shared registry is used as its owner set it up: KeepWritesInMemory is called only on
        // one made here, and registry stays null otherwise.
        if (!sharedRegistry) {
            registry = options.registry ? std::make_unique<host::FileRegistry>(*options.registry)
                                        : std::make_unique<host::FileRegistry>();
            if (options.dryRun) registry->KeepWritesInMemory();
        }
        // Asking also clears the mark. A shortage after this point stays marked until it is next
        // asked for, at the latest in FinishSession before anything is saved.
        if (RanShortOfMemory()) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        err << OutOfMemory(options.document) << '\n';
        return 2;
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
    platform::portable::SessionClipboard clipboard;

    StandInOptions standInOptions;
    standInOptions.registryKeyName = options.appKey;
    standInOptions.toolbarName = ToolbarName(options.resources.value_or(modules.OwnFolder()), '/', options.locale);
    standInOptions.mainWindowHandle = kMainWindow;
    standInOptions.hasDocument = !options.noDocument;
    StandIn standIn(std::move(document), counter, log, standInOptions);
    standIn.SetLocale(options.locale);

    // The view's callback refers to the driver, so the driver is declared first and destroyed
    // last.
    session::ScriptDriver driver(std::move(script), options.script.value_or("(no script)"), log, ui);
    session::HeadlessView view([&](forms::Form& form) { driver.Drive(form); });

    SaveState save;
    // Keeping the document is the runner's work, not the command's.
    std::chrono::steady_clock::duration keeping{};
    const auto commandStart = std::chrono::steady_clock::now();
    {
        // Declared before the command instance, so that on an exception too the instance is
        // released while its thread's services are still in place.
        SessionWiring wiring({sharedRegistry ? sharedRegistry : registry.get(), &modules, &locale, &screen, &ui, sharedClipboard ? sharedClipboard : &clipboard}, &standIn, &view, log);
        auto instance = std::make_unique<command::DefSymbolBehavior>();
        if (command::DefineSymBehavior* dialog = instance->Dialog())
            dialog->keepDocument = [&] {
                // Each call replaces the copy before it, so kept holds the latest one. The time is
                // added to keeping and taken off the command's time below.
                const auto start = std::chrono::steady_clock::now();
                save.kept = standIn.DocumentCopy();
                keeping += std::chrono::steady_clock::now() - start;
            };
        command::Ref<command::BasicCommand> basic = standIn.NewBasicCommand();
        auto* raiser = static_cast<StandInBasicCommand*>(basic.get());
        instance->Command_Initialize(basic);
        raiser->RaiseInitialize();
        // Initialize may already finish the command; Activate and Deactivate are then skipped, but
        // Terminate is still raised.
        if (!raiser->done) {
            raiser->RaiseActivate();
            raiser->RaiseDeactivate();
        }
        raiser->RaiseTerminate();
        // Asked after Terminate and before the instance is released, since the dialog is reached
        // through it. With no dialog the choice stays Nothing and the document is not written.
        if (command::DefineSymBehavior* dialog = instance->Dialog())
            save.choice = static_cast<SaveChoice>(dialog->WhatMayBeSaved());
        instance.reset();
    }
    if (outcome) {
        // With 0.50 s elapsed and 0.08 s spent on copies, this gives 0.42.
        outcome->commandSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - commandStart - keeping).count();
        // Set here as well because a driver failure returns before FinishSession fills the
        // outcome.
        outcome->hostCalls = counter.Count();
    }

    // A script that failed ends the session unsaved and without a summary event.
    if (driver.Failure()) {
        err << *driver.Failure() << '\n';
        return 2;
    }
    driver.LogLeftovers();

    int status = FinishSession(options, before, standIn, counter, save, log, err, outcome);
    // The dialog ignores a failed write of its position; the person running
    // the session is told.
    if (registry && registry->WriteFailure()) {
        // The document may already be saved by now; the status still becomes 2.
        err << *registry->WriteFailure() << '\n';
        status = 2;
    }
    // Stream errors stick, so this catches an earlier failed write as well as one that shows only
    // when the buffer is emptied.
    if (!logStream.flush()) {
        err << (options.log ? *options.log : std::string("standard output")) << ": the session log cannot be written\n";
        status = 2;
    }
    return status;
}

}  // namespace

int RunSession(const SessionOptions& options, std::ostream& logStream, std::ostream& err, SessionOutcome* outcome,
               platform::RegistryApi* sharedRegistry, platform::ClipboardApi* sharedClipboard) {
    // Clears a shortage left by earlier work on this thread, which would otherwise refuse this
    // document at the first check.
    KeepMemoryReserve();
    try {
        return RunSessionOnce(options, logStream, err, outcome, sharedRegistry, sharedClipboard);
    } catch (const std::bad_alloc&) {
        // Whatever ran out, this document is refused and the process goes on.
        err << OutOfMemory(options.document) << '\n';
        // The reserve belongs to the whole process, so refilling it now also helps sessions
        // running on other threads.
        KeepMemoryReserve();
        return 2;
    }
}

}  // namespace host

namespace host {

int RunWithLog(const SessionOptions& options, std::ostream& out, std::ostream& err,
               const std::function<int(std::ostream& log, SessionOutcome& outcome)>& session) {
    // Opened before the session, so a log name that is refused costs no run and changes no
    // document.
    std::optional<base::NewFile> logFile;
    try {
        if (options.log) logFile.emplace(*options.log);
    } catch (const base::FileError& e) {
        err << e.what() << '\n';
        return 2;
    }
    DiscardBuffer nowhere;
    std::ostream discard(&nowhere);
    SessionOutcome outcome;
    // A dry run without --log discards its events, which keeps out free for the change lines.
    int status = session(logFile ? logFile->Stream() : options.dryRun ? discard : out, outcome);
    if (logFile) {
        // The log is committed for a session that returned 2 as well, so the record of a refused
        // run is kept.
        try {
            logFile->Commit();
        } catch (const base::FileError& e) {
            // With a status other than 0 the session has already put its own message on err, and a
            // second one is left out.
            if (status == 0) err << e.what() << '\n';
            status = 2;
        }
    }
    // Without a document count the "in N of M" part is dropped, so the 0 is not used: three
    // changes end in "3 changes; nothing written".
    if (options.dryRun && status == 0)
        out << DryRunLines(options.document, outcome.changes) << DryRunCount(outcome.changes.size(), 0, std::nullopt)
            << '\n';
    // Checked only when out carried something: the dry run's lines, or the log when it has no
    // file.
    if (status == 0 && (options.dryRun || !logFile) && !out.flush()) {
        err << "standard output: " << (options.dryRun ? "the changes" : "the session log") << " cannot be written\n";
        status = 2;
    }
    return status;
}

std::string DryRunLines(const std::string& document, const std::vector<Change>& changes) {
    std::string lines;
    // ChangeLine escapes only its own text, so the document name is escaped here; a newline in it
    // would otherwise split the line.
    const std::string prefix = EscapeControls(document) + ": ";
    for (const Change& change : changes) lines += prefix + ChangeLine(change) + '\n';
    return lines;
}

}  // namespace host
