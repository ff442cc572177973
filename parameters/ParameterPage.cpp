// The parameters tab: the document's dimensions and variables and the
// symbol parameter bound to each.
//
// Column 4 of the grid is the only edit state: it holds the name the user
// wants for the row, and symDefParams the entry the document binds to it.
// Apply writes the difference; the two agree again afterwards, so an Apply
// without edits writes nothing.
#include "parameters/ParameterPage.h"

#include "base/ScopedFlag.h"
#include "ground/DialogState.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "platform/Locale.h"
#include "platform/Platform.h"
#include "resources/StringIds.h"
#include "services/Resources.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace command {

using services::Res;

namespace {

constexpr int kNameCol = 1, kValueCol = 2, kFormulaCol = 3, kParameterCol = 4;
constexpr int kFixedColWidth = 100, kColWidth = 1500;

// The units a dimension's value is shown in, by its "DimensionType";
// nothing for a type the host has no units for.
std::optional<std::int32_t> DimensionUnits(std::int32_t dimensionType) {
    switch (dimensionType) {
        case 3: case 7: return 2;
        case 1: case 2: case 4: case 5: case 6: case 8: case 9: return 1;
        default: return std::nullopt;
    }
}

bool IsDimension(DimensionOrVariable& object) { return object.Type() == kDimensionTypeCode; }

const Ref<DimensionOrVariable> kNoObject;

Ref<HostDocument> ActiveDocument(DialogState& dialog) {
    if (!dialog.hostApplication) base::Raise(base::kObjectNotSet);
    Ref<HostDocument> document = dialog.hostApplication->ActiveDocument();
    if (!document) base::Raise(base::kObjectNotSet);
    return document;
}

template <class T>
T& Present(const Ref<T>& object) {
    if (!object) base::Raise(base::kObjectNotSet);
    return *object;
}

// The document's stored parameters read once, so that filling the grid does
// not compare every row with every entry: each entry with its target, each
// target with the first entry that names it, and by position whether an
// entry's target is gone.
struct StoredParameters {
    std::vector<SessionReading::StoredParameter> list;
    std::unordered_map<const void*, std::size_t> firstByTarget;  // the entry's index in list
    std::vector<bool> targetsGone;

    explicit StoredParameters(SymbolParameterCollection& parameters) {
        const auto count = static_cast<std::size_t>(std::max(parameters.Count(), 0));
        list.reserve(count);
        targetsGone.reserve(count);
        firstByTarget.reserve(count);
        for (std::size_t j = 1; j <= count; ++j) {
            Ref<SymbolParameter> parameter = parameters.Item(static_cast<int>(j));
            Ref<DimensionOrVariable> target = Present(parameter).Target();
            targetsGone.push_back(!target);
            if (target) firstByTarget.try_emplace(target->Identity(), list.size());  // the first in collection order
            list.push_back({std::move(parameter), std::nullopt, true, std::move(target)});
        }
    }
    // The first entry that names the object; null for none.
    SessionReading::StoredParameter* Of(const HostObject& object) {
        const auto first = firstByTarget.find(object.Identity());
        return first == firstByTarget.end() ? nullptr : &list[first->second];
    }
};

}  // namespace

ParameterPage::ParameterPage(const PageContext& context) : PageBase(context) {
    lblParamName.Move(120, 150, 1500, 255);
    txtName.Move(1680, 120, 3000, 315);
    lblSymParam.Move(120, 570, 1500, 255);
    cboSymParameter.Move(1680, 540, 3000, 315);
    cmdRemoveParameter.Move(4860, 540, 1620, 345);
    mfgSymParameters.Move(120, 1020, 6360, 3240);
    txtName.SetEnabled(false);
    for (const char* name : {"Bottom", "Height", "Left", "Right", "Top", "Width"}) cboSymParameter.AddItem(name);

    mfgSymParameters.Click = [this] { mfgSymParameters_Click(); };
    mfgSymParameters.SelChange = [this] { mfgSymParameters_SelChange(); };
    mfgSymParameters.GotFocus = [this] { mfgSymParameters_GotFocus(); };
    cboSymParameter.Change = [this] { cboSymParameter_Change(); };
    cboSymParameter.Click = [this] { cboSymParameter_Click(); };
    cboSymParameter.LostFocus = [this] { cboSymParameter_LostFocus(); };
    cmdRemoveParameter.Click = [this] { cmdRemoveParameter_Click(); };
}

const Ref<DimensionOrVariable>& ParameterPage::RowObject(int row) const {
    if (row < 1 || row > dimsAndVarsCount || row > static_cast<int>(dimsAndVars.size())) return kNoObject;
    return dimsAndVars[static_cast<std::size_t>(row - 1)];
}

// ------------------------------------------------------------ start-up

void ParameterPage::LoadTexts() {
    lblParamName.SetCaption(Res(IDS_PARAM_NAME_LABEL));
    lblSymParam.SetCaption(Res(IDS_PARAM_SYMBOL_LABEL));
    cmdRemoveParameter.SetCaption(Res(IDS_PARAM_REMOVE));
    cboSymParameter.Clear();
    for (int id = IDS_PARAM_FIRST; id <= IDS_PARAM_LAST; ++id) cboSymParameter.AddItem(Res(id));
}

void ParameterPage::InitializeParametersGrid() {
    Guard(procedure::InitializeParametersGrid, [&] {
        mfgSymParameters.SetColWidth(0, kFixedColWidth);
        for (int col = kNameCol; col <= kParameterCol; ++col) mfgSymParameters.SetColWidth(col, kColWidth);
        mfgSymParameters.SetTextMatrix(0, kNameCol, Res(IDS_COL_NAME));
        mfgSymParameters.SetTextMatrix(0, kValueCol, Res(IDS_COL_VALUE));
        mfgSymParameters.SetTextMatrix(0, kFormulaCol, Res(IDS_COL_FORMULA));
        mfgSymParameters.SetTextMatrix(0, kParameterCol, Res(IDS_COL_SYMBOL_PARAMETER));
    });
}

void ParameterPage::InitializeArraySize() {
    Guard(procedure::InitializeArraySize, [&] {
        Ref<HostDocument> document = ActiveDocument(dialog);
        // A document without a dimension container or a variable table has
        // none of that kind.
        int dimensions = 0, variables = 0;
        if (Ref<DimensionContainer> container = document->GetDimensionContainer())
            dimensions = Present(container->Dimensions()).Count();
        if (Ref<VariableTable> table = document->GetVariableTable()) variables = table->Count();
        dimsAndVarsCount = dimensions + variables;
    });
}

void ParameterPage::InitializeDimsAndVars() {
    Guard(procedure::InitializeDimsAndVars, [&] {
        if (dimsAndVarsCount <= 0) return;
        dimsAndVars.assign(static_cast<std::size_t>(dimsAndVarsCount), nullptr);
        std::size_t next = 0;
        auto store = [&](Ref<DimensionOrVariable> object) {
            if (next >= dimsAndVars.size()) base::Raise(base::kSubscriptOutOfRange);
            dimsAndVars[next++] = std::move(object);
        };
        Ref<HostDocument> document = ActiveDocument(dialog);
        if (Ref<DimensionContainer> container = document->GetDimensionContainer()) {
            Ref<DimensionCollection> dimensions = container->Dimensions();
            const int count = Present(dimensions).Count();
            for (int k = 1; k <= count; ++k) store(dimensions->Item(k));
        }
        if (Ref<VariableTable> table = document->GetVariableTable()) {
            const int count = table->Count();
            for (int j = 1; j <= count; ++j) store(table->Item(j));
        }
    });
}

void ParameterPage::InitializeSymDefParams() {
    Guard(procedure::InitializeSymDefParams, [&] {
        if (dimsAndVarsCount > 0) symDefParams.assign(static_cast<std::size_t>(dimsAndVarsCount), nullptr);
        dialog.reading.boundNames.assign(symDefParams.size(), {});
    });
}

void ParameterPage::PopulateGrid() {
    Guard(procedure::PopulateGrid, [&] {
        Ref<HostDocument> document = ActiveDocument(dialog);
        Ref<SymbolParameterCollection> parameters = Present(document->GetSymbolDefinition()).SymbolParameters();
        if (!parameters) return;
        Ref<VariableTable> table;
        std::optional<StoredParameters> stored;  // read at the first row that asks
        forms::Grid& grid = mfgSymParameters;
        SessionReading& reading = dialog.reading;
        reading.targetsGone.reset();
        reading.parameterRowKinds.assign(static_cast<std::size_t>(std::max(dimsAndVarsCount, 0)), RowKind::Unread);
        grid.ReserveRows(grid.Rows() + dimsAndVarsCount);

        for (int i = 0; i < dimsAndVarsCount; ++i) {
            const int r = i + 1;
            if (const Ref<DimensionOrVariable>& o = RowObject(r)) {
                RowKind& kind = reading.parameterRowKinds[static_cast<std::size_t>(i)];
                if (IsDimension(*o)) {
                    if (!table) table = document->GetVariableTable();
                    const std::string name = Present(table).NameOf(o);
                    grid.SetTextMatrix(r, kNameCol, name);
                    grid.SetTextMatrix(r, kFormulaCol, table->FormulaOf(name));
                    const bool driven = !o->Constraint();
                    kind = driven ? RowKind::DrivenDimension : RowKind::Dimension;
                    if (driven) {
                        // Colouring moves the current cell, as the classic grid does.
                        grid.SetRow(r);
                        for (int col = kNameCol; col <= kParameterCol; ++col) {
                            grid.SetCol(col);
                            grid.SetCellBackColor(kLockedRowColor);
                        }
                    }
                    const auto units = DimensionUnits(o->DimensionType());
                    grid.SetTextMatrix(r, kValueCol, units ? document->FormatValue(*units, o->Value()) : platform::Locale().DoubleToText(o->Value()));
                } else {
                    kind = RowKind::Variable;
                    grid.SetTextMatrix(r, kNameCol, o->VariableName());
                    const std::int32_t units = o->UnitsType();
                    grid.SetTextMatrix(r, kValueCol, document->FormatValue(units, o->Value()));
                    grid.SetTextMatrix(r, kFormulaCol, o->Formula());
                }
                grid.SetTextMatrix(r, kParameterCol, "");
                if (!stored) {
                    stored.emplace(*parameters);
                    reading.targetsGone = std::move(stored->targetsGone);
                }
                if (SessionReading::StoredParameter* bound = stored->Of(*o)) {
                    // The name is read before the row is bound: a row bound
                    // without its name in column 4 would be removed by Apply.
                    bound->name = bound->entry->Name();
                    Bind(static_cast<std::size_t>(i), bound->entry, &*bound->name);
                    grid.SetTextMatrix(r, kParameterCol, *bound->name);
                }
            }
            if (i < dimsAndVarsCount - 1) grid.AddItem("");
        }
        if (stored) reading.storedParameters = std::move(stored->list);
    });
}

void ParameterPage::Bind(std::size_t index, Ref<SymbolParameter> entry, const std::string* name) {
    std::vector<SessionReading::BoundName>& boundNames = dialog.reading.boundNames;
    if (index >= boundNames.size()) boundNames.resize(index + 1);
    boundNames[index] = name && entry ? SessionReading::BoundName{entry.get(), *name} : SessionReading::BoundName{};
    symDefParams.at(index) = std::move(entry);
}

// An entry's name stays what it was read as: the session renames an entry
// only by removing it and adding another.
const std::string& ParameterPage::BoundNameOf(std::size_t index) {
    const Ref<SymbolParameter>& entry = symDefParams.at(index);
    std::vector<SessionReading::BoundName>& boundNames = dialog.reading.boundNames;
    if (index >= boundNames.size()) boundNames.resize(index + 1);
    SessionReading::BoundName& known = boundNames[index];
    if (known.entry != entry.get() || !entry) known = {entry.get(), Present(entry).Name()};
    return known.name;
}

std::pair<bool, bool> ParameterPage::KindOf(int row, DimensionOrVariable& object) {
    const auto index = static_cast<std::size_t>(row - 1);
    const std::vector<RowKind>& kinds = dialog.reading.parameterRowKinds;
    const RowKind kind = index < kinds.size() ? kinds[index] : RowKind::Unread;
    if (kind == RowKind::Unread) {
        const bool dimension = IsDimension(object);
        return {dimension, dimension && !object.Constraint()};
    }
    return {kind != RowKind::Variable, kind == RowKind::DrivenDimension};
}

// ---------------------------------------------------------------- Apply

// Entries are found by name and target together: a name may stand in the
// collection more than once (a document may come so, and a name moving
// between rows does for a moment), and only the row's own entry is its.
// Each entry is read once, as far as a lookup needs it, and kept in the
// session's reading with the session's own Adds and Removes, so that an
// edit of every row reads every entry once and not once a row.
std::int32_t ParameterPage::FindEntry(SymbolParameterCollection& parameters, const std::string& name,
                                      const Ref<DimensionOrVariable>& target, bool last, Ref<SymbolParameter>* found) {
    CheckStoredCount(parameters);
    std::optional<std::vector<SessionReading::StoredParameter>>& known = dialog.reading.storedParameters;
    if (!known) known.emplace(static_cast<std::size_t>(std::max(parameters.Count(), 0)));
    std::vector<SessionReading::StoredParameter>& list = *known;
    const auto matches = [&](std::size_t index) {
        SessionReading::StoredParameter& stored = list[index];
        if (!stored.entry) stored.entry = parameters.Item(static_cast<int>(index + 1));
        if (!stored.name) stored.name = Present(stored.entry).Name();
        if (*stored.name != name) return false;
        if (!stored.targetRead) {
            stored.target = stored.entry->Target();
            stored.targetRead = true;
        }
        return SameObject(stored.target, target);
    };
    const std::size_t count = list.size();
    for (std::size_t k = 0; k < count; ++k) {
        // The last from the end: the entries before it need not be read.
        const std::size_t index = last ? count - 1 - k : k;
        if (!matches(index)) continue;
        if (found) *found = list[index].entry;
        return static_cast<std::int32_t>(index + 1);
    }
    return 0;
}

// What was read of the entries is checked once an Apply against how many
// the collection holds, before the Apply's first lookup or Add: an entry
// added or removed behind the dialog's back has the entries read afresh.
void ParameterPage::CheckStoredCount(SymbolParameterCollection& parameters) {
    if (storedCountChecked_) return;
    storedCountChecked_ = true;
    std::optional<std::vector<SessionReading::StoredParameter>>& known = dialog.reading.storedParameters;
    if (known && known->size() != static_cast<std::size_t>(std::max(parameters.Count(), 0))) known.reset();
}

// Where the host puts an entry it adds is its own: it is taken to be where
// it was asked to go (after the last, asked past it), and the lookup that
// binds the row reads that place; should the row's name not be there, the
// entries are read afresh.
std::int32_t ParameterPage::EntryAdded(std::int32_t position) {
    std::optional<std::vector<SessionReading::StoredParameter>>& known = dialog.reading.storedParameters;
    if (!known) return 0;
    if (addedInPlace_ != 0) {
        const std::int32_t at = std::exchange(addedInPlace_, 0);
        if (at == position) return at;
        known->erase(known->begin() + (at - 1));  // not where it was taken out
    }
    const auto index = std::min(static_cast<std::size_t>(std::max(position, 1) - 1), known->size());
    known->emplace(known->begin() + static_cast<std::ptrdiff_t>(index));
    return static_cast<std::int32_t>(index + 1);
}

void ParameterPage::EntryRemoved(std::int32_t position, bool addedBack) {
    std::optional<std::vector<SessionReading::StoredParameter>>& known = dialog.reading.storedParameters;
    if (!known) return;
    if (position < 1 || static_cast<std::size_t>(position) > known->size()) return known.reset();
    const auto at = known->begin() + (position - 1);
    if (addedBack) {
        // Another goes in its place next: it stays, unread, and nothing moves.
        *at = {};
        addedInPlace_ = position;
        return;
    }
    known->erase(at);
}

void ParameterPage::RebindByName(SymbolParameterCollection& parameters, int row, std::int32_t added) {
    Ref<SymbolParameter> entry;
    const std::string& name = mfgSymParameters.TextMatrix(row, kParameterCol);
    std::int32_t position = FindEntry(parameters, name, RowObject(row), true, &entry);
    // None added where nothing was read: the lookup read the entries afresh.
    if (added != 0 && position != added) {
        dialog.reading.storedParameters.reset();
        position = FindEntry(parameters, name, RowObject(row), true, &entry);
    }
    if (position != 0) Bind(static_cast<std::size_t>(row - 1), std::move(entry), &name);
}

void ParameterPage::RebindRows() {
    Ref<SymbolParameterCollection> parameters = Present(dialog.CurrentSymbolDefinition()).SymbolParameters();
    if (!parameters) return;
    StoredParameters stored(*parameters);
    const int rows = std::min<int>(dimsAndVarsCount, static_cast<int>(symDefParams.size()));
    for (int r = 1; r <= rows; ++r) {
        const Ref<DimensionOrVariable>& target = RowObject(r);
        const SessionReading::StoredParameter* first = target ? stored.Of(*target) : nullptr;
        Bind(static_cast<std::size_t>(r - 1), first ? first->entry : nullptr, nullptr);
    }
    dialog.reading.storedParameters = std::move(stored.list);
}

void ParameterPage::ApplySymbolParameters() {
    bool writing = false;  // the collection was read: a failure now may leave it part changed
    const bool applied = Guard(procedure::ApplySymbolParameters, [&] {
        if (bindingsStale_) {
            dialog.reading.targetsGone.reset();
            RebindRows();
            bindingsStale_ = false;
        }
        Ref<SymbolParameterCollection> parameters = Present(dialog.CurrentSymbolDefinition()).SymbolParameters();
        if (!parameters) return;
        writing = true;
        storedCountChecked_ = false;
        addedInPlace_ = 0;
        forms::Grid& grid = mfgSymParameters;
        const int lastRow = std::min(grid.Rows() - 1, std::min<int>(dimsAndVarsCount, static_cast<int>(symDefParams.size())));

        // Additions and renames of every row come before any removal.
        for (int r = 1; r <= lastRow; ++r) {
            const std::string& wanted = grid.TextMatrix(r, kParameterCol);
            if (wanted.empty()) continue;
            // A row whose dimension or variable could not be read has nothing
            // to bind a name to.
            const Ref<DimensionOrVariable>& target = RowObject(r);
            if (!target) continue;
            Ref<SymbolParameter>& bound = symDefParams[static_cast<std::size_t>(r - 1)];
            if (!bound) {
                dialog.reading.targetsGone.reset();  // where the host puts an entry is its own
                CheckStoredCount(*parameters);
                parameters->Add(wanted, r, target);
                RebindByName(*parameters, r, EntryAdded(r));
                continue;
            }
            const std::string& boundName = BoundNameOf(static_cast<std::size_t>(r - 1));
            if (boundName == wanted) continue;
            const std::int32_t j = FindEntry(*parameters, boundName, target, false);
            bound.reset();
            dialog.reading.targetsGone.reset();
            std::int32_t added;
            if (j != 0) {
                // The new name takes the old entry's place.
                parameters->Remove(j);
                EntryRemoved(j, true);
                parameters->Add(wanted, j, target);
                added = EntryAdded(j);
            } else {
                // The old entry is gone: the new name is bound as on a row
                // that had none, rather than lost.
                parameters->Add(wanted, r, target);
                added = EntryAdded(r);
            }
            RebindByName(*parameters, r, added);
        }

        for (int r = 1; r <= lastRow; ++r) {
            Ref<SymbolParameter>& bound = symDefParams[static_cast<std::size_t>(r - 1)];
            if (!bound || !grid.TextMatrix(r, kParameterCol).empty() || grid.TextMatrix(r, kNameCol).empty()) continue;
            const std::int32_t j = FindEntry(*parameters, BoundNameOf(static_cast<std::size_t>(r - 1)), RowObject(r), false);
            bound.reset();
            dialog.reading.targetsGone.reset();
            if (j != 0) {
                parameters->Remove(j);
                EntryRemoved(j);
            }
        }
    });
    // A failure half-way leaves the collection part changed and some rows'
    // bindings already reset: the rows are bound to what it now holds, so
    // that the next Apply finishes the job instead of finding nothing to do.
    // Should that reading fail too, it is reported as well, and the next
    // Apply reads the bindings before it writes anything.
    if (applied || !writing) return;
    dialog.reading.targetsGone.reset();
    dialog.reading.storedParameters.reset();
    bindingsStale_ = true;
    if (Guard(procedure::ApplySymbolParameters, [&] { RebindRows(); })) bindingsStale_ = false;
}

// ------------------------------------------------------------- clean-up

void ParameterPage::EndSession() {
    UnInitializeDimsAndvars();
    UnInitializeSymDefParams();
}

void ParameterPage::UnInitializeDimsAndvars() {
    Guard(procedure::UnInitializeDimsAndvars, [&] {
        for (auto& object : dimsAndVars) object.reset();
    });
}

void ParameterPage::UnInitializeSymDefParams() {
    Guard(procedure::UnInitializeSymDefParams, [&] {
        for (auto& parameter : symDefParams) parameter.reset();
        dialog.reading.boundNames.clear();
        dialog.reading.targetsGone.reset();
    });
}

// Which entries have lost their target is known from the reading while the
// collection holds as many entries as were read: then nothing is read
// again, and each removal is followed.
void ParameterPage::RemoveStaleParameters(SymbolParameterCollection& parameters) {
    // Each kept apart while the removals run: a failure leaves neither.
    std::optional<std::vector<bool>> known;
    known.swap(dialog.reading.targetsGone);
    std::optional<std::vector<SessionReading::StoredParameter>> entries;
    entries.swap(dialog.reading.storedParameters);
    const int count = parameters.Count();
    if (entries && entries->size() != static_cast<std::size_t>(count)) entries.reset();
    const auto removeAt = [&](int position) {
        parameters.Remove(position);
        if (entries) entries->erase(entries->begin() + (position - 1));
    };
    if (known && known->size() == static_cast<std::size_t>(count)) {
        std::size_t removed = 0;
        for (int position = count; position >= 1; --position) {
            if (!(*known)[static_cast<std::size_t>(position - 1)]) continue;
            removeAt(position);
            ++removed;
        }
        dialog.reading.targetsGone.emplace(known->size() - removed, false);  // every one left has its target
    } else {
        for (int position = count; position >= 1; --position) {
            Ref<SymbolParameter> parameter = parameters.Item(position);
            if (!parameter) base::Raise(base::kObjectNotSet);
            if (!parameter->Target()) removeAt(position);
        }
    }
    dialog.reading.storedParameters = std::move(entries);
}

// -------------------------------------------------------- grid handlers

void ParameterPage::ShowRow(int row, const Ref<DimensionOrVariable>& object, bool isDimension) {
    if (Ref<HighlightSet> highlight = dialog.highlightSet) {
        highlight->Clear();
        // Only dimensions are marked in the drawing.
        if (isDimension) highlight->Add(object);
        Present(dialog.hostApplication).RefreshDisplay();
    }
    txtName.SetText(mfgSymParameters.TextMatrix(row, kNameCol));
    cboSymParameter.SetText(mfgSymParameters.TextMatrix(row, kParameterCol));
}

void ParameterPage::FollowCurrentRow(bool& running, const char* procedure, bool lockedRowShowsItsName) {
    // The handler's own updates of the boxes are not the user's changes.
    const base::ScopedFlag following(running);
    Guard(procedure, [&] {
        selectedParamRow = mfgSymParameters.Row();
        const Ref<DimensionOrVariable> object = RowObject(selectedParamRow);
        const auto [isDimension, driven] = object ? KindOf(selectedParamRow, *object) : std::pair{false, false};
        if (driven) {
            // A locked row leaves the highlight as it was.
            if (lockedRowShowsItsName) {
                txtName.SetText(mfgSymParameters.TextMatrix(selectedParamRow, kNameCol));
                cboSymParameter.SetText("");
            }
            return;
        }
        ShowRow(selectedParamRow, object, isDimension);
    });
}

void ParameterPage::mfgSymParameters_Click() {
    FollowCurrentRow(clickRunning_, procedure::mfgSymParameters_Click, false);
}

void ParameterPage::mfgSymParameters_SelChange() {
    FollowCurrentRow(selChangeRunning_, procedure::mfgSymParameters_SelChange, true);
}

void ParameterPage::mfgSymParameters_GotFocus() {
    Guard(procedure::mfgSymParameters_GotFocus, [&] { mfgSymParameters.SetRowSel(mfgSymParameters.Row()); });
}

// ------------------------------------------------ combo and remove button

void ParameterPage::AssignParameterName() {
    forms::Grid& grid = mfgSymParameters;
    const std::string& name = cboSymParameter.Text();
    // A name is held by one row at the most; the row holding it keeps it.
    if (grid.ColumnHolds(kParameterCol, name)) return;
    if (selectedParamRow <= 0) return;
    // A locked row never receives a name, whichever of its cells is current.
    if (grid.CellBackColor() == kLockedRowColor) return;
    if (grid.CellBackColorAt(selectedParamRow, kParameterCol) == kLockedRowColor) return;
    grid.SetTextMatrix(selectedParamRow, kParameterCol, name);
}

void ParameterPage::cboSymParameter_Change() {
    Guard(procedure::cboSymParameter_Change, [&] { dialog.EnableApplyButton(); });
}

void ParameterPage::cboSymParameter_Click() {
    Guard(procedure::cboSymParameter_Click, [&] {
        dialog.EnableApplyButton();
        AssignParameterName();
    });
}

void ParameterPage::cboSymParameter_LostFocus() {
    Guard(procedure::cboSymParameter_LostFocus, [&] { AssignParameterName(); });
}

void ParameterPage::cmdRemoveParameter_Click() {
    Guard(procedure::cmdRemoveParameter, [&] {
        dialog.EnableApplyButton();
        selectedParamRow = mfgSymParameters.Row();
        cboSymParameter.SetText("");
        // Locked rows too: a name the document binds to a driven dimension
        // can be taken off it. The header row keeps its title.
        if (selectedParamRow >= mfgSymParameters.fixedRows)
            mfgSymParameters.SetTextMatrix(selectedParamRow, kParameterCol, "");
    });
}

}  // namespace command
