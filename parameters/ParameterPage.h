// The parameters tab, Frame1(2): the document's dimensions and variables
// and the symbol parameter bound to each, edited in a grid.
#pragma once

#include "command/HostInterface.h"
#include "command/Page.h"

#include <cstdint>
#include <vector>

namespace command {

class ParameterPage : public PageBase {
public:
    explicit ParameterPage(const PageContext& context);

    forms::Label lblParamName{form_, "lblParamName", frame_};
    forms::TextBox txtName{form_, "txtName", frame_};
    forms::Label lblSymParam{form_, "lblSymParam", frame_};
    forms::ComboBox cboSymParameter{form_, "cboSymParameter", forms::ComboStyle::DropDownCombo, frame_};
    forms::Button cmdRemoveParameter{form_, "cmdRemoveParameter", frame_};
    forms::Grid mfgSymParameters{form_, "mfgSymParameters", 2, 5, frame_};

    // The parameter arrays: one entry a grid row.
    std::int32_t dimsAndVarsCount = 0;
    std::vector<Ref<DimensionOrVariable>> dimsAndVars;
    std::vector<Ref<SymbolParameter>> symDefParams;
    std::int32_t selectedParamRow = 0;

    // To be filled by the parameters tab.
    void InitializeParametersGrid();
    void InitializeArraySize();
    void InitializeDimsAndVars();
    void InitializeSymDefParams();
    void PopulateGrid();
    void ApplySymbolParameters();
    void UnInitializeDimsAndvars();
    void UnInitializeSymDefParams();
    void mfgSymParameters_Click();
};

}  // namespace command
