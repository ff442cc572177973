// The dialog as its pages see it: the frame's controls, the module state
// they share and the few procedures of the dialog they call. The dialog
// (command/DefineSymBehavior.h) holds the pages and implements the rest.
#pragma once

#include "forms/Form.h"
#include "ground/HostInterface.h"
#include "ground/SessionReading.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace command {

class StandardActionsPage;
class GeneralPage;

class DialogState : public forms::Form {
public:
    explicit DialogState(const std::string& name) : forms::Form(name) {}

    // ---------------------------------------------------------------- frame
    std::array<std::unique_ptr<forms::Frame>, 7> Frame1 = MakePages();
    forms::TabStrip tabSymBehavior{*this, "tabSymBehavior"};
    forms::Button cmdOK{*this, "cmdOK"};
    forms::Button cmdCancel{*this, "cmdCancel"};
    forms::Button cmdApply{*this, "cmdApply"};
    forms::Button cmdHelp{*this, "cmdHelp"};
    forms::InvisibleControl tlCommand1{*this, "tlCommand1"};
    forms::InvisibleControl CommonDialog1{*this, "CommonDialog1"};

    // --------------------------------------------------------- module state
    Ref<CommandControl> commandControl;  // the host's control behind tlCommand1
    Ref<HostApplication> hostApplication;
    Ref<AttributeSet> symbolAttributes;
    SessionReading reading;  // what the session read of the symbol
    Ref<HighlightSet> highlightSet;
    std::int16_t currentTabIndex = 0;
    bool sessionReady = false;
    bool attributesTabPending = false;
    bool applyRunning = false;  // while Apply runs, its own updates of the controls are not changes
    bool parametersPurged = false;
    std::string helpFilePath;
    bool symbolRead = false;       // start-up went through the reading of the symbol
    bool lastApplyFailed = false;  // the last Apply made a report that was not a page keeping its part
    bool anApplyCompleted = false;
    std::uint64_t keptReports = 0;  // reports of pages that left their part as stored (KeepAsStored)

    // ------------------------------------------- the dialog's, for the pages
    virtual void EnableApplyButton() = 0;
    // The active document's symbol definition, reached afresh.
    virtual Ref<SymbolDefinition> CurrentSymbolDefinition() = 0;
    // A page that refuses to write its part reports why and leaves the part
    // exactly as stored; that alone does not keep the Apply from completing.
    virtual void KeepAsStored(const char* procedure, const std::string& description) = 0;
    // The pages whose boxes the behaviour attributes also fill.
    virtual StandardActionsPage& StandardActions() = 0;
    virtual GeneralPage& General() = 0;

    forms::Frame* Page(int index) { return Frame1[static_cast<std::size_t>(index)].get(); }

private:
    std::array<std::unique_ptr<forms::Frame>, 7> MakePages();
};

}  // namespace command
