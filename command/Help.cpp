// The Help button opens the compiled help at the topic of the visible tab.
#include "command/DefineSymBehavior.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "platform/Platform.h"
#include "services/Registry.h"

namespace command {

namespace {
constexpr int kHelpContext = 15;  // HH_HELP_CONTEXT
}

void DefineSymBehavior::cmdHelp_Click() {
    Guard(command::procedure::cmdHelp_Click, [&] {
        const std::int32_t topic = TabHelpContext(tabSymBehavior.SelectedIndex());
        if (!hostApplication) base::Raise(base::kObjectNotSet);
        helpFilePath = services::GetHelpFileNameFromRegistry(hostApplication->RegistryKeyName());
        const forms::Control* caller = ActiveControl();
        platform::Ui().HtmlHelp(caller ? WindowHandle(*caller) : WindowHandle(), helpFilePath, kHelpContext, topic);
    });
}

}  // namespace command
