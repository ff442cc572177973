// The stand-in host of one session as COM servers: the application the
// basic command gives, the basic command itself, and the host family's
// classes registered in this process for the library's CoCreateInstance.
#pragma once

#include "host/StandIn.h"
#include "host/win32/ServerBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host::win32 {

class ComHost {
public:
    // resourcesFolder: where the resource locator looks, whatever base
    // folder the library tells it (nothing: where it is told).
    explicit ComHost(StandIn& standIn, std::optional<std::string> resourcesFolder = {});
    ~ComHost();
    ComHost(const ComHost&) = delete;
    ComHost& operator=(const ComHost&) = delete;

    // CoRegisterClassObject of HostGlobals, ErrorReporter, ResourceLocator,
    // AttributeSet and tlCommand; throws base::Failure.
    void RegisterClasses(DWORD context = CLSCTX_INPROC_SERVER);
    void RevokeClasses();

    com_ptr<IDispatch> Application();

    // A new basic command: the native one (its events, Done) and its server.
    struct Command {
        std::shared_ptr<StandInBasicCommand> native;
        com_ptr<IDispatch> server;
    };
    Command NewBasicCommand();
    // The host raising one of the four events (DISPID_Event*): to the command
    // control the command was put into, and to whoever advised on the command.
    void Raise(const Command& command, DISPID event);

    // Servers alive now, for tests of identity and leaks.
    std::size_t LiveServers() const { return bridge_->Size(); }
    Bridge& Servers() { return *bridge_; }

private:
    StandIn& standIn_;
    std::shared_ptr<Bridge> bridge_;
    std::vector<DWORD> cookies_;
};

}  // namespace host::win32
