// Every caption of the dialog comes from the resource library; the texts
// the controls were built with are placeholders. The frame's are loaded
// here, each page loads its own.
#include "command/DefineSymBehavior.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "resources/StringIds.h"
#include "services/Resources.h"

namespace command {

using services::Res;

void DefineSymBehavior::InitializeControlCaptions() {
    Guard(command::procedure::InitializeControlCaptions, [&] {
        SetCaption(Res(IDS_DIALOG_CAPTION));
        cmdOK.SetCaption(Res(IDS_OK));
        cmdHelp.SetCaption(Res(IDS_HELP));
        cmdCancel.SetCaption(Res(IDS_CANCEL));
        cmdApply.SetCaption(Res(IDS_APPLY));
        // In tab order, each page its own.
        behaviors.LoadTexts();
        attributes.LoadTexts();
        parameters.LoadTexts();
        standardActions.LoadTexts();
        customActions.LoadTexts();
        icons.LoadTexts();
        general.LoadTexts();
        for (int tab = 1; tab <= 7; ++tab) tabSymBehavior.SetTabCaption(tab, Res(IDS_TAB_FIRST - 1 + tab));
    });
}

}  // namespace command
