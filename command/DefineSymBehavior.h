// The dialog DefineSymBehavior: its controls, its module state and its
// procedures. The frame, the lifecycle and the change tracking are defined
// in command/; each page's procedures in its subsystem folder.
#pragma once

#include "command/HostInterface.h"
#include "forms/Form.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace command {

class DefineSymBehavior : public forms::Form {
public:
    DefineSymBehavior();
    ~DefineSymBehavior() override;

    // ---------------------------------------------------------------- frame
    std::array<std::unique_ptr<forms::Frame>, 7> Frame1 = MakePages();
    forms::TabStrip tabSymBehavior{*this, "tabSymBehavior"};
    forms::Button cmdOK{*this, "cmdOK"};
    forms::Button cmdCancel{*this, "cmdCancel"};
    forms::Button cmdApply{*this, "cmdApply"};
    forms::Button cmdHelp{*this, "cmdHelp"};
    forms::InvisibleControl tlCommand1{*this, "tlCommand1"};
    forms::InvisibleControl CommonDialog1{*this, "CommonDialog1"};

    // --------------------------------------------------- page 0: behaviours
    forms::CheckBox chkIsLabel{*this, "chkIsLabel", Page(0)};
    forms::CheckBox chkMirror{*this, "chkMirror", Page(0)};
    forms::CheckBox chkGlueToTarget{*this, "chkGlueToTarget", Page(0)};
    forms::CheckBox chkAlignParallel{*this, "chkAlignParallel", Page(0)};
    forms::CheckBox chkAllowRotationByRelationships{*this, "chkAllowRotationByRelationships", Page(0)};
    forms::CheckBox chkLayerDisplay{*this, "chkLayerDisplay", Page(0)};
    forms::CheckBox chkGraphicsFitToText{*this, "chkGraphicsFitToText", Page(0)};
    forms::CheckBox chkScaleHandles{*this, "chkScaleHandles", Page(0)};
    forms::CheckBox chkMirrorHandles{*this, "chkMirrorHandles", Page(0)};
    forms::CheckBox chkRotateHandles{*this, "chkRotateHandles", Page(0)};
    forms::CheckBox chkSplitOnDrop{*this, "chkSplitOnDrop", Page(0)};
    forms::CheckBox chkLeader{*this, "chkLeader", Page(0)};
    forms::Label lblDropAs{*this, "lblDropAs", Page(0)};
    forms::ComboBox cboOutput{*this, "cboOutput", forms::ComboStyle::DropDownList, Page(0)};
    forms::Label lblStepRotation{*this, "lblStepRotation", Page(0)};
    forms::TextBox txtAngle{*this, "txtAngle", Page(0)};
    forms::Frame fraDoubleClickLabelPosition{*this, "fraDoubleClickLabelPosition", Page(0)};
    forms::OptionButton optTop{*this, "optTop", &fraDoubleClickLabelPosition};
    forms::OptionButton optCenter{*this, "optCenter", &fraDoubleClickLabelPosition};
    forms::OptionButton optBottom{*this, "optBottom", &fraDoubleClickLabelPosition};

    // ---------------------------------------------- page 1: custom attributes
    forms::Label lblName{*this, "lblName", Page(1)};
    forms::TextBox txtAttrName{*this, "txtAttrName", Page(1)};
    forms::Label lblType{*this, "lblType", Page(1)};
    forms::ComboBox cboType{*this, "cboType", forms::ComboStyle::DropDownList, Page(1)};
    forms::Label lblValue{*this, "lblValue", Page(1)};
    forms::TextBox txtValue{*this, "txtValue", Page(1)};
    forms::Frame fraYesNo{*this, "fraYesNo", Page(1)};
    forms::OptionButton optTrue{*this, "optTrue", &fraYesNo};
    forms::OptionButton optFalse{*this, "optFalse", &fraYesNo};
    forms::Button cmdAttrAdd{*this, "cmdAttrAdd", Page(1)};
    forms::Button cmdAttrModify{*this, "cmdAttrModify", Page(1)};
    forms::Button cmdDelete{*this, "cmdDelete", Page(1)};
    forms::Label lblDragProp{*this, "lblDragProp", Page(1)};
    forms::ListView lvwCustomProps{*this, "lvwCustomProps", Page(1)};

    // ---------------------------------------------------- page 2: parameters
    forms::Label lblParamName{*this, "lblParamName", Page(2)};
    forms::TextBox txtName{*this, "txtName", Page(2)};
    forms::Label lblSymParam{*this, "lblSymParam", Page(2)};
    forms::ComboBox cboSymParameter{*this, "cboSymParameter", forms::ComboStyle::DropDownCombo, Page(2)};
    forms::Button cmdRemoveParameter{*this, "cmdRemoveParameter", Page(2)};
    forms::Grid mfgSymParameters{*this, "mfgSymParameters", 2, 5, Page(2)};

    // ---------------------------------------------- page 3: standard actions
    forms::Frame fraProgrammaticIdentifiers{*this, "fraProgrammaticIdentifiers", Page(3)};
    forms::Label lblOnDrop{*this, "lblOnDrop", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnDrop{*this, "txtOnDrop", &fraProgrammaticIdentifiers};
    forms::Label lblDoubleClick{*this, "lblDoubleClick", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnDoubleClick{*this, "txtOnDoubleClick", &fraProgrammaticIdentifiers};
    forms::Label lblOnPropertyChange{*this, "lblOnPropertyChange", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnProperties{*this, "txtOnProperties", &fraProgrammaticIdentifiers};
    forms::Label lblRightClick{*this, "lblRightClick", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnRightClick{*this, "txtOnRightClick", &fraProgrammaticIdentifiers};
    forms::Label lblOnModify{*this, "lblOnModify", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnModify{*this, "txtOnModify", &fraProgrammaticIdentifiers};

    // ------------------------------------------------ page 4: custom actions
    forms::Label lblCustomActionName{*this, "lblCustomActionName", Page(4)};
    forms::TextBox txtCustomActionName{*this, "txtCustomActionName", Page(4)};
    forms::Label lblProgrammaticIdentifier{*this, "lblProgrammaticIdentifier", Page(4)};
    forms::TextBox txtCustomAction{*this, "txtCustomAction", Page(4)};
    forms::Button cmdAdd{*this, "cmdAdd", Page(4)};
    forms::Button cmdModify{*this, "cmdModify", Page(4)};
    forms::Button cmdRemove{*this, "cmdRemove", Page(4)};
    forms::Grid mfgCustomActions{*this, "mfgCustomActions", 2, 3, Page(4)};

    // --------------------------------------------------------- page 5: icons
    forms::OptionButton optAutomaticIconGeneration{*this, "optAutomaticIconGeneration", Page(5)};
    forms::OptionButton optIconFromSheet{*this, "optIconFromSheet", Page(5)};
    forms::OptionButton optUseBitmap{*this, "optUseBitmap", Page(5)};
    forms::Label lblSmall{*this, "lblSmall", Page(5)};
    forms::TextBox txtSmallBitmap{*this, "txtSmallBitmap", Page(5)};
    forms::Button cmdBitmapBrowse{*this, "cmdBitmapBrowse", Page(5)};
    forms::Label lblLarge{*this, "lblLarge", Page(5)};
    forms::TextBox txtLargeBitmap{*this, "txtLargeBitmap", Page(5)};
    forms::Button cmdLargeBitmapBrowse{*this, "cmdLargeBitmapBrowse", Page(5)};

    // ------------------------------------------------------- page 6: general
    forms::Label lblHelpFile{*this, "lblHelpFile", Page(6)};
    forms::TextBox txtHelpFile{*this, "txtHelpFile", Page(6)};
    forms::Label lblHelpContext{*this, "lblHelpContext", Page(6)};
    forms::TextBox txtHelpContext{*this, "txtHelpContext", Page(6)};
    forms::Label lblDescription{*this, "lblDescription", Page(6)};
    forms::TextBox txtDescription{*this, "txtDescription", Page(6)};
    forms::CheckBox chkLinear{*this, "chkLinear", Page(6)};

    // --------------------------------------------------------- module state
    Ref<CommandControl> commandControl;  // the host's control behind tlCommand1
    Ref<HostApplication> hostApplication;
    Ref<AttributeSet> symbolAttributes;
    Ref<HighlightSet> highlightSet;
    std::int16_t currentTabIndex = 0;
    bool sessionReady = false;
    bool attributesTabPending = false;
    bool applyRunning = false;
    bool parameterClickRunning = false;
    bool parameterSelChangeRunning = false;
    bool attributeListRunning = false;
    bool parametersPurged = false;
    std::unique_ptr<std::vector<std::string>> pendingDeletions;
    std::string colHeaderName, colHeaderValue, colHeaderType, typeNameBoolean, typeNameText, typeNameDate,
        typeNameNumber, boolTextTrue, boolTextFalse, typeNameCurrency;
    int dragItem = 0;  // list rows are plain positions here; 0 is none
    int lastDragOverItem = 0;
    std::string helpFilePath;
    int attrEditState = 0;
    std::int32_t dimsAndVarsCount = 0;
    std::vector<Ref<DimensionOrVariable>> dimsAndVars;
    std::vector<Ref<SymbolParameter>> symDefParams;
    std::int32_t selectedParamRow = 0;
    std::string smallBitmapPath, largeBitmapPath;

    // ------------------------------------------------ lifecycle (command/)
    void Form_Initialize();
    void Form_Load();
    void tlCommand1_Initialize();
    void tlCommand1_Activate();
    void tlCommand1_Deactivate();
    void tlCommand1_Terminate();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void Form_QueryUnload(int& cancel, int unloadMode);
    void HideTheForm();
    void SavePosition();

    // ----------------------------------------------------- frame (command/)
    void tabSymBehavior_Click();
    void Form_KeyDown(int keyCode, int shift);
    void Form_KeyUp(int keyCode, int shift);
    void EnableApplyButton();

    // ---------------------------------------------------------- services/
    void InitializeControlCaptions();
    void cmdHelp_Click();
    bool WriteValueForKey(std::uint32_t root, const std::string& subKey, const std::string& value, const std::string& name);

    // --------------------------------------------------------- behaviors/
    void ReadSymbolBehaviors();
    void SetSymbolBehaviors();
    void ReadHonorLayerDisplay();
    void WriteHonorLayerDisplay();
    void chkIsLabel_Click();
    void chkAllowRotationByRelationships_Click();

    // -------------------------------------------------------- attributes/
    void ChangeControlState();
    void ReadCustomProperties();
    void WriteCustomProperties();
    void ApplyPendingDeletions();

    // -------------------------------------------------------- parameters/
    void InitializeParametersGrid();
    void InitializeArraySize();
    void InitializeDimsAndVars();
    void InitializeSymDefParams();
    void PopulateGrid();
    void ApplySymbolParameters();
    void UnInitializeDimsAndvars();
    void UnInitializeSymDefParams();
    void mfgSymParameters_Click();

    // ----------------------------------------------------------- actions/
    void PopulateStandardActions();
    void CreateStandardActions();
    void InitializeGrid();
    void PopulateCustomActionsGrid();
    void CreateCustomActions();

    // ----------------------------------------------------- icons_general/
    void EnableDisableIconBitmapControls(bool enabled);
    void ApplyIconProperties();
    void ReadHelpContext();
    void AddHelpContext();

    // The help context of tab 1 to 7, 0 outside.
    static std::int32_t TabHelpContext(int tab);
    // The active document's symbol definition, reached afresh.
    Ref<SymbolDefinition> CurrentSymbolDefinition();

private:
    std::array<std::unique_ptr<forms::Frame>, 7> MakePages();
    forms::Frame* Page(int index) { return Frame1[static_cast<std::size_t>(index)].get(); }
    // Each page lays out and wires its own controls.
    void BuildFrame();
    void BuildBehaviorPage();
    void BuildAttributePage();
    void BuildParameterPage();
    void BuildActionPages();
    void BuildIconAndGeneralPages();
};

}  // namespace command
