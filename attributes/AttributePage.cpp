// The custom attributes tab: the working list, its editor and its ordering.
#include "attributes/AttributePage.h"

#include "command/DefineSymBehavior.h"
#include "command/ErrorReporting.h"
#include "base/Text.h"

namespace command {

AttributePage::AttributePage(const PageContext& context) : PageBase(context) {
    lblName.Move(120, 150, 900, 255);
    txtAttrName.Move(1080, 120, 3900, 315);
    cmdAttrAdd.Move(5160, 120, 1320, 345);
    lblType.Move(120, 570, 900, 255);
    cboType.Move(1080, 540, 3900, 315);
    cmdAttrModify.Move(5160, 540, 1320, 345);
    lblValue.Move(120, 990, 900, 255);
    txtValue.Move(1080, 960, 3900, 315);
    fraYesNo.Move(1080, 930, 3900, 375);
    optTrue.Move(0, 60, 1800, 300);
    optFalse.Move(1920, 60, 1800, 300);
    cmdDelete.Move(5160, 960, 1320, 345);
    lblDragProp.Move(120, 1440, 6360, 255);
    lvwCustomProps.Move(120, 1740, 6360, 2520);
    fraYesNo.SetVisible(false);
    fraYesNo.SetCaption("");
}

// Filled by the custom attributes tab.
void AttributePage::ChangeControlState() {}
void AttributePage::ReadCustomProperties() {}
void AttributePage::WriteCustomProperties() {}

// Removes, for each name deleted in the editor (the last first), the first
// attribute of that name, ignoring letter case.
void AttributePage::ApplyPendingDeletions() {
    if (!pendingDeletions) return;
    if (!dialog.symbolAttributes) base::Raise(base::kObjectNotSet);
    while (!pendingDeletions->empty()) {
        const std::string name = pendingDeletions->back();
        const int count = dialog.symbolAttributes->Count();
        for (int position = 1; position <= count; ++position) {
            if (base::EqualsIgnoreCase(dialog.symbolAttributes->Item(position)->Name(), name)) {
                dialog.symbolAttributes->RemoveAt(position);
                break;
            }
        }
        pendingDeletions->pop_back();
    }
}

}  // namespace command
