// Every caption of the dialog comes from the resource library; the texts
// the controls were built with are placeholders.
#include "command/DefineSymBehavior.h"
#include "command/ErrorReporting.h"
#include "services/Resources.h"

namespace command {

using services::Res;

// Runs as one guarded step: a failure at one control ends the run, so the controls after it keep
// the text they had. Res reads the library handle of the calling thread, so LoadResourceLibrary
// has to have run on that same thread first. A string the library does not have comes back as "",
// and the control then shows an empty caption instead of its placeholder.
void DefineSymBehavior::InitializeControlCaptions() {
    Guard("tslSymbolBehavior.DefineSymBehavior InitializeControlCaptions", [&] {
        SetCaption(Res(1159));
        cmdOK.SetCaption(Res(127));
        cmdHelp.SetCaption(Res(130));
        cmdCancel.SetCaption(Res(128));
        cmdApply.SetCaption(Res(129));
        chkIsLabel.SetCaption(Res(1075));
        chkMirror.SetCaption(Res(1076));
        chkGlueToTarget.SetCaption(Res(1085));
        chkAlignParallel.SetCaption(Res(1092));
        chkAllowRotationByRelationships.SetCaption(Res(1093));
        chkLayerDisplay.SetCaption(Res(1094));
        chkGraphicsFitToText.SetCaption(Res(1095));
        chkScaleHandles.SetCaption(Res(1096));
        chkMirrorHandles.SetCaption(Res(1097));
        chkRotateHandles.SetCaption(Res(1098));
        chkSplitOnDrop.SetCaption(Res(1099));
        chkLeader.SetCaption(Res(1100));
        lblDropAs.SetCaption(Res(1101));
        lblStepRotation.SetCaption(Res(1102));
        fraDoubleClickLabelPosition.SetCaption(Res(1103));
        optTop.SetCaption(Res(1104));
        optCenter.SetCaption(Res(1105));
        optBottom.SetCaption(Res(1106));
        fraProgrammaticIdentifiers.SetCaption(Res(1107));
        lblOnDrop.SetCaption(Res(1108));
        lblDoubleClick.SetCaption(Res(1109));
        lblRightClick.SetCaption(Res(1110));
        lblOnModify.SetCaption(Res(1111));
        lblOnPropertyChange.SetCaption(Res(1112));
        optAutomaticIconGeneration.SetCaption(Res(1113));
        optIconFromSheet.SetCaption(Res(1114));
        optUseBitmap.SetCaption(Res(1115));
        lblSmall.SetCaption(Res(1116));
        lblLarge.SetCaption(Res(1117));
        cmdBitmapBrowse.SetCaption(Res(1118));
        cmdLargeBitmapBrowse.SetCaption(Res(1119));
        lblParamName.SetCaption(Res(1120));
        lblSymParam.SetCaption(Res(1121));
        cmdRemoveParameter.SetCaption(Res(1122));
        lblCustomActionName.SetCaption(Res(1123));
        lblProgrammaticIdentifier.SetCaption(Res(1124));
        cmdAdd.SetCaption(Res(1125));
        cmdModify.SetCaption(Res(1126));
        cmdRemove.SetCaption(Res(1127));
        lblHelpFile.SetCaption(Res(1128));
        lblHelpContext.SetCaption(Res(1129));
        lblDescription.SetCaption(Res(1130));
        chkLinear.SetCaption(Res(1131));
        // The same string as lblCustomActionName above, so a change to 1123 in the library shows
        // on both labels.
        lblName.SetCaption(Res(1123));
        lblType.SetCaption(Res(1132));
        lblValue.SetCaption(Res(123));
        lblDragProp.SetCaption(Res(1133));
        cmdAttrAdd.SetCaption(Res(1072));
        // 1126 and 1127 also caption cmdModify and cmdRemove, so this button and the next follow
        // those texts.
        cmdAttrModify.SetCaption(Res(1126));
        cmdDelete.SetCaption(Res(1127));
        optTrue.SetCaption(Res(143));
        optFalse.SetCaption(Res(144));
        // Tabs count from 1 and their strings must lie in one unbroken run: tab 1 takes 1134 and
        // tab 7 takes 1140. 1133 itself belongs to lblDragProp, so a loop from 0 would put that
        // text on a tab.
        for (int tab = 1; tab <= 7; ++tab) tabSymBehavior.SetTabCaption(tab, Res(1133 + tab));
    });
}

}  // namespace command
