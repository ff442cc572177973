// The identifying texts of the procedures, as the error reporter shows them
// with each failure. One table, so that a text is spelled in one place.
#pragma once

namespace command::procedure {

// ----------------------------------------------------- the command class
inline constexpr char Class_Initialize[] = "tslSymbolBehavior.DefSymbolBehavior Class_Initialize";
// The four texts of this section name DefSymbolBehavior, while the dialog's own texts further down
// name DefineSymBehavior. The two differ by a few letters, so the word after the dot tells whether
// a report came from the command class or from the dialog.
inline constexpr char Class_Terminate[] = "tslSymbolBehavior.DefSymbolBehavior Class_Terminate";
// The Class_ prefix belongs to the identifier alone: the text says plain Command_Initialize.
// Someone tracing a report back to the code should search for the text here first, then for the
// constant it belongs to.
inline constexpr char Class_Command_Initialize[] = "tslSymbolBehavior.DefSymbolBehavior Command_Initialize";
// A colon joins class and procedure here, where the three texts above use a space. Code that split
// a text at its last space would get the class and the procedure as one word.
inline constexpr char Class_HelpFileName[] = "tslSymbolBehavior.DefSymbolBehavior:HelpFileName";

// ----------------------------------------------------------- the modules
inline constexpr char MI18NUtilities_SetInternationalizeFont[] = "MI18NUtilities:SetInternationalizeFont()";
// The three MRegistry texts use a double colon and end in "()", while the MI18NUtilities text
// above has a single colon. The identifiers replace either form with one underscore, so the
// punctuation can't be rebuilt from the identifier.
inline constexpr char MRegistry_GetHelpFileNameFromRegistry[] = "MRegistry::GetHelpFileNameFromRegistry()";
inline constexpr char MRegistry_GetRegistryValueString[] = "MRegistry::GetRegistryValueString()";
inline constexpr char MRegistry_GetResourceString[] = "MRegistry::GetResourceString()";
// This text starts with SymbolBehavior and a colon, without the tslSymbolBehavior prefix. A filter
// of reports on that prefix at the start of the text passes over a failure in CenterForm.
inline constexpr char SymbolBehavior_CenterForm[] = "SymbolBehavior:DefineSymBehavior CenterForm";
// The text names a module, modDefineSymbolBehavior, which the identifier leaves out. The
// identifier is therefore the bare procedure name, and no other procedure in this namespace can
// take it.
inline constexpr char ToggleButton[] = "tslSymbolBehavior.modDefineSymbolBehavior ToggleButton()";

// --------------------------------------------- the frame and the session
inline constexpr char EnableApplyButton[] = "tslSymbolBehavior.DefineSymBehavior EnableApplyButton";
// From EnableApplyButton down to the end of the table, the texts begin with
// "tslSymbolBehavior.DefineSymBehavior ", whichever tab they belong to. The tab shows only in the
// procedure name that follows, or in the extra word Attributes.
inline constexpr char Form_Initialize[] = "tslSymbolBehavior.DefineSymBehavior Form_Initialize";
inline constexpr char Form_KeyDown[] = "tslSymbolBehavior.DefineSymBehavior Form_KeyDown";
inline constexpr char Form_KeyUp[] = "tslSymbolBehavior.DefineSymBehavior Form_KeyUp";
inline constexpr char Form_Load[] = "tslSymbolBehavior.DefineSymBehavior Form_Load";
// These constants are arrays with static storage, which PageBase relies on: its handlers capture
// the text as a bare const char* and use it when the event fires, long after the call that
// installed them. A text built in a local buffer would leave such a handler with a dangling
// pointer.
inline constexpr char Form_QueryUnload[] = "tslSymbolBehavior.DefineSymBehavior Form_QueryUnload";
inline constexpr char HideTheForm[] = "tslSymbolBehavior.DefineSymBehavior HideTheForm";
inline constexpr char InitializeControlCaptions[] = "tslSymbolBehavior.DefineSymBehavior InitializeControlCaptions";
// Being inline, a constant is one object in the whole program, however many sources include this
// header. Its value can change here without touching its users, but they must be rebuilt, as the
// text is compiled into them.
inline constexpr char cmdApply_Click[] = "tslSymbolBehavior.DefineSymBehavior cmdApply_Click";
inline constexpr char cmdCancel_Click[] = "tslSymbolBehavior.DefineSymBehavior cmdCancel_Click";
inline constexpr char cmdHelp_Click[] = "tslSymbolBehavior.DefineSymBehavior cmdHelp_Click";
inline constexpr char cmdOK_Click[] = "tslSymbolBehavior.DefineSymBehavior cmdOK_Click";
// The tab control has more texts in the attributes section, for MouseMove and MouseUp. Those carry
// the word Attributes, so a report tells a failed page switch from a failed drag over the same
// control.
inline constexpr char tabSymBehavior_Click[] = "tslSymbolBehavior.DefineSymBehavior tabSymBehavior_Click";
inline constexpr char tlCommand1_Activate[] = "tslSymbolBehavior.DefineSymBehavior tlCommand1_Activate";
inline constexpr char tlCommand1_Deactivate[] = "tslSymbolBehavior.DefineSymBehavior tlCommand1_Deactivate";
inline constexpr char tlCommand1_Initialize[] = "tslSymbolBehavior.DefineSymBehavior tlCommand1_Initialize";
inline constexpr char tlCommand1_Terminate[] = "tslSymbolBehavior.DefineSymBehavior tlCommand1_Terminate";

// ---------------------------------------------------- the behaviours tab
inline constexpr char ReadHonorLayerDisplay[] = "tslSymbolBehavior.DefineSymBehavior ReadHonorLayerDisplay";
// A report made while a step runs inside PageBase::Read has an effect beyond the message: Read
// compares ReportCount before and after, and a difference makes WriteBack skip that page's writing
// steps from then on.
inline constexpr char ReadSymbolBehaviors[] = "tslSymbolBehavior.DefineSymBehavior ReadSymbolBehaviors";
// The "()" is part of this text, though the reading procedure above has none. Identifiers can't
// hold it, so a report must be compared with the text and not with the constant's name.
inline constexpr char SetSymbolBehaviors[] = "tslSymbolBehavior.DefineSymBehavior SetSymbolBehaviors()";
inline constexpr char WriteHonorLayerDisplay[] = "tslSymbolBehavior.DefineSymBehavior WriteHonorLayerDisplay";
// The event in a name doesn't decide which event is hooked. PageBase::MarkChangeOn goes by the
// control's kind: a text box gets Change, anything else gets Click, even when the text passed says
// _Change.
inline constexpr char cboOutput_Change[] = "tslSymbolBehavior.DefineSymBehavior cboOutput_Change";
// A control that only marks the dialog changed needs a text of its own, because MarkChangeOn runs
// EnableApplyButton under the text it was given. A failure there is then reported as, say,
// chkAlignParallel_Click, which shows what the user touched.
inline constexpr char chkAlignParallel_Click[] = "tslSymbolBehavior.DefineSymBehavior chkAlignParallel_Click";
inline constexpr char chkAllowRotationByRelationships_Click[] = "tslSymbolBehavior.DefineSymBehavior chkAllowRotationByRelationships_Click";
inline constexpr char chkGlueToTarget_Click[] = "tslSymbolBehavior.DefineSymBehavior chkGlueToTarget_Click";
inline constexpr char chkGraphicsFitToText_Click[] = "tslSymbolBehavior.DefineSymBehavior chkGraphicsFitToText_Click";
inline constexpr char chkIsLabel_Click[] = "tslSymbolBehavior.DefineSymBehavior chkIsLabel_Click";
// chkLeader, chkMirror and chkMirrorHandles are separate controls with similar names. Passing a
// neighbour's constant compiles without complaint, as they are all char arrays, and shows up only
// as a report that names the wrong control.
inline constexpr char chkLeader_Click[] = "tslSymbolBehavior.DefineSymBehavior chkLeader_Click";
inline constexpr char chkMirrorHandles_Click[] = "tslSymbolBehavior.DefineSymBehavior chkMirrorHandles_Click";
inline constexpr char chkMirror_Click[] = "tslSymbolBehavior.DefineSymBehavior chkMirror_Click";
inline constexpr char chkRotateHandles_Click[] = "tslSymbolBehavior.DefineSymBehavior chkRotateHandles_Click";
inline constexpr char chkScaleHandles_Click[] = "tslSymbolBehavior.DefineSymBehavior chkScaleHandles_Click";
inline constexpr char chkSplitOnDrop_Click[] = "tslSymbolBehavior.DefineSymBehavior chkSplitOnDrop_Click";
inline constexpr char optBottom_Click[] = "tslSymbolBehavior.DefineSymBehavior optBottom_Click";
inline constexpr char optCenter_Click[] = "tslSymbolBehavior.DefineSymBehavior optCenter_Click";
inline constexpr char optTop_Click[] = "tslSymbolBehavior.DefineSymBehavior optTop_Click";
// The two texts of this box end differently: this one in "()", the GotFocus one in a space. Both
// endings are part of the string and reach the reporter as they stand.
inline constexpr char txtAngle_Change[] = "tslSymbolBehavior.DefineSymBehavior txtAngle_Change()";
inline constexpr char txtAngle_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtAngle_GotFocus ";

// --------------------------------------------- the custom attributes tab
inline constexpr char Attributes_CancelDrag[] = "tslSymbolBehavior.DefineSymBehavior Attributes CancelDrag ";
// The Attributes_ prefix stands for the word Attributes in the text, between the form and the
// procedure. Apart from WriteCustomProperties, which ends in "()", these texts end in a space, so
// a comparison has to include it or trim it first.
inline constexpr char Attributes_ChangeControlState[] = "tslSymbolBehavior.DefineSymBehavior Attributes ChangeControlState ";
inline constexpr char Attributes_FindItemIndex[] = "tslSymbolBehavior.DefineSymBehavior Attributes FindItemIndex ";
// The form, the frame, the list and the tab control have their own MouseMove and MouseUp texts.
// Which one a report shows tells which of them received the event during the drag.
inline constexpr char Attributes_Form_MouseMove[] = "tslSymbolBehavior.DefineSymBehavior Attributes Form_MouseMove ";
inline constexpr char Attributes_Form_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes Form_MouseUp ";
inline constexpr char Attributes_Frame1_MouseMove[] = "tslSymbolBehavior.DefineSymBehavior Attributes Frame1_MouseMove ";
inline constexpr char Attributes_Frame1_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes Frame1_MouseUp ";
// Reading and writing the attributes are reported apart. This matters when tracing lost edits: a
// report during a step passed to PageBase::Read keeps that page from writing back, so the reading
// text can explain a write that did not happen.
inline constexpr char Attributes_ReadCustomProperties[] = "tslSymbolBehavior.DefineSymBehavior Attributes ReadCustomProperties ";
inline constexpr char Attributes_ValidateAttribute[] = "tslSymbolBehavior.DefineSymBehavior Attributes ValidateAttribute ";
inline constexpr char Attributes_WriteCustomProperties[] = "tslSymbolBehavior.DefineSymBehavior Attributes WriteCustomProperties()";
// cboType has a second text, cboType_Change, further down and without the word Attributes. A
// search for the control's reports has to allow for both forms.
inline constexpr char Attributes_cboType_Click[] = "tslSymbolBehavior.DefineSymBehavior Attributes cboType_Click ";
inline constexpr char Attributes_cmdAttrAdd_Click[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdAttrAdd_Click ";
inline constexpr char Attributes_cmdAttrModify_Click[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdAttrModify_Click ";
inline constexpr char Attributes_cmdDelete_Click[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdDelete_Click ";
// The list's texts stand in three places: the mouse events here, KeyDown after the MouseUp group,
// and GotFocus and KeyUp after that. The last two lack the Attributes prefix in both identifier
// and text.
inline constexpr char Attributes_lvwCustomProps_Click[] = "tslSymbolBehavior.DefineSymBehavior Attributes lvwCustomProps_Click ";
inline constexpr char Attributes_lvwCustomProps_MouseDown[] = "tslSymbolBehavior.DefineSymBehavior Attributes lvwCustomProps_MouseDown ";
inline constexpr char Attributes_lvwCustomProps_MouseMove[] = "tslSymbolBehavior.DefineSymBehavior Attributes lvwCustomProps_MouseMove ";
inline constexpr char Attributes_lvwCustomProps_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes lvwCustomProps_MouseUp ";
inline constexpr char Attributes_tabSymBehavior_MouseMove[] = "tslSymbolBehavior.DefineSymBehavior Attributes tabSymBehavior_MouseMove ";
inline constexpr char Attributes_tabSymBehavior_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes tabSymBehavior_MouseUp ";
inline constexpr char Attributes_txtAttrName_KeyPress[] = "tslSymbolBehavior.DefineSymBehavior Attributes txtAttrName_KeyPress ";
// This box's Change text has the Attributes prefix, but its GotFocus text, at the end of the
// section, has not. For txtAttrName it is KeyPress that has the prefix, while Change and GotFocus
// go without.
inline constexpr char Attributes_txtValue_Change[] = "tslSymbolBehavior.DefineSymBehavior Attributes txtValue_Change ";
// The controls whose MouseUp ends a drag of the attribute list.
inline constexpr char Attributes_cmdOK_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdOK_MouseUp ";
// The reaction may be the same for many controls, but the text differs by control, so a report
// shows where the button was released. A control added to this group needs its own entry, or its
// failures appear under another's name.
inline constexpr char Attributes_cmdCancel_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdCancel_MouseUp ";
inline constexpr char Attributes_cmdApply_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdApply_MouseUp ";
inline constexpr char Attributes_cmdHelp_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdHelp_MouseUp ";
// The buttons of the attributes page have both a Click and a MouseUp text. The two events follow
// from one press, so two reports that name the same button can come from a single action of the
// user.
inline constexpr char Attributes_cmdAttrAdd_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdAttrAdd_MouseUp ";
inline constexpr char Attributes_cmdAttrModify_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdAttrModify_MouseUp ";
inline constexpr char Attributes_cmdDelete_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes cmdDelete_MouseUp ";
inline constexpr char Attributes_lblName_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes lblName_MouseUp ";
inline constexpr char Attributes_lblType_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes lblType_MouseUp ";
inline constexpr char Attributes_lblValue_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes lblValue_MouseUp ";
inline constexpr char Attributes_lblDragProp_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes lblDragProp_MouseUp ";
// The frame and the two options inside this group have separate entries, as a release over an
// option and one over the frame around it are reported under different names.
inline constexpr char Attributes_fraYesNo_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes fraYesNo_MouseUp ";
inline constexpr char Attributes_optTrue_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes optTrue_MouseUp ";
inline constexpr char Attributes_optFalse_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes optFalse_MouseUp ";
inline constexpr char Attributes_txtAttrName_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes txtAttrName_MouseUp ";
inline constexpr char Attributes_txtValue_MouseUp[] = "tslSymbolBehavior.DefineSymBehavior Attributes txtValue_MouseUp ";
// Alt+Up and Alt+Down move the chosen row of the attribute list.
inline constexpr char Attributes_lvwCustomProps_KeyDown[] = "tslSymbolBehavior.DefineSymBehavior Attributes lvwCustomProps_KeyDown ";
// From here to the end of the section the texts lack the word Attributes, though they concern the
// same tab. Adding it for uniformity would change what the reporter shows.
inline constexpr char cboType_Change[] = "tslSymbolBehavior.DefineSymBehavior cboType_Change ";
inline constexpr char lvwCustomProps_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior lvwCustomProps_GotFocus";
inline constexpr char lvwCustomProps_KeyUp[] = "tslSymbolBehavior.DefineSymBehavior lvwCustomProps_KeyUp";
// optFalse and optTrue also have MouseUp texts above, with the Attributes prefix. The prefix keeps
// the identifiers regular, but it is the event name that separates the entries.
inline constexpr char optFalse_Click[] = "tslSymbolBehavior.DefineSymBehavior optFalse_Click ";
inline constexpr char optTrue_Click[] = "tslSymbolBehavior.DefineSymBehavior optTrue_Click ";
inline constexpr char txtAttrName_Change[] = "tslSymbolBehavior.DefineSymBehavior txtAttrName_Change ";
inline constexpr char txtAttrName_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtAttrName_GotFocus ";
inline constexpr char txtValue_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtValue_GotFocus ";

// ---------------------------------------------------- the parameters tab
inline constexpr char ApplySymbolParameters[] = "tslSymbolBehavior.DefineSymBehavior ApplySymbolParameters";
// The parameters tab has paired set-up and clean-up texts: InitializeDimsAndVars with
// UnInitializeDimsAndvars, and InitializeSymDefParams with UnInitializeSymDefParams. A search for
// "InitializeSymDefParams" therefore finds both halves of its pair.
inline constexpr char InitializeArraySize[] = "tslSymbolBehavior.DefineSymBehavior InitializeArraySize";
inline constexpr char InitializeDimsAndVars[] = "tslSymbolBehavior.DefineSymBehavior InitializeDimsAndVars";
inline constexpr char InitializeParametersGrid[] = "tslSymbolBehavior.DefineSymBehavior InitializeParametersGrid";
inline constexpr char InitializeSymDefParams[] = "tslSymbolBehavior.DefineSymBehavior InitializeSymDefParams";
inline constexpr char PopulateGrid[] = "tslSymbolBehavior.DefineSymBehavior PopulateGrid";
// The small v in "Dimsandvars" style spelling of this name is in the identifier and the text
// alike, while InitializeDimsAndVars has a capital. C++ and an exact text search both tell the two
// apart.
inline constexpr char UnInitializeDimsAndvars[] = "tslSymbolBehavior.DefineSymBehavior UnInitializeDimsAndvars";
inline constexpr char UnInitializeSymDefParams[] = "tslSymbolBehavior.DefineSymBehavior UnInitializeSymDefParams";
inline constexpr char cboSymParameter_Change[] = "tslSymbolBehavior.DefineSymBehavior cboSymParameter_Change";
inline constexpr char cboSymParameter_Click[] = "tslSymbolBehavior.DefineSymBehavior cboSymParameter_Click";
inline constexpr char cboSymParameter_LostFocus[] = "tslSymbolBehavior.DefineSymBehavior cboSymParameter_LostFocus";
// Unlike the other names that start with cmd, this one carries no event. The custom actions tab
// has a separate cmdRemove_Click, so the two removals stay distinct in a report.
inline constexpr char cmdRemoveParameter[] = "tslSymbolBehavior.DefineSymBehavior cmdRemoveParameter";
inline constexpr char mfgSymParameters_Click[] = "tslSymbolBehavior.DefineSymBehavior mfgSymParameters_Click";
inline constexpr char mfgSymParameters_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior mfgSymParameters_GotFocus";
// A click in a grid can bring both a selection change and a Click, so the two have separate texts
// and a report shows which of the two reactions failed.
inline constexpr char mfgSymParameters_SelChange[] = "tslSymbolBehavior.DefineSymBehavior mfgSymParameters_SelChange";

// ---------------------------------------------- the standard actions tab
inline constexpr char CreateStandardActions[] = "tslSymbolBehavior.DefineSymBehavior CreateStandardActions";
inline constexpr char PopulateStandardActions[] = "tslSymbolBehavior.DefineSymBehavior PopulateStandardActions";
// The five boxes of this tab have a Change and a GotFocus text apiece, which fit the two helpers
// of PageBase: MarkChangeOn sets a text box's Change, SelectAllOnFocus sets GotFocus. Swapping the
// two constants would still compile and would misname the event.
inline constexpr char txtOnDoubleClick_Change[] = "tslSymbolBehavior.DefineSymBehavior txtOnDoubleClick_Change ";
inline constexpr char txtOnDoubleClick_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtOnDoubleClick_GotFocus ";
inline constexpr char txtOnDrop_Change[] = "tslSymbolBehavior.DefineSymBehavior txtOnDrop_Change ";
inline constexpr char txtOnDrop_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtOnDrop_GotFocus ";
inline constexpr char txtOnModify_Change[] = "tslSymbolBehavior.DefineSymBehavior txtOnModify_Change ";
inline constexpr char txtOnModify_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtOnModify_GotFocus ";
inline constexpr char txtOnProperties_Change[] = "tslSymbolBehavior.DefineSymBehavior txtOnProperties_Change ";
inline constexpr char txtOnProperties_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtOnProperties_GotFocus ";
inline constexpr char txtOnRightClick_Change[] = "tslSymbolBehavior.DefineSymBehavior txtOnRightClick_Change ";
inline constexpr char txtOnRightClick_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtOnRightClick_GotFocus ";

// ------------------------------------------------ the custom actions tab
inline constexpr char CreateCustomActions[] = "tslSymbolBehavior.DefineSymBehavior CreateCustomActions";
// The name is unqualified although the parameters tab has a grid too; that one is
// InitializeParametersGrid. The namespace is flat across the tabs, so a procedure name used by two
// of them needs a distinct identifier, as the Attributes_ prefix gives.
inline constexpr char InitializeGrid[] = "tslSymbolBehavior.DefineSymBehavior InitializeGrid";
inline constexpr char PopulateCustomActionsGrid[] = "tslSymbolBehavior.DefineSymBehavior PopulateCustomActionsGrid";
inline constexpr char cmdAdd_Click[] = "tslSymbolBehavior.DefineSymBehavior cmdAdd_Click";
inline constexpr char cmdModify_Click[] = "tslSymbolBehavior.DefineSymBehavior cmdModify_Click";
inline constexpr char cmdRemove_Click[] = "tslSymbolBehavior.DefineSymBehavior cmdRemove_Click";
inline constexpr char mfgCustomActions_Click[] = "tslSymbolBehavior.DefineSymBehavior mfgCustomActions_Click";
inline constexpr char mfgCustomActions_SelChange[] = "tslSymbolBehavior.DefineSymBehavior mfgCustomActions_SelChange";
inline constexpr char mfgCustomActions_KeyDown[] = "tslSymbolBehavior.DefineSymBehavior mfgCustomActions_KeyDown";
// txtCustomActionName and txtCustomAction are two boxes, and the shorter name is the start of the
// longer. A search for "txtCustomAction" finds four texts; adding the underscore narrows it to the
// two of the shorter name.
inline constexpr char txtCustomActionName_Change[] = "tslSymbolBehavior.DefineSymBehavior txtCustomActionName_Change ";
inline constexpr char txtCustomActionName_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtCustomActionName_GotFocus ";
inline constexpr char txtCustomAction_Change[] = "tslSymbolBehavior.DefineSymBehavior txtCustomAction_Change ";
inline constexpr char txtCustomAction_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtCustomAction_GotFocus ";

// --------------------------------------------------------- the icons tab
inline constexpr char ApplyIconProperties[] = "tslSymbolBehavior.DefineSymBehavior ApplyIconProperties";
inline constexpr char EnableDisableIconBitmapControls[] = "tslSymbolBehavior.DefineSymBehavior EnableDisableIconBitmapControls";
// This name has no size in it, while the button below says Large. The boxes further down name both
// sizes, Small and Large.
inline constexpr char cmdBitmapBrowse_Click[] = "tslSymbolBehavior.DefineSymBehavior cmdBitmapBrowse_Click";
inline constexpr char cmdLargeBitmapBrowse_Click[] = "tslSymbolBehavior.DefineSymBehavior cmdLargeBitmapBrowse_Click";
// The three options have separate Click texts, so a failure names the option that was chosen, even
// if they lead to a common procedure such as EnableDisableIconBitmapControls, which has its own
// text.
inline constexpr char optAutomaticIconGeneration_Click[] = "tslSymbolBehavior.DefineSymBehavior optAutomaticIconGeneration_Click";
inline constexpr char optIconFromSheet_Click[] = "tslSymbolBehavior.DefineSymBehavior optIconFromSheet_Click";
inline constexpr char optUseBitmap_Click[] = "tslSymbolBehavior.DefineSymBehavior optUseBitmap_Click";
inline constexpr char txtLargeBitmap_Change[] = "tslSymbolBehavior.DefineSymBehavior txtLargeBitmap_Change ";
inline constexpr char txtLargeBitmap_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtLargeBitmap_GotFocus ";
inline constexpr char txtSmallBitmap_Change[] = "tslSymbolBehavior.DefineSymBehavior txtSmallBitmap_Change ";
inline constexpr char txtSmallBitmap_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtSmallBitmap_GotFocus ";

// ------------------------------------------------------- the general tab
inline constexpr char AddHelpContext[] = "tslSymbolBehavior.DefineSymBehavior AddHelpContext";
// The help context is read and added under different texts, so a report separates a failure to
// read it from a failure to store it.
inline constexpr char ReadHelpContext[] = "tslSymbolBehavior.DefineSymBehavior ReadHelpContext";
inline constexpr char chkLinear_Click[] = "tslSymbolBehavior.DefineSymBehavior chkLinear_Click";
// In this section the Change texts end without a space and the GotFocus texts with one, whereas
// the boxes of the icons and actions tabs have the space in both. The ending can't be inferred
// from the event name.
inline constexpr char txtDescription_Change[] = "tslSymbolBehavior.DefineSymBehavior txtDescription_Change";
inline constexpr char txtDescription_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtDescription_GotFocus ";
inline constexpr char txtHelpContext_Change[] = "tslSymbolBehavior.DefineSymBehavior txtHelpContext_Change";
inline constexpr char txtHelpContext_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtHelpContext_GotFocus ";
inline constexpr char txtHelpFile_Change[] = "tslSymbolBehavior.DefineSymBehavior txtHelpFile_Change";
inline constexpr char txtHelpFile_GotFocus[] = "tslSymbolBehavior.DefineSymBehavior txtHelpFile_GotFocus ";

}  // namespace command::procedure
