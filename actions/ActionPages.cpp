// The standard actions tab and the custom actions tab.
//
// The standard actions are the symbol definition's double-click (kind 3) and
// property-change (kind 2) components; the page fills their boxes from the
// behaviour attributes the behaviour reading hands it first, and the
// definition's own values win.
// The custom actions grid is a working copy of the definition's list, which
// every Apply empties and rebuilds from the grid's complete rows.
#include "actions/ActionPages.h"

#include "ground/DialogState.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "resources/StringIds.h"
#include "services/Resources.h"

#include <limits>
#include <unordered_set>
#include <vector>

namespace command {

using services::Res;

namespace {

constexpr char kNullClassId[] = "{00000000-0000-0000-0000-000000000000}";
// The host's own double-click server for labels: never shown as a choice.
constexpr char kLabelDoubleClickServer[] = "Label.CDblClickServer";
constexpr std::int32_t kPropertyChangeAction = 2;
constexpr std::int32_t kDoubleClickAction = 3;
constexpr std::int32_t kActionStored = 1;
constexpr std::int32_t kActionCleared = 0;
constexpr std::int32_t kCustomActionFlag = 1;

constexpr int kMaxEntries = std::numeric_limits<std::int16_t>::max();
constexpr int kNameColumn = 1;
constexpr int kProgIdColumn = 2;

// Row numbers and entry counts are 16-bit here, as the stored list's are.
std::int16_t Int16(int value) {
    if (value > std::numeric_limits<std::int16_t>::max()) base::Raise(base::kOverflow);
    return static_cast<std::int16_t>(value);
}

bool IsEFail(const base::Failure& failure) { return failure.number == base::kEFail; }

using StoredAction = CustomActionsPage::StoredAction;

bool NamesDiffer(const std::vector<StoredAction>& list) {
    std::unordered_set<std::string> seen;
    for (const StoredAction& action : list)
        if (!seen.insert(action.name).second) return false;
    return true;
}

// Empties the list of count entries the one way the host offers: by name,
// first entry first.
void EmptyList(CustomActionCollection& list, std::int16_t count) {
    for (std::int16_t i = 0; i < count; ++i) {
        const Ref<ActionCommand> first = list.Item(1);
        if (!first) base::Raise(base::kObjectNotSet);
        list.Remove(first->Name());
    }
}

}  // namespace

// ------------------------------------------------------------ standard actions

StandardActionsPage::StandardActionsPage(const PageContext& context) : PageBase(context) {
    fraProgrammaticIdentifiers.Move(120, 120, 6360, 3000);
    struct Row {
        forms::Label* label;
        forms::TextBox* box;
        const char* change;
        const char* gotFocus;
        bool* unread;  // the two boxes that are also the definition's actions
    } rows[] = {
        {&lblOnDrop, &txtOnDrop, procedure::txtOnDrop_Change, procedure::txtOnDrop_GotFocus, nullptr},
        {&lblDoubleClick, &txtOnDoubleClick, procedure::txtOnDoubleClick_Change, procedure::txtOnDoubleClick_GotFocus,
         &doubleClickUnread},
        {&lblOnPropertyChange, &txtOnProperties, procedure::txtOnProperties_Change,
         procedure::txtOnProperties_GotFocus, &propertyChangeUnread},
        {&lblRightClick, &txtOnRightClick, procedure::txtOnRightClick_Change, procedure::txtOnRightClick_GotFocus,
         nullptr},
        {&lblOnModify, &txtOnModify, procedure::txtOnModify_Change, procedure::txtOnModify_GotFocus, nullptr},
    };
    int top = 300;
    for (const Row& row : rows) {
        row.label->Move(120, top + 30, 2100, 255);
        row.box->Move(2280, top, 3900, 315);
        top += 480;
        SelectAllOnFocus(*row.box, row.gotFocus);
        if (!row.unread) {
            MarkChangeOn(*row.box, row.change);
            continue;
        }
        // Once the session is ready a change is the user's: the box is then
        // written at Apply even where its stored action could not be read.
        row.box->Change = [this, unread = row.unread, change = row.change] {
            Guard(change, [&] {
                dialog.EnableApplyButton();
                if (dialog.sessionReady) *unread = false;
            });
        };
    }
    // The right-click and modify commands are carried from start-up to
    // Apply unchanged, never shown.
    for (forms::Control* hidden : std::initializer_list<forms::Control*>{&lblRightClick, &txtOnRightClick, &lblOnModify,
                                                                        &txtOnModify})
        hidden->SetVisible(false);
}

void StandardActionsPage::LoadTexts() {
    fraProgrammaticIdentifiers.SetCaption(Res(IDS_PROGRAMMATIC_IDS));
    lblOnDrop.SetCaption(Res(IDS_ON_DROP));
    lblDoubleClick.SetCaption(Res(IDS_ON_DOUBLE_CLICK));
    lblRightClick.SetCaption(Res(IDS_ON_RIGHT_CLICK));
    lblOnModify.SetCaption(Res(IDS_ON_MODIFY));
    lblOnPropertyChange.SetCaption(Res(IDS_ON_PROPERTY_CHANGE));
}

namespace {

// Each box with the behaviour attribute it shows, in the order they are written.
struct CommandBox {
    const char* name;
    forms::TextBox StandardActionsPage::*box;
};
constexpr CommandBox kCommandBoxes[] = {
    {"_PostDropCommand", &StandardActionsPage::txtOnDrop},
    {"_DoubleClickCommand", &StandardActionsPage::txtOnDoubleClick},
    {"_RightClickCommand", &StandardActionsPage::txtOnRightClick},
    {"_SelectModifyCommand", &StandardActionsPage::txtOnModify},
    {"_PropertyChangeCommand", &StandardActionsPage::txtOnProperties},
};

}  // namespace

bool StandardActionsPage::ReadBehaviorAttribute(const std::string& name, const Variant& value) {
    for (const CommandBox& c : kCommandBoxes) {
        if (name != c.name) continue;
        (this->*c.box).SetText(ToText(value));
        return true;
    }
    return false;
}

void StandardActionsPage::WriteBehaviorAttributes(const BehaviorAdd& add) const {
    for (const CommandBox& c : kCommandBoxes) {
        const std::string& text = (this->*c.box).Text();
        if (!text.empty()) add(c.name, Variant::Str(text));
    }
}

void StandardActionsPage::PopulateStandardActions() {
    propertyChangeUnread = doubleClickUnread = true;
    Guard(procedure::PopulateStandardActions, [&] {
        // Any failure to reach the definition is reported, and both actions
        // stay as stored.
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        if (!definition) {
            propertyChangeUnread = doubleClickUnread = false;  // nothing is stored
            return;
        }
        struct Step {
            std::int32_t kind;
            forms::TextBox* box;
            bool* unread;
        } steps[] = {{kPropertyChangeAction, &txtOnProperties, &propertyChangeUnread},
                     {kDoubleClickAction, &txtOnDoubleClick, &doubleClickUnread}};
        for (const Step& step : steps) {
            // E_FAIL from GetStandardAction is the host's answer for an action
            // it does not hold: the box keeps what the attribute set gave it.
            // Any other failure, of any call, is reported.
            Ref<ActionCommand> action;
            try {
                action = definition->GetStandardAction(step.kind);
            } catch (const base::Failure& failure) {
                if (!IsEFail(failure)) throw;
            }
            if (action) {
                const std::string progId = action->ProgId();
                const bool shown = !progId.empty() && progId != kNullClassId &&
                                   !(step.kind == kDoubleClickAction && progId == kLabelDoubleClickServer);
                if (shown) step.box->SetText(progId);
            }
            *step.unread = false;
        }
    });
}

void StandardActionsPage::CreateStandardActions() {
    Guard(procedure::CreateStandardActions, [&] {
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        if (!definition) return;
        // Passed exactly as typed: the host owns what an identifier means.
        const auto write = [&](std::int32_t kind, const forms::TextBox& box, bool unread) {
            if (unread) return;
            if (!box.Text().empty()) definition->SetStandardAction(kind, kActionStored, box.Text());
            else definition->SetStandardAction(kind, kActionCleared, kNullClassId);
        };
        write(kDoubleClickAction, txtOnDoubleClick, doubleClickUnread);
        write(kPropertyChangeAction, txtOnProperties, propertyChangeUnread);
    });
}

// -------------------------------------------------------------- custom actions

CustomActionsPage::CustomActionsPage(const PageContext& context) : PageBase(context) {
    lblCustomActionName.Move(120, 150, 1800, 255);
    txtCustomActionName.Move(1980, 120, 2880, 315);
    cmdAdd.Move(5040, 120, 1440, 345);
    lblProgrammaticIdentifier.Move(120, 570, 1800, 255);
    txtCustomAction.Move(1980, 540, 2880, 315);
    cmdModify.Move(5040, 540, 1440, 345);
    cmdRemove.Move(5040, 960, 1440, 345);
    mfgCustomActions.Move(120, 1440, 6360, 2820);

    MarkChangeOn(txtCustomActionName, procedure::txtCustomActionName_Change);
    SelectAllOnFocus(txtCustomActionName, procedure::txtCustomActionName_GotFocus);
    MarkChangeOn(txtCustomAction, procedure::txtCustomAction_Change);
    SelectAllOnFocus(txtCustomAction, procedure::txtCustomAction_GotFocus);
    cmdAdd.Click = [this] { cmdAdd_Click(); };
    cmdModify.Click = [this] { cmdModify_Click(); };
    cmdRemove.Click = [this] { cmdRemove_Click(); };
    mfgCustomActions.Click = [this] { CopySelectedRow(procedure::mfgCustomActions_Click); };
    mfgCustomActions.SelChange = [this] { CopySelectedRow(procedure::mfgCustomActions_SelChange); };
    mfgCustomActions.KeyDown = [this](int keyCode, int shift) {
        Guard(procedure::mfgCustomActions_KeyDown, [&] { RowClipboardKeyDown(keyCode, shift); });
    };
}

void CustomActionsPage::LoadTexts() {
    InitializeGrid();
    lblCustomActionName.SetCaption(Res(IDS_ACTION_NAME));
    lblProgrammaticIdentifier.SetCaption(Res(IDS_ACTION_PROGID));
    cmdAdd.SetCaption(Res(IDS_ACTION_ADD));
    cmdModify.SetCaption(Res(IDS_MODIFY));
    cmdRemove.SetCaption(Res(IDS_REMOVE));
}

void CustomActionsPage::InitializeGrid() {
    Guard(procedure::InitializeGrid, [&] {
        mfgCustomActions.SetColWidth(0, 100);
        mfgCustomActions.SetColWidth(kNameColumn, 1500);
        mfgCustomActions.SetColWidth(kProgIdColumn, 2260);
        mfgCustomActions.SetTextMatrix(0, kNameColumn, Res(IDS_COL_NAME));
        mfgCustomActions.SetTextMatrix(0, kProgIdColumn, Res(IDS_COL_PROGID));
    });
}

void CustomActionsPage::PopulateCustomActionsGrid() {
    listRead = false;
    dialog.reading.customActions.reset();
    Guard(procedure::PopulateCustomActionsGrid, [&] {
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        Ref<CustomActionCollection> list = definition ? definition->CustomActions() : nullptr;
        std::vector<StoredAction> read;
        if (list) {
            const int count = list->Count();
            for (int i = 1; i <= count; ++i) {
                const Ref<ActionCommand> action = list->Item(i);
                if (!action) base::Raise(base::kObjectNotSet);
                read.push_back({action->Name(), ""});
                mfgCustomActions.SetTextMatrix(i, kNameColumn, read.back().name);
                read.back().progId = action->ProgId();
                mfgCustomActions.SetTextMatrix(i, kProgIdColumn, read.back().progId);
                mfgCustomActions.AddItem("");
            }
        }
        dialog.reading.customActions = std::move(read);
        listRead = true;
    });
}

void CustomActionsPage::CreateCustomActions() {
    Guard(procedure::CreateCustomActions, [&] {
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        Ref<CustomActionCollection> list = definition ? definition->CustomActions() : nullptr;
        if (!list) return;
        // Rebuilding from a grid that lacks some stored entries would drop them.
        if (!listRead) {
            dialog.KeepAsStored(procedure::CreateCustomActions, Res(IDS_MSG_CUSTOM_ACTIONS_UNREAD));
            return;
        }
        // Entries are counted in 16 bits: a longer list (stored or in the
        // grid) cannot be rebuilt, and stays as stored. Said once a session.
        const int storedCount = list->Count();
        if (storedCount > kMaxEntries || mfgCustomActions.Rows() - 1 > kMaxEntries) {
            if (!tooLongReported)
                dialog.KeepAsStored(procedure::CreateCustomActions,
                                    "There are more than 32767 custom actions, more than can be written back, so they "
                                    "are left as stored.");
            tooLongReported = true;
            return;
        }
        const std::int16_t lastRow = Int16(mfgCustomActions.Rows() - 1);
        // What is stored, so that a rebuild that fails half-way puts it back
        // rather than leave the symbol with part of its list. Known from the
        // reading or the last Apply while the list holds that many entries;
        // with every name held once, each first entry's name is then known
        // too, and emptying the list needs no reading.
        std::optional<std::vector<StoredAction>> known;
        known.swap(dialog.reading.customActions);
        const std::int16_t count = Int16(storedCount);
        if (known && (known->size() != static_cast<std::size_t>(count) || !NamesDiffer(*known))) known.reset();
        std::vector<StoredAction> stored;
        if (known) {
            stored = std::move(*known);
        } else {
            for (std::int16_t i = 1; i <= count; ++i) {
                const Ref<ActionCommand> action = list->Item(i);
                if (!action) base::Raise(base::kObjectNotSet);
                stored.push_back({action->Name(), action->ProgId()});
            }
        }
        try {
            if (known) {
                for (const StoredAction& action : stored) list->Remove(action.name);
            } else {
                EmptyList(*list, count);
            }
            std::vector<StoredAction> written;
            for (std::int16_t r = 1; r <= lastRow; ++r) {
                const std::string& name = mfgCustomActions.TextMatrix(r, kNameColumn);
                const std::string& progId = mfgCustomActions.TextMatrix(r, kProgIdColumn);
                if (name.empty() || progId.empty()) continue;
                list->Add(name, kCustomActionFlag, progId);
                written.push_back({name, progId});
            }
            dialog.reading.customActions = std::move(written);
        } catch (...) {
            // Both failures are reported when putting the list back fails
            // too; the list is then read afresh before the next rebuild.
            const base::Failure first = CurrentFailure();
            try {
                EmptyList(*list, Int16(list->Count()));
                for (const StoredAction& action : stored) list->Add(action.name, kCustomActionFlag, action.progId);
            } catch (...) {
                ReportFailure(procedure::CreateCustomActions, first);
                throw;
            }
            throw;
        }
    });
}

void CustomActionsPage::cmdAdd_Click() {
    Guard(procedure::cmdAdd_Click, [&] {
        dialog.EnableApplyButton();
        const std::string name = txtCustomActionName.Text();
        const std::string progId = txtCustomAction.Text();
        if (name.empty() || progId.empty()) return;
        const std::int16_t lastRow = Int16(mfgCustomActions.Rows() - 1);
        for (std::int16_t r = 1; r <= lastRow; ++r)
            if (mfgCustomActions.TextMatrix(r, kNameColumn) == name) return;
        const bool lastRowComplete = !mfgCustomActions.TextMatrix(lastRow, kNameColumn).empty() &&
                                     !mfgCustomActions.TextMatrix(lastRow, kProgIdColumn).empty();
        // The grid keeps one empty entry row at its end unless that row was
        // filled some other way (Modify).
        std::int16_t row = lastRow;
        if (lastRowComplete) {
            row = Int16(lastRow + 1);
            mfgCustomActions.AddItem("");
        }
        mfgCustomActions.SetTextMatrix(row, kNameColumn, name);
        mfgCustomActions.SetTextMatrix(row, kProgIdColumn, progId);
        if (!lastRowComplete) mfgCustomActions.AddItem("");
    });
}

void CustomActionsPage::cmdModify_Click() {
    Guard(procedure::cmdModify_Click, [&] {
        dialog.EnableApplyButton();
        const std::int16_t row = Int16(mfgCustomActions.Row());
        mfgCustomActions.SetTextMatrix(row, kNameColumn, txtCustomActionName.Text());
        mfgCustomActions.SetTextMatrix(row, kProgIdColumn, txtCustomAction.Text());
    });
}

void CustomActionsPage::cmdRemove_Click() {
    Guard(procedure::cmdRemove_Click, [&] {
        dialog.EnableApplyButton();
        // The grid cannot lose its last row below the header: that row is emptied.
        if (mfgCustomActions.Rows() < 3) {
            mfgCustomActions.SetTextMatrix(1, kNameColumn, "");
            mfgCustomActions.SetTextMatrix(1, kProgIdColumn, "");
        } else {
            mfgCustomActions.RemoveItem(mfgCustomActions.Row());
        }
    });
}

void CustomActionsPage::CopySelectedRow(const char* procedure) {
    Guard(procedure, [&] {
        const int row = mfgCustomActions.RowSel();
        txtCustomActionName.SetText(mfgCustomActions.TextMatrix(row, kNameColumn));
        txtCustomAction.SetText(mfgCustomActions.TextMatrix(row, kProgIdColumn));
    });
}

}  // namespace command
