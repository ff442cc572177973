// The dialog DefineSymBehavior: the seven pages and the frame's procedures,
// over the frame's controls and module state of ground/DialogState.h. The
// frame, the lifecycle and the change tracking are defined in command/; each
// page's controls, state and procedures in its own folder.
#pragma once

#include "actions/ActionPages.h"
#include "attributes/AttributePage.h"
#include "behaviors/BehaviorPage.h"
#include "ground/DialogState.h"
#include "icons_general/IconGeneralPages.h"
#include "parameters/ParameterPage.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace command {

class DefineSymBehavior : public DialogState {
public:
    DefineSymBehavior();
    ~DefineSymBehavior() override;

    // ---------------------------------------------------------------- pages
    // In tab order; each holds its own controls, state and procedures.
    BehaviorPage behaviors{{*this, *this, Page(0)}};
    AttributePage attributes{{*this, *this, Page(1)}};
    ParameterPage parameters{{*this, *this, Page(2)}};
    StandardActionsPage standardActions{{*this, *this, Page(3)}};
    CustomActionsPage customActions{{*this, *this, Page(4)}};
    IconPage icons{{*this, *this, Page(5)}};
    GeneralPage general{{*this, *this, Page(6)}};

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
    void KeepAsStored(const char* procedure, const std::string& description) override;
    StandardActionsPage& StandardActions() override { return standardActions; }
    GeneralPage& General() override { return general; }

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
    void EnableApplyButton() override;

    // ------------------------------------------- captions, help (command/)
    void InitializeControlCaptions();
    void cmdHelp_Click();
    bool WriteValueForKey(std::uint32_t root, const std::string& subKey, const std::string& value, const std::string& name);

    // The help context of tab 1 to 7, 0 outside.
    static std::int32_t TabHelpContext(int tab);
    Ref<SymbolDefinition> CurrentSymbolDefinition() override;

private:
    // The steps of start-up (tlCommand1_Initialize).
    bool IsSymbolDocument(const Ref<HostDocument>& document);
    void PlaceForm();
    void ReadSymbol(const Ref<HostDocument>& document);
    void StandAside();
    // The pages lay out and wire their own controls.
    void BuildFrame();
};

}  // namespace command
