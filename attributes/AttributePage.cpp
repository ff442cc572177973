// The custom attributes tab: the working list, its editor and its ordering.
#include "command/DefineSymBehavior.h"
#include "command/ErrorReporting.h"

namespace command {

void DefineSymBehavior::BuildAttributePage() {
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

void DefineSymBehavior::ChangeControlState() {}
void DefineSymBehavior::ReadCustomProperties() {}
void DefineSymBehavior::WriteCustomProperties() {}

}  // namespace command
