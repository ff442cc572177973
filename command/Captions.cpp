// Every caption of the dialog comes from the resource library; the texts
// the controls were built with are placeholders.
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
        behaviors.chkIsLabel.SetCaption(Res(IDS_IS_LABEL));
        behaviors.chkMirror.SetCaption(Res(IDS_MIRROR));
        behaviors.chkGlueToTarget.SetCaption(Res(IDS_GLUE_TO_TARGET));
        behaviors.chkAlignParallel.SetCaption(Res(IDS_ALIGN_PARALLEL));
        behaviors.chkAllowRotationByRelationships.SetCaption(Res(IDS_ALLOW_ROTATION));
        behaviors.chkLayerDisplay.SetCaption(Res(IDS_LAYER_DISPLAY));
        behaviors.chkGraphicsFitToText.SetCaption(Res(IDS_GRAPHICS_FIT_TO_TEXT));
        behaviors.chkScaleHandles.SetCaption(Res(IDS_SCALE_HANDLES));
        behaviors.chkMirrorHandles.SetCaption(Res(IDS_MIRROR_HANDLES));
        behaviors.chkRotateHandles.SetCaption(Res(IDS_ROTATE_HANDLES));
        behaviors.chkSplitOnDrop.SetCaption(Res(IDS_SPLIT_ON_DROP));
        behaviors.chkLeader.SetCaption(Res(IDS_LEADER));
        behaviors.lblDropAs.SetCaption(Res(IDS_DROP_AS));
        behaviors.lblStepRotation.SetCaption(Res(IDS_STEP_ROTATION));
        behaviors.fraDoubleClickLabelPosition.SetCaption(Res(IDS_LABEL_POSITION));
        behaviors.optTop.SetCaption(Res(IDS_POSITION_TOP));
        behaviors.optCenter.SetCaption(Res(IDS_POSITION_CENTER));
        behaviors.optBottom.SetCaption(Res(IDS_POSITION_BOTTOM));
        standardActions.fraProgrammaticIdentifiers.SetCaption(Res(IDS_PROGRAMMATIC_IDS));
        standardActions.lblOnDrop.SetCaption(Res(IDS_ON_DROP));
        standardActions.lblDoubleClick.SetCaption(Res(IDS_ON_DOUBLE_CLICK));
        standardActions.lblRightClick.SetCaption(Res(IDS_ON_RIGHT_CLICK));
        standardActions.lblOnModify.SetCaption(Res(IDS_ON_MODIFY));
        standardActions.lblOnPropertyChange.SetCaption(Res(IDS_ON_PROPERTY_CHANGE));
        icons.optAutomaticIconGeneration.SetCaption(Res(IDS_ICON_AUTOMATIC));
        icons.optIconFromSheet.SetCaption(Res(IDS_ICON_FROM_SHEET));
        icons.optUseBitmap.SetCaption(Res(IDS_ICON_USE_BITMAP));
        icons.lblSmall.SetCaption(Res(IDS_ICON_SMALL));
        icons.lblLarge.SetCaption(Res(IDS_ICON_LARGE));
        icons.cmdBitmapBrowse.SetCaption(Res(IDS_ICON_BROWSE_SMALL));
        icons.cmdLargeBitmapBrowse.SetCaption(Res(IDS_ICON_BROWSE_LARGE));
        parameters.lblParamName.SetCaption(Res(IDS_PARAM_NAME_LABEL));
        parameters.lblSymParam.SetCaption(Res(IDS_PARAM_SYMBOL_LABEL));
        parameters.cmdRemoveParameter.SetCaption(Res(IDS_PARAM_REMOVE));
        customActions.lblCustomActionName.SetCaption(Res(IDS_ACTION_NAME));
        customActions.lblProgrammaticIdentifier.SetCaption(Res(IDS_ACTION_PROGID));
        customActions.cmdAdd.SetCaption(Res(IDS_ACTION_ADD));
        customActions.cmdModify.SetCaption(Res(IDS_MODIFY));
        customActions.cmdRemove.SetCaption(Res(IDS_REMOVE));
        general.lblHelpFile.SetCaption(Res(IDS_HELP_FILE));
        general.lblHelpContext.SetCaption(Res(IDS_HELP_CONTEXT));
        general.lblDescription.SetCaption(Res(IDS_DESCRIPTION));
        general.chkLinear.SetCaption(Res(IDS_LINEAR));
        attributes.lblName.SetCaption(Res(IDS_ACTION_NAME));
        attributes.lblType.SetCaption(Res(IDS_ATTR_TYPE));
        attributes.lblValue.SetCaption(Res(IDS_ATTR_VALUE));
        attributes.lblDragProp.SetCaption(Res(IDS_ATTR_DRAG_HINT));
        attributes.cmdAttrAdd.SetCaption(Res(IDS_ATTR_ADD));
        attributes.cmdAttrModify.SetCaption(Res(IDS_MODIFY));
        attributes.cmdDelete.SetCaption(Res(IDS_REMOVE));
        attributes.optTrue.SetCaption(Res(IDS_OPT_TRUE));
        attributes.optFalse.SetCaption(Res(IDS_OPT_FALSE));
        for (int tab = 1; tab <= 7; ++tab) tabSymBehavior.SetTabCaption(tab, Res(IDS_TAB_FIRST - 1 + tab));
    });
}

}  // namespace command
