// The creatable class the host makes for each run of the command. It owns
// the dialog; its basic command starts the session.
#pragma once

#include "command/DefineSymBehavior.h"

#include <memory>
#include <string>

namespace command {

class DefSymbolBehavior {
public:
    DefSymbolBehavior();   // Class_Initialize
    ~DefSymbolBehavior();  // Class_Terminate
    DefSymbolBehavior(const DefSymbolBehavior&) = delete;
    DefSymbolBehavior& operator=(const DefSymbolBehavior&) = delete;

    void Command_Initialize(Ref<BasicCommand>& basicCmd);
    std::string HelpFileName();

    DefineSymBehavior* Dialog() const { return dialog_.get(); }

private:
    std::unique_ptr<DefineSymBehavior> dialog_;
};

}  // namespace command
