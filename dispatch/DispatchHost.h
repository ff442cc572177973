// The host object interface over the host's automation objects: adapters
// that call IDispatch by the dispatch identifiers of HostContract.h (by name
// where the contract says so), and the host family made with CoCreateInstance.
#pragma once

#include "ground/HostInterface.h"

#include <oaidl.h>

#include <mutex>

namespace contract {
struct IHostAttributeSet;
}

namespace platform::win32 {

// The object handed to Command_Initialize.
command::Ref<command::BasicCommand> WrapBasicCommand(IDispatch* basicCommand);

// The other entry points, for the runners and the tests.
command::Ref<command::HostApplication> WrapApplication(IDispatch* application);
command::Ref<command::HostDocument> WrapDocument(IDispatch* document);
command::Ref<command::SymbolDefinition> WrapSymbolDefinition(IDispatch* definition);
command::Ref<command::AttributeSet> WrapAttributeSet(contract::IHostAttributeSet* set);
command::Ref<command::CommandControl> WrapCommandControl(IDispatch* control);
command::Ref<command::ErrorReporter> WrapErrorReporter(IDispatch* reporter);
command::Ref<command::ResourceLocator> WrapResourceLocator(IDispatch* locator);
command::Ref<command::HostGlobals> WrapGlobals(IDispatch* globals);

// The IDispatch behind one of our adapters (no new reference), null for any
// other object.
IDispatch* DispatchOf(const command::HostObject* object);

// The host family of a host that registers the classes of HostContract.h.
// Globals and the reporter are made once per process, on first use.
class Win32HostFamily : public command::HostFamily {
public:
    command::Ref<command::AttributeSet> NewAttributeSet() override;
    command::Ref<command::ResourceLocator> NewResourceLocator() override;
    command::Ref<command::CommandControl> NewCommandControl() override;
    command::Ref<command::HostGlobals> Globals() override;
    command::Ref<command::ErrorReporter> Reporter() override;

    // Forgets the process-wide objects (before CoUninitialize).
    void Reset();

private:
    std::mutex mutex_;
    command::Ref<command::HostGlobals> globals_;
    command::Ref<command::ErrorReporter> reporter_;
};

}  // namespace platform::win32
