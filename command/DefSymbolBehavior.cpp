/*
 * Ties the dialog's lifetime to one object: construction creates the dialog, Command_Initialize
 * hands the basic command to the dialog's command control, and destruction deletes the dialog
 * before the resource library is freed. Guard reports failures instead of throwing them, so a
 * failed construction leaves an object whose dialog_ is null.
 */
#include "command/DefSymbolBehavior.h"

#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "services/Registry.h"
#include "services/Resources.h"

namespace command {

DefSymbolBehavior::DefSymbolBehavior() {
    Guard(procedure::Class_Initialize, [&] {
        dialog_ = std::make_unique<DefineSymBehavior>();
        // The dialog's constructor reports its own failures and returns normally, so a missing
        // command control is the only sign here that it failed.
        if (!dialog_->commandControl) {
            dialog_.reset();
            base::Raise(base::kObjectNotSet);
        }
    });
}

DefSymbolBehavior::~DefSymbolBehavior() {
    Guard(procedure::Class_Terminate, [&] {
        dialog_.reset();
        services::FreeResourceLibrary();
    });
}

void DefSymbolBehavior::Command_Initialize(Ref<BasicCommand>& basicCmd) {
    Guard(procedure::Class_Command_Initialize, [&] {
        if (!dialog_) base::Raise(base::kObjectNotSet);
        // Touching the command control loads the dialog first.
        dialog_->EnsureLoaded();
        dialog_->commandControl->SetCommand(basicCmd);
    });
}

std::string DefSymbolBehavior::HelpFileName() {
    // A missing family, globals or application gives an empty name without a report; an exception
    // gives the same after one.
    return GuardResult(procedure::Class_HelpFileName, std::string(), [&] {
        HostFamily* family = CurrentHostFamily();
        Ref<HostGlobals> globals = family ? family->Globals() : nullptr;
        Ref<HostApplication> app = globals ? globals->CurrentApplication() : nullptr;
        if (!app) return std::string();
        return services::GetHelpFileNameFromRegistry(app->RegistryKeyName());
    });
}

}  // namespace command
