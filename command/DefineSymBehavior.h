// The dialog DefineSymBehavior: the frame's controls, the seven pages, the
// module state they share and the frame's procedures. The frame, the
// lifecycle and the change tracking are defined in command/; each page's
// controls, state and procedures in its own folder.
#pragma once

#include "actions/ActionPages.h"
#include "attributes/AttributePage.h"
#include "behaviors/BehaviorPage.h"
#include "command/HostInterface.h"
#include "command/SessionReading.h"
#include "forms/Form.h"
#include "icons_general/IconGeneralPages.h"
#include "parameters/ParameterPage.h"

#include <array>
#include <functional>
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

    // ---------------------------------------------------------------- pages
    // In tab order; each holds its own controls, state and procedures.
    BehaviorPage behaviors{{*this, *this, Page(0)}};
    AttributePage attributes{{*this, *this, Page(1)}};
    ParameterPage parameters{{*this, *this, Page(2)}};
    StandardActionsPage standardActions{{*this, *this, Page(3)}};
    CustomActionsPage customActions{{*this, *this, Page(4)}};
    IconPage icons{{*this, *this, Page(5)}};
    GeneralPage general{{*this, *this, Page(6)}};

    // --------------------------------------------------------- module state
    Ref<CommandControl> commandControl;  // the host's control behind tlCommand1
    Ref<HostApplication> hostApplication;
    Ref<AttributeSet> symbolAttributes;
    SessionReading reading;  // what the session read of the symbol
    Ref<HighlightSet> highlightSet;
    std::int16_t currentTabIndex = 0;
    bool sessionReady = false;
    bool attributesTabPending = false;
    bool applyRunning = false;
    bool parameterClickRunning = false;
    bool parameterSelChangeRunning = false;
    bool attributeListRunning = false;
    bool parametersPurged = false;
    std::string helpFilePath;
    bool symbolRead = false;       // start-up went through the reading of the symbol
    bool lastApplyFailed = false;  // the last Apply made a report that was not a page keeping its part
    bool anApplyCompleted = false;
    std::uint64_t keptReports = 0;  // reports of pages that left their part as stored (KeepAsStored)

    // What of the session's changes may be saved when it ends.
    enum class SaveChoice {
        Current = 0,             // the document as the session leaves it
        LastCompletedApply = 1,  // the last Apply did not complete: the state its start was given
        AsRead = 2,              // no Apply completed and the last failed: the same, read and purged
        Nothing = 3,             // the symbol was not read completely: the document as it was read
    };
    SaveChoice WhatMayBeSaved() const;
    // Called as an Apply starts on a document that is whole (read completely,
    // no Apply outstanding that failed): the runner keeps it, and saves it
    // should this Apply not complete (LastCompletedApply, AsRead).
    std::function<void()> keepDocument;
    // A page that refuses to write its part reports why and leaves the part
    // exactly as stored; that alone does not keep the Apply from completing.
    void KeepAsStored(const char* procedure, const std::string& description);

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

    // The help context of tab 1 to 7, 0 outside.
    static std::int32_t TabHelpContext(int tab);
    // The active document's symbol definition, reached afresh.
    Ref<SymbolDefinition> CurrentSymbolDefinition();

    forms::Frame* Page(int index) { return Frame1[static_cast<std::size_t>(index)].get(); }

private:
    std::array<std::unique_ptr<forms::Frame>, 7> MakePages();
    // The steps of start-up (tlCommand1_Initialize).
    bool IsSymbolDocument(const Ref<HostDocument>& document);
    void PlaceForm();
    void ReadSymbol(const Ref<HostDocument>& document);
    void StandAside();
    // The pages lay out and wire their own controls.
    void BuildFrame();
};

}  // namespace command
