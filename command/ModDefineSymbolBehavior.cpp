/*
 * Finds the host toolbars by their resource name and sets the state of one command button on each
 * match.
 */
#include "command/ModDefineSymbolBehavior.h"

#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "resources/StringIds.h"
#include "services/Resources.h"

namespace command {

void ToggleButton(const Ref<HostApplication>& application, std::int32_t buttonIndex, bool state) {
    // A failure is reported here and not passed on, so callers continue with their next step.
    Guard(procedure::ToggleButton, [&] {
        if (!application) base::Raise(base::kObjectNotSet);
        Ref<Toolbars> bars = application->GetToolbars();
        if (!bars) base::Raise(base::kObjectNotSet);
        const std::string name = services::Res(IDS_TOOLBAR_NAME);
        // Toolbars are numbered from 1 to count.
        const int count = bars->Count();
        // Every bar of that name is treated, not only the first.
        for (int i = 1; i <= count; ++i) {
            Ref<Toolbar> bar = bars->Item(i);
            if (!bar) base::Raise(base::kObjectNotSet);
            if (bar->Name() != name) continue;
            Ref<ToolbarButtons> buttons = bar->Buttons();
            if (!buttons) base::Raise(base::kObjectNotSet);
            Ref<ToolbarButton> button = buttons->Item(buttonIndex);
            // A matching bar without this button ends the whole loop; bars already handled keep
            // their new state.
            if (!button) base::Raise(base::kObjectNotSet);
            application->SetCommandButtonState(button->CommandId(), state);
        }
    });
}

}  // namespace command
