// The frame of the dialog: its load step, tab switching by mouse and by
// keyboard, the F1 help context and the change tracking that enables Apply.
#include "command/DefineSymBehavior.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "resources/ResourceIds.h"
#include "services/Resources.h"

namespace command {

namespace {
constexpr int kKeyTab = 9;
constexpr int kKeyF1 = 112;
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr int kTabCount = 7;
}  // namespace

std::int32_t DefineSymBehavior::TabHelpContext(int tab) {
    static constexpr std::int32_t contexts[kTabCount] = {42017, 42010, 42021, 42019, 42020, 42022, 42016};
    // Tabs count from 1 and the array from 0: tab 3 gives contexts[2], 42021, while 0 or 8 gives
    // 0.
    return tab >= 1 && tab <= kTabCount ? contexts[tab - 1] : 0;
}

// Runs in the constructor before Form_Initialize. The handlers capture this, so they are valid
// only while this dialog exists.
void DefineSymBehavior::BuildFrame() {
    static constexpr const char* keys[kTabCount] = {"tabBehav", "tabAttr", "tabParam", "tabStdAct",
                                                    "tabCustAct", "tabIcons", "tabGen"};
    // The key doubles as a placeholder caption until InitializeControlCaptions replaces it. The
    // order must match Frame1 and the contexts in TabHelpContext, since all are reached by tab
    // position.
    for (const char* key : keys) tabSymBehavior.AddTab(key, key);
    tabSymBehavior.Move(120, 120, 6840, 4800);
    forms::Button* buttons[] = {&cmdOK, &cmdCancel, &cmdApply, &cmdHelp};
    for (int i = 0; i < 4; ++i) {
        // Left edges fall at 2400, 3540, 4680 and 5820, leaving 60 between buttons; the last ends
        // at 6900, inside the tab strip's right edge of 6960.
        buttons[i]->Move(2400 + i * 1140, 5040, 1080, 375);
        buttons[i]->SetTabIndex(i);
    }
    cmdOK.isDefault = true;

    Load = [this] { Form_Load(); };
    KeyDown = [this](int key, int shift) { Form_KeyDown(key, shift); };
    KeyUp = [this](int key, int shift) { Form_KeyUp(key, shift); };
    QueryUnload = [this](int& cancel, int mode) { Form_QueryUnload(cancel, mode); };
    tabSymBehavior.Click = [this] { tabSymBehavior_Click(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
    cmdApply.Click = [this] { cmdApply_Click(); };
    cmdHelp.Click = [this] { cmdHelp_Click(); };
}

void DefineSymBehavior::Form_Load() {
    Guard(procedure::Form_Load, [&] {
        services::SetInternationalizeFont(*this);
        // Counts from 0, unlike SelectedIndex, which counts from 1. It must name the one visible
        // page, because a tab switch hides only that page.
        currentTabIndex = 0;
        SetHeight(6000);
        SetWidth(7200);
        for (auto& page : Frame1) {
            page->SetLeft(tabSymBehavior.ClientLeft());
            page->SetTop(tabSymBehavior.ClientTop());
            page->SetHeight(tabSymBehavior.ClientHeight());
            page->SetWidth(tabSymBehavior.ClientWidth());
        }
        Frame1[0]->SetVisible(true);
        for (std::size_t i = 1; i < Frame1.size(); ++i) Frame1[i]->SetVisible(false);
        attributes.attrEditState = 0;
        SetMouseIcon(IDC_NOT_ALLOWED);
        tabSymBehavior.SetMouseIcon(IDC_NOT_ALLOWED);
        Frame1[1]->SetMouseIcon(IDC_NOT_ALLOWED);
    });
}

void DefineSymBehavior::tabSymBehavior_Click() {
    Guard(procedure::tabSymBehavior_Click, [&] {
        const int n = tabSymBehavior.SelectedIndex();
        // Selecting the tab already shown does nothing, so a repeated call for one switch neither
        // rereads nor clears anything.
        if (n - 1 == currentTabIndex) return;
        // The at() call throws on an index outside Frame1 before any page or currentTabIndex has
        // changed; with n = 0 the cast gives a huge index, which is rejected too.
        Frame1.at(static_cast<std::size_t>(n - 1))->SetVisible(true);
        Frame1.at(static_cast<std::size_t>(currentTabIndex))->SetVisible(false);
        currentTabIndex = static_cast<std::int16_t>(n - 1);
        // The parameters page runs its grid's click procedure on entry; entering any other page
        // clears the highlight set, if there is one, and refreshes the host's display.
        if (currentTabIndex == 2) {
            parameters.mfgSymParameters_Click();
        } else {
            if (highlightSet) {
                highlightSet->Clear();
                if (!hostApplication) base::Raise(base::kObjectNotSet);
                hostApplication->RefreshDisplay();
            }
            if (currentTabIndex == 1) {
                // Custom properties are read on the first visit to this tab, not at start-up. The
                // flag is cleared only after the work, so an exception that reaches this procedure
                // leaves it set and the next switch to the tab tries again.
                if (attributesTabPending) {
                    attributes.ReadCustomProperties();
                    if (attributes.lvwCustomProps.SelectedRow() != 0) attributes.lvwCustomProps.Unselect();
                    attributes.pendingDeletions = std::make_unique<std::vector<std::string>>();
                }
                attributesTabPending = false;
            }
        }
        tabSymBehavior.SetFocus();
    });
}

void DefineSymBehavior::Form_KeyDown(int keyCode, int) {
    Guard(procedure::Form_KeyDown, [&] {
        if (keyCode != kKeyF1) return;
        const int tab = tabSymBehavior.SelectedIndex();
        // With no valid tab selected, the control keeps its earlier help context.
        if (tab >= 1 && tab <= kTabCount) tabSymBehavior.helpContextId = TabHelpContext(tab);
        // F1 opens what the Help button opens.
        cmdHelp_Click();
    });
}

void DefineSymBehavior::Form_KeyUp(int keyCode, int shift) {
    Guard(procedure::Form_KeyUp, [&] {
        // Acts when Tab is released with Ctrl held; Shift as well reverses the direction.
        if (keyCode != kKeyTab || !(shift & kCtrlMask)) return;
        int index = currentTabIndex;
        if (shift & kShiftMask) {
            // Both directions wrap: back from index 0 goes to 6, which selects tab 7, and forward
            // from 6 goes to 0, which selects tab 1.
            if (--index < 0) index = kTabCount - 1;
        } else {
            if (++index >= tabSymBehavior.TabCount()) index = 0;
        }
        tabSymBehavior.Select(index + 1);
        tabSymBehavior_Click();
    });
}

void DefineSymBehavior::EnableApplyButton() {
    Guard(procedure::EnableApplyButton, [&] {
        // Changes made while Apply runs, or while a page is following or choosing a row, do not
        // count as edits by the user.
        if (applyRunning || parameters.FollowingRow() || attributes.ChoosingRow()) return;
        cmdApply.SetEnabled(true);
        // The purge waits for sessionReady, so changes raised while start-up fills the controls do
        // not trigger it. Those may still enable Apply, which is why start-up disables the button
        // at its end.
        if (parametersPurged || !sessionReady) return;
        // Parameters whose dimension or variable is gone are removed at once,
        // on the first change of the session.
        Ref<SymbolDefinition> definition = CurrentSymbolDefinition();
        if (!definition) base::Raise(base::kObjectNotSet);
        if (Ref<SymbolParameterCollection> stored = definition->SymbolParameters())
            parameters.RemoveStaleParameters(*stored);
        // Set last, so an exception above leaves the purge to be tried on the next change;
        // tlCommand1_Initialize resets it for each session. A symbol without a parameter
        // collection counts as purged.
        parametersPurged = true;
    });
}

}  // namespace command
