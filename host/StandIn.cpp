// The stand-in host and its host family: error reporter, global object,
// resource locator and command control. Every member of every host object
// counts as one host call (CallCounter::Tick first), the family's factories
// do not: creating an object is not a member call.
#include "host/StandIn.h"

#include "host/StandInObjects.h"

#include <cstdio>
#include <filesystem>

namespace host {

using namespace command;

// Does not return. Callers rely on that: Definition dereferences the symbol definition right after
// its check.
void HostFail(std::int32_t number, const std::string& description) {
    throw base::Failure(number, kHostSource, description);
}
void NotSupported() { HostFail(438, "Object doesn't support this property or method"); }
void BadIndex() { HostFail(base::kSubscriptOutOfRange, "Subscript out of range"); }

StandIn::Impl::Impl(DocumentData document, CallCounter& counter_, session::SessionLog& log_, StandInOptions options_)
    : doc(std::move(document)), counter(counter_), log(log_), options(std::move(options_)) {
    // The attributes are handed over to Impl. What is left in doc is cleared because a moved-from
    // vector has no specified content; Document fills it again on request.
    LoadAttributes(std::move(doc.attributes));
    doc.attributes.clear();
}

SymbolDefinitionData& StandIn::Impl::Definition() {
    if (!doc.symbolDefinition) HostFail(base::kObjectNotSet, "The document has no symbol definition");
    return *doc.symbolDefinition;
}

namespace {

using Impl = StandIn::Impl;

// Like the other classes here, it holds a plain reference to Impl, so it must not be used after
// the StandIn is destroyed.
class StandInReporter : public ErrorReporter {
public:
    explicit StandInReporter(Impl& impl) : impl_(impl) {}
    void ReportError(const std::string& source, const std::string& description, std::string& helpFile,
                     std::int32_t& helpContext, std::int32_t& number, std::string& procedure, std::int32_t& style,
                     std::int32_t&, std::int32_t&) override {
        // If Tick throws, the report is neither counted nor logged.
        impl_.Tick("ErrorReporter.ReportError");
        ++impl_.reports;
        impl_.log.Write({{"event", "report"},
                         {"procedure", procedure},
                         {"source", source},
                         {"description", description},
                         {"number", number},
                         {"helpFile", helpFile},
                         {"helpContext", helpContext},
                         {"style", style}});
    }

private:
    Impl& impl_;
};

class StandInGlobals : public HostGlobals {
public:
    explicit StandInGlobals(Impl& impl) : impl_(impl) {}
    Ref<HostApplication> CurrentApplication() override {
        impl_.Tick("HostGlobals.CurrentApplication");
        return impl_.application;
    }

private:
    Impl& impl_;
};

class StandInLocator : public ResourceLocator {
public:
    explicit StandInLocator(Impl& impl) : impl_(impl) {}
    void SetBaseFolder(const std::string& folder) override {
        impl_.Tick("ResourceLocator.BaseFolder");
        base_ = folder;
    }
    void SetFilePrefix(const std::string& prefix) override {
        impl_.Tick("ResourceLocator.FilePrefix");
        prefix_ = prefix;
    }
    std::string LibraryPath() override {
        impl_.Tick("ResourceLocator.LibraryPath");
        // Read through a pointer to the StandIn's own locale field, so a later SetLocale takes
        // effect at the next call.
        const std::uint32_t lcid = impl_.lcid ? *impl_.lcid : 0x0409;
        const std::string own = PathFor(lcid);
        if ((lcid & 0xFFFFu) == 0x0409) return own;  // the fallback itself: nothing to look for
        // With an error code, a failed file test does not throw; it counts as a missing file and
        // leads to the 0409 path, which is returned without a test.
        std::error_code ec;
        // Built from char8_t so the path is read as UTF-8 whatever the platform's narrow encoding.
        if (std::filesystem::exists(std::filesystem::path(std::u8string(own.begin(), own.end())), ec)) return own;
        return PathFor(0x0409);
    }

private:
    std::string PathFor(std::uint32_t lcid) const {
        char hex[8];
        // The mask keeps the number to four hex digits, which fit the buffer. With base "res",
        // prefix "Lib" and LCID 0x0407 the path is "res/Lib0407.dll".
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(lcid & 0xFFFFu));
        const bool separated = base_.empty() || base_.back() == '/' || base_.back() == '\\';
        return base_ + (separated ? "" : "/") + prefix_ + hex + ".dll";
    }

    Impl& impl_;
    std::string base_, prefix_;
};

// Joins the dialog's event handlers to the basic command. It keeps whichever half arrives first
// and passes the handlers on once it has both.
class StandInCommandControl : public CommandControl {
public:
    explicit StandInCommandControl(Impl& impl) : impl_(impl) {}
    void SetCommand(const Ref<BasicCommand>& command) override {
        impl_.Tick("CommandControl.Command");
        command_ = command;
        Subscribe();
    }
    Ref<BasicCommand> GetBasicCommand() override {
        impl_.Tick("CommandControl.BasicCommand");
        return command_;
    }
    void SetDone(bool done) override {
        impl_.Tick("CommandControl.Done");
        // The session reads this flag after Initialize. With no command, or one of another class,
        // the flag is skipped but the call is still logged.
        if (auto* basic = dynamic_cast<StandInBasicCommand*>(command_.get())) basic->done = done;
        impl_.log.Host("Done", {{"value", done}});
    }
    void Connect(CommandEvents events) override {
        impl_.Tick("CommandControl.Connect");
        events_ = std::move(events);
        Subscribe();
    }

private:
    // The dialog connects before the command is put, but either order works.
    void Subscribe() {
        // Passes a copy that replaces the command's earlier handlers, so subscribing twice does
        // not make an event fire twice. A null command is skipped.
        if (auto* basic = dynamic_cast<StandInBasicCommand*>(command_.get())) basic->Subscribe(events_);
    }

    Impl& impl_;
    Ref<BasicCommand> command_;
    CommandEvents events_;
};

}  // namespace

Ref<HostApplication> StandInBasicCommand::Application() {
    counter_.Tick("BasicCommand.qenapplication");
    return app_;
}

// The host raising its events is not a call of the dialog's: not counted.
void StandInBasicCommand::RaiseInitialize() {
    // An event without a handler is passed over; calling an empty std::function would throw.
    if (events_.Initialize) events_.Initialize();
}
void StandInBasicCommand::RaiseActivate() {
    if (events_.Activate) events_.Activate();
}
void StandInBasicCommand::RaiseDeactivate() {
    if (events_.Deactivate) events_.Deactivate();
}
void StandInBasicCommand::RaiseTerminate() {
    if (events_.Terminate) events_.Terminate();
}

StandIn::StandIn(DocumentData document, CallCounter& counter, session::SessionLog& log, StandInOptions options)
    : impl_(std::make_unique<Impl>(std::move(document), counter, log, std::move(options))) {
    // Impl gets the address of this object's locale field.
    impl_->lcid = &lcid_;
    impl_->application = MakeApplication(*impl_);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
StandIn::~StandIn() = default;

Ref<HostApplication> StandIn::Application() { return impl_->application; }

// Each basic command is new, but all share the one application object and the session's counter.
std::shared_ptr<StandInBasicCommand> StandIn::NewBasicCommand() {
    return std::make_shared<StandInBasicCommand>(impl_->application, impl_->counter);
}

// Const for callers, yet it first brings the stored document up to date with the live objects. The
// reference is to that stored document, so a change made later through the objects may need
// another call to show.
const DocumentData& StandIn::Document() const {
    impl_->doc.attributes = impl_->LiveAttributes();
    impl_->SettleCustomActions();
    impl_->SettleDefinitionSets();
    return impl_->doc;
}

// Gives the caller a document that later session changes do not touch, without copying the stored
// attribute list only to replace it.
DocumentData StandIn::DocumentCopy() const {
    impl_->SettleCustomActions();
    impl_->SettleDefinitionSets();
    // Everything but the attributes copied as it is; the attributes, once,
    // from the session's own list.
    struct Aside {
        // Members are initialized in this order: shown is bound to the list, then held takes its
        // content. The destructor puts the content back, also when copying throws.
        std::vector<StoredAttribute>& shown;
        std::vector<StoredAttribute> held;
        ~Aside() { shown = std::move(held); }
    } aside{impl_->doc.attributes, std::move(impl_->doc.attributes)};
    // Makes sure the list is empty after the move, so the copy below carries no attributes of its
    // own.
    impl_->doc.attributes.clear();
    DocumentData copy = impl_->doc;
    copy.attributes = impl_->LiveAttributes();
    return copy;
}

int StandIn::Reports() const { return impl_->reports; }

Ref<AttributeSet> StandIn::NewAttributeSet() { return MakeAttributeSet(*impl_); }

// A new locator for each call, so the folder and prefix set on one do not affect another.
Ref<ResourceLocator> StandIn::NewResourceLocator() { return std::make_shared<StandInLocator>(*impl_); }

Ref<CommandControl> StandIn::NewCommandControl() { return std::make_shared<StandInCommandControl>(*impl_); }

// Created on first use and kept in Impl, so later calls return the same object.
Ref<HostGlobals> StandIn::Globals() {
    if (!impl_->globals) impl_->globals = std::make_shared<StandInGlobals>(*impl_);
    return impl_->globals;
}

// Kept in the same way; the report count is in Impl, not in the reporter.
Ref<ErrorReporter> StandIn::Reporter() {
    if (!impl_->reporter) impl_->reporter = std::make_shared<StandInReporter>(*impl_);
    return impl_->reporter;
}

}  // namespace host
