// The standard actions tab, Frame1(3), and the custom actions tab, Frame1(4).
#pragma once

#include "command/Page.h"

namespace command {

class StandardActionsPage : public PageBase {
public:
    explicit StandardActionsPage(const PageContext& context);

    forms::Frame fraProgrammaticIdentifiers{form_, "fraProgrammaticIdentifiers", frame_};
    forms::Label lblOnDrop{form_, "lblOnDrop", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnDrop{form_, "txtOnDrop", &fraProgrammaticIdentifiers};
    forms::Label lblDoubleClick{form_, "lblDoubleClick", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnDoubleClick{form_, "txtOnDoubleClick", &fraProgrammaticIdentifiers};
    forms::Label lblOnPropertyChange{form_, "lblOnPropertyChange", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnProperties{form_, "txtOnProperties", &fraProgrammaticIdentifiers};
    forms::Label lblRightClick{form_, "lblRightClick", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnRightClick{form_, "txtOnRightClick", &fraProgrammaticIdentifiers};
    forms::Label lblOnModify{form_, "lblOnModify", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnModify{form_, "txtOnModify", &fraProgrammaticIdentifiers};

    // To be filled by the standard actions tab.
    void PopulateStandardActions();
    void CreateStandardActions();
};

class CustomActionsPage : public PageBase {
public:
    explicit CustomActionsPage(const PageContext& context);

    forms::Label lblCustomActionName{form_, "lblCustomActionName", frame_};
    forms::TextBox txtCustomActionName{form_, "txtCustomActionName", frame_};
    forms::Label lblProgrammaticIdentifier{form_, "lblProgrammaticIdentifier", frame_};
    forms::TextBox txtCustomAction{form_, "txtCustomAction", frame_};
    forms::Button cmdAdd{form_, "cmdAdd", frame_};
    forms::Button cmdModify{form_, "cmdModify", frame_};
    forms::Button cmdRemove{form_, "cmdRemove", frame_};
    forms::Grid mfgCustomActions{form_, "mfgCustomActions", 2, 3, frame_};

    // To be filled by the custom actions tab.
    void InitializeGrid();
    void PopulateCustomActionsGrid();
    void CreateCustomActions();
};

}  // namespace command
