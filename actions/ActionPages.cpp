// The standard actions tab and the custom actions tab.
#include "actions/ActionPages.h"

#include "command/DefineSymBehavior.h"
#include "command/ErrorReporting.h"

namespace command {

StandardActionsPage::StandardActionsPage(const PageContext& context) : PageBase(context) {
    fraProgrammaticIdentifiers.Move(120, 120, 6360, 3000);
    struct Row {
        forms::Label* label;
        forms::TextBox* box;
    } rows[] = {{&lblOnDrop, &txtOnDrop},           {&lblDoubleClick, &txtOnDoubleClick},
                {&lblOnPropertyChange, &txtOnProperties}, {&lblRightClick, &txtOnRightClick},
                {&lblOnModify, &txtOnModify}};
    int top = 300;
    for (auto& row : rows) {
        row.label->Move(120, top + 30, 2100, 255);
        row.box->Move(2280, top, 3900, 315);
        top += 480;
    }
    for (forms::Control* hidden : std::initializer_list<forms::Control*>{&lblRightClick, &txtOnRightClick, &lblOnModify,
                                                                        &txtOnModify})
        hidden->SetVisible(false);
}

CustomActionsPage::CustomActionsPage(const PageContext& context) : PageBase(context) {
    lblCustomActionName.Move(120, 150, 1800, 255);
    txtCustomActionName.Move(1980, 120, 2880, 315);
    cmdAdd.Move(5040, 120, 1440, 345);
    lblProgrammaticIdentifier.Move(120, 570, 1800, 255);
    txtCustomAction.Move(1980, 540, 2880, 315);
    cmdModify.Move(5040, 540, 1440, 345);
    cmdRemove.Move(5040, 960, 1440, 345);
    mfgCustomActions.Move(120, 1440, 6360, 2820);
}

// Filled by the standard actions tab.
void StandardActionsPage::PopulateStandardActions() {}
void StandardActionsPage::CreateStandardActions() {}

// Filled by the custom actions tab.
void CustomActionsPage::InitializeGrid() {}
void CustomActionsPage::PopulateCustomActionsGrid() {}
void CustomActionsPage::CreateCustomActions() {}

}  // namespace command
