// One command session: start-up, the modal show, Apply's write-back order,
// the three ways out (OK, Cancel, closing the window) and clean-up.
#include "command/DefineSymBehavior.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "command/ModDefineSymbolBehavior.h"
#include "platform/Locale.h"
#include "platform/Platform.h"
#include "base/ScopedFlag.h"
#include "base/Text.h"
#include "resources/StringIds.h"
#include "services/Registry.h"
#include "services/Resources.h"
#include "services/WindowPosition.h"

#include <optional>

namespace command {

using services::Res;

namespace {

constexpr const char* kStartup = procedure::tlCommand1_Initialize;
constexpr int kCommandButtonIndex = 3;
constexpr int kMessageOkOnly = 0;

// A stored position as a whole number of twips; nothing when the text is
// missing or is not a number (the dialog is then centred).
std::optional<int> StoredTwips(const std::string& text) {
    if (text.empty()) return std::nullopt;
    try {
        return platform::RoundToInt32(platform::Locale().TextToDouble(text));
    } catch (const base::Failure&) {
        return std::nullopt;
    }
}

std::string TwipsText(int twips) {
    auto* locale = platform::Current().locale;
    return locale ? locale->SingleToText(static_cast<float>(twips)) : std::to_string(twips);
}

}  // namespace

DefineSymBehavior::DefineSymBehavior() : DialogState("frmDefineSymBehavior") {
    BuildFrame();
    Form_Initialize();
}

DefineSymBehavior::~DefineSymBehavior() = default;

void DefineSymBehavior::Form_Initialize() {
    Guard(procedure::Form_Initialize, [&] {
        attributesTabPending = true;
        HostFamily* family = CurrentHostFamily();
        if (!family) base::Raise(base::kObjectNotSet);
        commandControl = family->NewCommandControl();
        if (!commandControl) base::Raise(base::kObjectNotSet);
        commandControl->Connect({[this] { tlCommand1_Initialize(); }, [this] { tlCommand1_Activate(); },
                                 [this] { tlCommand1_Deactivate(); }, [this] { tlCommand1_Terminate(); }});
    });
}

Ref<SymbolDefinition> DefineSymBehavior::CurrentSymbolDefinition() {
    if (!hostApplication) base::Raise(base::kObjectNotSet);
    Ref<HostDocument> document = hostApplication->ActiveDocument();
    if (!document) base::Raise(base::kObjectNotSet);
    return document->GetSymbolDefinition();
}

void DefineSymBehavior::tlCommand1_Initialize() {
    const bool completed = Guard(kStartup, [&] {
        sessionReady = false;
        parametersPurged = false;

        Ref<BasicCommand> basic = commandControl->GetBasicCommand();
        if (!basic) base::Raise(base::kObjectNotSet);
        hostApplication = basic->Application();

        services::LoadResourceLibrary(kStartup);
        // Each page loads its own texts and begins its own state.
        InitializeControlCaptions();
        attributes.BeginSession();
        behaviors.BeginSession();

        Ref<HostDocument> document = hostApplication->ActiveDocument();
        if (IsSymbolDocument(document)) {
            PlaceForm();
            icons.BeginSession();
            ReadSymbol(document);
        } else {
            StandAside();
        }

        ToggleButton(hostApplication, kCommandButtonIndex, true);
        sessionReady = true;
        cmdApply.SetEnabled(false);
    });
    if (!completed) {
        symbolAttributes.reset();
        reading.Forget();
    }
}

// Says so when the active document is not a symbol document; no document
// is none either, without a word.
bool DefineSymBehavior::IsSymbolDocument(const Ref<HostDocument>& document) {
    if (!document) return false;
    if (base::ToLower(base::LastChars(document->DocumentFileName(), 4)) == ".sym") return true;
    platform::Ui().MessageBox(Res(IDS_MSG_NOT_SYMBOL_DOCUMENT), Res(IDS_MSG_TITLE), kMessageOkOnly);
    return false;
}

// Where the dialog was last left, or centred on the host's window.
void DefineSymBehavior::PlaceForm() {
    const std::string key = services::PositionKey(hostApplication->RegistryKeyName(), false);
    const auto top = StoredTwips(services::GetRegistryValueString(platform::kHkeyCurrentUser, key, "Top"));
    const auto left = StoredTwips(services::GetRegistryValueString(platform::kHkeyCurrentUser, key, "Left"));
    if (top && left) {
        SetTop(*top);
        SetLeft(*left);
    } else {
        services::CenterForm(hostApplication->MainWindowHandle(), *this);
    }
}

// Each page reads what it shows; a read that made a report keeps that page
// from writing back (PageBase::Read). A reading cut short before its end
// leaves symbolRead false.
void DefineSymBehavior::ReadSymbol(const Ref<HostDocument>& document) {
    reading.Forget();
    symbolAttributes = CurrentHostFamily()->NewAttributeSet();
    symbolAttributes->AttachDocument(document);
    behaviors.Read([&] { behaviors.ReadSymbolBehaviors(); });
    general.Read([&] { general.ReadHelpContext(); });
    behaviors.Read([&] {
        behaviors.ReadHonorLayerDisplay();
        behaviors.chkIsLabel_Click();
    });
    parameters.Read([&] {
        parameters.InitializeParametersGrid();
        parameters.InitializeArraySize();
        parameters.InitializeDimsAndVars();
        parameters.InitializeSymDefParams();
        parameters.PopulateGrid();
    });
    highlightSet = hostApplication->GetHighlightSet(0);
    // The action pages keep what they could not read themselves, kind by
    // kind and for the whole list.
    standardActions.PopulateStandardActions();
    customActions.PopulateCustomActionsGrid();
    behaviors.Read([&] {
        Ref<SymbolDefinition> definition = document->GetSymbolDefinition();
        if (!definition) base::Raise(base::kObjectNotSet);
        if (definition->AllowRotationByRelationships()) {
            behaviors.chkAllowRotationByRelationships.SetValue(1);
            behaviors.chkAllowRotationByRelationships_Click();
        } else {
            behaviors.chkAllowRotationByRelationships.SetValue(0);
        }
    });
    symbolRead = true;
}

// The dialog is not used in this session.
void DefineSymBehavior::StandAside() {
    hostApplication->SetDismissNotice(true);
    HideTheForm();
    commandControl->SetDone(true);
}

void DefineSymBehavior::tlCommand1_Activate() {
    Guard(procedure::tlCommand1_Activate, [&] { ShowModal(); });
}

void DefineSymBehavior::tlCommand1_Deactivate() {
    Guard(procedure::tlCommand1_Deactivate, [&] { Hide(); });
}

void DefineSymBehavior::tlCommand1_Terminate() {
    const bool completed = Guard(procedure::tlCommand1_Terminate, [&] {
        ToggleButton(hostApplication, kCommandButtonIndex, false);
        parameters.EndSession();
        if (highlightSet) {
            highlightSet->Clear();
            highlightSet.reset();
        }
        attributes.EndSession();
        symbolAttributes.reset();
        reading.Forget();
        hostApplication.reset();
    });
    if (!completed) {
        symbolAttributes.reset();
        reading.Forget();
    }
}

void DefineSymBehavior::cmdApply_Click() {
    // Every step reports its own failure and Apply goes on; a report means
    // this Apply did not complete, unless it was a page keeping its part
    // as stored. The runner is handed the document this Apply starts from
    // while that is whole, to save should the Apply not complete.
    if (keepDocument && WhatMayBeSaved() == SaveChoice::Current) keepDocument();
    const std::uint64_t before = ReportCount();
    const std::uint64_t keptBefore = keptReports;
    Guard(procedure::cmdApply_Click, [&] {
        const base::ScopedFlag applying(applyRunning);
        standardActions.CreateStandardActions();
        customActions.CreateCustomActions();
        general.WriteBack([&] { general.AddHelpContext(); });
        parameters.WriteBack([&] { parameters.ApplySymbolParameters(); });
        icons.WriteBack([&] { icons.ApplyIconProperties(); });
        behaviors.WriteBack([&] { behaviors.WriteHonorLayerDisplay(); });
        // The attributes page keeps what it could not read itself.
        attributes.ApplyPendingDeletions();
        attributes.WriteCustomProperties();
        behaviors.WriteBack([&] {
            behaviors.SetSymbolBehaviors();
            Ref<SymbolDefinition> definition = CurrentSymbolDefinition();
            if (!definition) base::Raise(base::kObjectNotSet);
            definition->SetAllowRotationByRelationships(behaviors.chkAllowRotationByRelationships.Value() == 1);
        });
        cmdApply.SetEnabled(false);
    });
    lastApplyFailed = ReportCount() - before > keptReports - keptBefore;
    if (!lastApplyFailed) anApplyCompleted = true;
    // What the pages know of the stored symbol is kept exact through their
    // own writes; after a report the next Apply reads it afresh all the same.
    if (ReportCount() != before) reading.Forget();
}

void DefineSymBehavior::KeepAsStored(const char* procedure, const std::string& description) {
    ReportOwnFailure(procedure, description);
    ++keptReports;
}

DefineSymBehavior::SaveChoice DefineSymBehavior::WhatMayBeSaved() const {
    // A page that could not read all it shows writes nothing back, but a
    // session with such a page is not saved at all.
    const PageBase* pages[] = {&behaviors, &attributes, &parameters, &standardActions, &customActions, &icons, &general};
    for (const PageBase* page : pages)
        if (page->ReadFailed()) return SaveChoice::Nothing;
    if (!symbolRead) return SaveChoice::Nothing;
    if (!lastApplyFailed) return SaveChoice::Current;
    return anApplyCompleted ? SaveChoice::LastCompletedApply : SaveChoice::AsRead;
}

void DefineSymBehavior::SavePosition() {
    // A failing write reports through its result only, and is ignored here.
    const std::string key = services::PositionKey(hostApplication->RegistryKeyName(), true);
    WriteValueForKey(platform::kHkeyCurrentUser, key, TwipsText(Top()), "Top");
    WriteValueForKey(platform::kHkeyCurrentUser, key, TwipsText(Left()), "Left");
}

bool DefineSymBehavior::WriteValueForKey(std::uint32_t root, const std::string& subKey, const std::string& value,
                                         const std::string& name) {
    return services::WriteValueForKey(root, subKey, value, name);
}

void DefineSymBehavior::cmdOK_Click() {
    Guard(procedure::cmdOK_Click, [&] {
        cmdApply_Click();
        if (!hostApplication) base::Raise(base::kObjectNotSet);
        hostApplication->SetDismissNotice(true);
        SavePosition();
        Hide();
        commandControl->SetDone(true);
    });
}

void DefineSymBehavior::cmdCancel_Click() {
    Guard(procedure::cmdCancel_Click, [&] {
        if (!hostApplication) base::Raise(base::kObjectNotSet);
        hostApplication->SetDismissNotice(true);
        SavePosition();
        Hide();
        commandControl->SetDone(true);
    });
}

void DefineSymBehavior::Form_QueryUnload(int& cancel, int unloadMode) {
    Guard(procedure::Form_QueryUnload, [&] {
        if (unloadMode != forms::kUnloadFormControlMenu) return;
        if (!hostApplication) base::Raise(base::kObjectNotSet);
        SavePosition();
        Hide();
        hostApplication->SetDismissNotice(true);
        ToggleButton(hostApplication, kCommandButtonIndex, false);
        commandControl->SetDone(true);
        cancel = 1;
    });
}

void DefineSymBehavior::HideTheForm() {
    Guard(procedure::HideTheForm, [&] {
        if (!hostApplication) base::Raise(base::kObjectNotSet);
        platform::Screen().PlaceBehind(hostApplication->MainWindowHandle(), WindowHandle());
        Hide();
    });
}

}  // namespace command
