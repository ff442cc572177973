// One command session: start-up, the modal show, Apply's write-back order,
// the three ways out (OK, Cancel, closing the window) and clean-up.
#include "command/DefineSymBehavior.h"
#include "command/ErrorReporting.h"
#include "command/ModDefineSymbolBehavior.h"
#include "platform/Locale.h"
#include "platform/Platform.h"
#include "base/Text.h"
#include "services/Registry.h"
#include "services/Resources.h"
#include "services/WindowPosition.h"

#include <optional>

namespace command {

using services::Res;

namespace {

constexpr const char* kStartup = "tslSymbolBehavior.DefineSymBehavior tlCommand1_Initialize";
constexpr int kCommandButtonIndex = 3;
constexpr int kMessageOkOnly = 0;
constexpr int kCursorListDrag = 101;

// A stored position as a whole number of twips; nothing when the text is
// missing or is not a number (the dialog is then centred).
std::optional<int> StoredTwips(const std::string& text) {
    if (text.empty()) return std::nullopt;
    try {
        auto* locale = platform::Current().locale;
        if (!locale) return std::nullopt;
        return platform::RoundToInt32(locale->TextToDouble(text));
    } catch (const base::Failure&) {
        return std::nullopt;
    }
}

std::string TwipsText(int twips) {
    auto* locale = platform::Current().locale;
    return locale ? locale->SingleToText(static_cast<float>(twips)) : std::to_string(twips);
}

}  // namespace

DefineSymBehavior::DefineSymBehavior() : forms::Form("frmDefineSymBehavior") {
    BuildFrame();
    BuildBehaviorPage();
    BuildAttributePage();
    BuildParameterPage();
    BuildActionPages();
    BuildIconAndGeneralPages();
    Form_Initialize();
}

DefineSymBehavior::~DefineSymBehavior() = default;

std::array<std::unique_ptr<forms::Frame>, 7> DefineSymBehavior::MakePages() {
    std::array<std::unique_ptr<forms::Frame>, 7> pages;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i] = std::make_unique<forms::Frame>(*this, "Frame1(" + std::to_string(i) + ")");
        pages[i]->SetCaption("");  // borderless pages
    }
    return pages;
}

void DefineSymBehavior::Form_Initialize() {
    Guard("tslSymbolBehavior.DefineSymBehavior Form_Initialize", [&] {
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
        ChangeControlState();

        colHeaderName = Res(1010);
        colHeaderValue = Res(1023);
        colHeaderType = Res(1057);
        typeNameBoolean = Res(1058);
        typeNameText = Res(1059);
        typeNameDate = Res(1060);
        typeNameNumber = Res(1061);
        boolTextTrue = Res(1062);
        boolTextFalse = Res(1063);
        typeNameCurrency = Res(142);

        lvwCustomProps.columns.clear();
        const int third = lvwCustomProps.Width() / 3;
        lvwCustomProps.AddColumn(Res(1010), third);
        lvwCustomProps.AddColumn(Res(1023), third);
        lvwCustomProps.AddColumn(Res(1057), third);
        lvwCustomProps.SetMouseIcon(kCursorListDrag);

        for (int id : {1059, 1060, 1061, 1058, 142}) cboType.AddItem(Res(id));
        InitializeGrid();
        InitializeControlCaptions();

        cboOutput.Clear();
        for (int id : {1006, 1007, 1008}) cboOutput.AddItem(Res(id));
        cboOutput.SetListIndex(0);
        cboSymParameter.Clear();
        for (int id = 1012; id <= 1019; ++id) cboSymParameter.AddItem(Res(id));
        optBottom.SetValue(true);

        bool symbolDocument = false;
        Ref<HostDocument> document = hostApplication->ActiveDocument();
        if (document) {
            symbolDocument = base::ToLower(base::LastChars(document->DocumentFileName(), 4)) == ".sym";
            if (!symbolDocument) {
                auto* ui = platform::Current().ui;
                if (ui) ui->MessageBox(Res(1001), Res(1020), kMessageOkOnly);
            }
        }

        if (symbolDocument) {
            const std::string key = services::PositionKey(hostApplication->RegistryKeyName(), false);
            const auto top = StoredTwips(services::GetRegistryValueString(platform::kHkeyCurrentUser, key, "Top"));
            const auto left = StoredTwips(services::GetRegistryValueString(platform::kHkeyCurrentUser, key, "Left"));
            if (top && left) {
                SetTop(*top);
                SetLeft(*left);
            } else {
                services::CenterForm(hostApplication->MainWindowHandle(), *this);
            }
            EnableDisableIconBitmapControls(false);
            symbolAttributes = CurrentHostFamily()->NewAttributeSet();
            symbolAttributes->AttachDocument(document);
            ReadSymbolBehaviors();
            ReadHelpContext();
            ReadHonorLayerDisplay();
            chkIsLabel_Click();
            InitializeParametersGrid();
            InitializeArraySize();
            InitializeDimsAndVars();
            InitializeSymDefParams();
            PopulateGrid();
            highlightSet = hostApplication->GetHighlightSet(0);
            PopulateStandardActions();
            PopulateCustomActionsGrid();
            Ref<SymbolDefinition> definition = document->GetSymbolDefinition();
            if (!definition) base::Raise(base::kObjectNotSet);
            if (definition->AllowRotationByRelationships()) {
                chkAllowRotationByRelationships.SetValue(1);
                chkAllowRotationByRelationships_Click();
            } else {
                chkAllowRotationByRelationships.SetValue(0);
            }
        } else {
            // The dialog is not used in this session.
            hostApplication->SetDismissNotice(true);
            HideTheForm();
            commandControl->SetDone(true);
        }

        ToggleButton(hostApplication, kCommandButtonIndex, true);
        applyRunning = parameterClickRunning = parameterSelChangeRunning = attributeListRunning = false;
        sessionReady = true;
        cmdApply.SetEnabled(false);
    });
    if (!completed) symbolAttributes.reset();
}

void DefineSymBehavior::tlCommand1_Activate() {
    Guard("tslSymbolBehavior.DefineSymBehavior tlCommand1_Activate", [&] { ShowModal(); });
}

void DefineSymBehavior::tlCommand1_Deactivate() {
    Guard("tslSymbolBehavior.DefineSymBehavior tlCommand1_Deactivate", [&] { Hide(); });
}

void DefineSymBehavior::tlCommand1_Terminate() {
    const bool completed = Guard("tslSymbolBehavior.DefineSymBehavior tlCommand1_Terminate", [&] {
        ToggleButton(hostApplication, kCommandButtonIndex, false);
        UnInitializeDimsAndvars();
        UnInitializeSymDefParams();
        if (highlightSet) {
            highlightSet->Clear();
            highlightSet.reset();
        }
        dragItem = 0;
        lastDragOverItem = 0;
        pendingDeletions.reset();
        symbolAttributes.reset();
        hostApplication.reset();
    });
    if (!completed) symbolAttributes.reset();
}

void DefineSymBehavior::cmdApply_Click() {
    Guard("tslSymbolBehavior.DefineSymBehavior cmdApply_Click", [&] {
        applyRunning = true;
        CreateStandardActions();
        CreateCustomActions();
        AddHelpContext();
        ApplySymbolParameters();
        ApplyIconProperties();
        WriteHonorLayerDisplay();
        ApplyPendingDeletions();
        WriteCustomProperties();
        SetSymbolBehaviors();
        Ref<SymbolDefinition> definition = CurrentSymbolDefinition();
        if (!definition) base::Raise(base::kObjectNotSet);
        definition->SetAllowRotationByRelationships(chkAllowRotationByRelationships.Value() == 1);
        cmdApply.SetEnabled(false);
        applyRunning = false;
    });
}

void DefineSymBehavior::ApplyPendingDeletions() {
    if (!pendingDeletions) return;
    if (!symbolAttributes) base::Raise(base::kObjectNotSet);
    while (!pendingDeletions->empty()) {
        const std::string name = pendingDeletions->back();
        const int count = symbolAttributes->Count();
        for (int position = 1; position <= count; ++position) {
            if (base::EqualsIgnoreCase(symbolAttributes->Item(position)->Name(), name)) {
                symbolAttributes->RemoveAt(position);
                break;
            }
        }
        pendingDeletions->pop_back();
    }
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
    Guard("tslSymbolBehavior.DefineSymBehavior cmdOK_Click", [&] {
        cmdApply_Click();
        if (!hostApplication) base::Raise(base::kObjectNotSet);
        hostApplication->SetDismissNotice(true);
        SavePosition();
        Hide();
        commandControl->SetDone(true);
    });
}

void DefineSymBehavior::cmdCancel_Click() {
    Guard("tslSymbolBehavior.DefineSymBehavior cmdCancel_Click", [&] {
        if (!hostApplication) base::Raise(base::kObjectNotSet);
        hostApplication->SetDismissNotice(true);
        SavePosition();
        Hide();
        commandControl->SetDone(true);
    });
}

void DefineSymBehavior::Form_QueryUnload(int& cancel, int unloadMode) {
    Guard("tslSymbolBehavior.DefineSymBehavior Form_QueryUnload", [&] {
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
    Guard("tslSymbolBehavior.DefineSymBehavior HideTheForm", [&] {
        auto* screen = platform::Current().screen;
        if (!screen || !hostApplication) base::Raise(base::kObjectNotSet);
        screen->PlaceBehind(hostApplication->MainWindowHandle(), WindowHandle());
        Hide();
    });
}

}  // namespace command
