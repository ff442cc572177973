// The parameters tab: the document's dimensions and variables and the
// symbol parameter bound to each.
#include "parameters/ParameterPage.h"

#include "command/DefineSymBehavior.h"
#include "command/ErrorReporting.h"

namespace command {

ParameterPage::ParameterPage(const PageContext& context) : PageBase(context) {
    lblParamName.Move(120, 150, 1500, 255);
    txtName.Move(1680, 120, 3000, 315);
    lblSymParam.Move(120, 570, 1500, 255);
    cboSymParameter.Move(1680, 540, 3000, 315);
    cmdRemoveParameter.Move(4860, 540, 1620, 345);
    mfgSymParameters.Move(120, 1020, 6360, 3240);
    txtName.SetEnabled(false);
    for (const char* name : {"Bottom", "Height", "Left", "Right", "Top", "Width"}) cboSymParameter.AddItem(name);
}

// Filled by the parameters tab.
void ParameterPage::InitializeParametersGrid() {}
void ParameterPage::InitializeArraySize() {}
void ParameterPage::InitializeDimsAndVars() {}
void ParameterPage::InitializeSymDefParams() {}
void ParameterPage::PopulateGrid() {}
void ParameterPage::ApplySymbolParameters() {}
void ParameterPage::UnInitializeDimsAndvars() {}
void ParameterPage::UnInitializeSymDefParams() {}
void ParameterPage::mfgSymParameters_Click() {}

}  // namespace command
