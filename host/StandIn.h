// The stand-in host: the host object interface over one in-memory document,
// with every member call counted and logged where it shows an effect.
#pragma once

#include "ground/HostInterface.h"
#include "host/CallCounter.h"
#include "host/Document.h"
#include "session/SessionLog.h"

#include <memory>
#include <string>

namespace host {

struct StandInOptions {
    std::string registryKeyName;        // the application's RegistryKeyName
    std::string toolbarName;            // name of the one toolbar (string 1004 of the session's library)
    std::int32_t commandButtonId = 42006;  // CommandId of the button at index 3
    std::int64_t mainWindowHandle = 0x10010;
    bool hasDocument = true;            // false: ActiveDocument gives no object
};

// The basic command handed to Command_Initialize. The session raises its four
// events; the command control forwards them to the dialog.
class StandInBasicCommand : public command::BasicCommand {
public:
    StandInBasicCommand(std::shared_ptr<command::HostApplication> app, CallCounter& counter)
        : app_(std::move(app)), counter_(counter) {}
    command::Ref<command::HostApplication> Application() override;
    void Subscribe(command::CommandEvents events) { events_ = std::move(events); }
    void RaiseInitialize();
    void RaiseActivate();
    void RaiseDeactivate();
    void RaiseTerminate();
    bool done = false;  // set by the command control's Done

private:
    std::shared_ptr<command::HostApplication> app_;
    CallCounter& counter_;
    command::CommandEvents events_;
};

// Owns the document and the objects that expose it, and is the host family
// of the session (attribute sets, locator, command control, globals, reporter).
class StandIn : public command::HostFamily {
public:
    StandIn(DocumentData document, CallCounter& counter, session::SessionLog& log, StandInOptions options);
    ~StandIn() override;

    command::Ref<command::HostApplication> Application();
    std::shared_ptr<StandInBasicCommand> NewBasicCommand();
    const DocumentData& Document() const;
    // The same, as a copy of its own, made in one pass.
    DocumentData DocumentCopy() const;
    // The number of ReportError calls so far.
    int Reports() const;

    // HostFamily
    command::Ref<command::AttributeSet> NewAttributeSet() override;
    command::Ref<command::ResourceLocator> NewResourceLocator() override;
    command::Ref<command::CommandControl> NewCommandControl() override;
    command::Ref<command::HostGlobals> Globals() override;
    command::Ref<command::ErrorReporter> Reporter() override;

    // The locator's answer: <base>/<prefix><LCID as 4 hex digits>.dll, falling
    // back to 0409 when that file does not exist.
    void SetLocale(std::uint32_t lcid) { lcid_ = lcid; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::uint32_t lcid_ = 0x0409;
};

}  // namespace host
