// The parameters tab: the document's dimensions and variables and the
// symbol parameter bound to each.
#include "command/DefineSymBehavior.h"
#include "command/ErrorReporting.h"

namespace command {

void DefineSymBehavior::BuildParameterPage() {
    lblParamName.Move(120, 150, 1500, 255);
    txtName.Move(1680, 120, 3000, 315);
    lblSymParam.Move(120, 570, 1500, 255);
    cboSymParameter.Move(1680, 540, 3000, 315);
    cmdRemoveParameter.Move(4860, 540, 1620, 345);
    mfgSymParameters.Move(120, 1020, 6360, 3240);
    txtName.SetEnabled(false);
    for (const char* name : {"Bottom", "Height", "Left", "Right", "Top", "Width"}) cboSymParameter.AddItem(name);
}

void DefineSymBehavior::InitializeParametersGrid() {}
void DefineSymBehavior::InitializeArraySize() {}
void DefineSymBehavior::InitializeDimsAndVars() {}
void DefineSymBehavior::InitializeSymDefParams() {}
void DefineSymBehavior::PopulateGrid() {}
void DefineSymBehavior::ApplySymbolParameters() {}
void DefineSymBehavior::UnInitializeDimsAndvars() {}
void DefineSymBehavior::UnInitializeSymDefParams() {}
void DefineSymBehavior::mfgSymParameters_Click() {}

}  // namespace command
