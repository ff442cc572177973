// The parameters tab, Frame1(2): the document's dimensions and variables
// and the symbol parameter bound to each, edited in a grid.
#pragma once

#include "ground/HostInterface.h"
#include "ground/Page.h"
#include "ground/SessionReading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace command {

// The background of a driven dimension's cells: such a row is locked.
constexpr std::uint32_t kLockedRowColor = forms::Rgb(126, 126, 126);

class ParameterPage : public PageBase {
public:
    explicit ParameterPage(const PageContext& context);

    forms::Label lblParamName{form_, "lblParamName", frame_};
    forms::TextBox txtName{form_, "txtName", frame_};
    forms::Label lblSymParam{form_, "lblSymParam", frame_};
    forms::ComboBox cboSymParameter{form_, "cboSymParameter", forms::ComboStyle::DropDownCombo, frame_};
    forms::Button cmdRemoveParameter{form_, "cmdRemoveParameter", frame_};
    forms::Grid mfgSymParameters{form_, "mfgSymParameters", 2, 5, frame_};

    // The parameter arrays: entry i is grid row i + 1.
    std::int32_t dimsAndVarsCount = 0;
    std::vector<Ref<DimensionOrVariable>> dimsAndVars;
    std::vector<Ref<SymbolParameter>> symDefParams;
    std::int32_t selectedParamRow = 0;

    // Its captions, texts and lists, from the resource library.
    void LoadTexts();
    // Start-up, in this order.
    void InitializeParametersGrid();
    void InitializeArraySize();
    void InitializeDimsAndVars();
    void InitializeSymDefParams();
    void PopulateGrid();
    // Apply: the bindings of column 4 back to the document.
    void ApplySymbolParameters();
    // The end of the command run: both of these.
    void EndSession();
    void UnInitializeDimsAndvars();
    void UnInitializeSymDefParams();
    // The purge of the first change: every stored parameter whose target
    // is gone is removed, from the last.
    void RemoveStaleParameters(SymbolParameterCollection& parameters);

    void mfgSymParameters_Click();
    void mfgSymParameters_SelChange();
    void mfgSymParameters_GotFocus();
    void cboSymParameter_Change();
    void cboSymParameter_Click();
    void cboSymParameter_LostFocus();
    void cmdRemoveParameter_Click();
    // While the grid's click or selection change follows the current row,
    // its own updates of the boxes are not the user's changes.
    bool FollowingRow() const { return clickRunning_ || selChangeRunning_; }

private:
    bool clickRunning_ = false;
    bool selChangeRunning_ = false;
    // What the session read of the bound names, the stored entries, the
    // targets gone and the rows' kinds is in dialog.reading.
    using RowKind = SessionReading::RowKind;
    void Bind(std::size_t index, Ref<SymbolParameter> entry, const std::string* name);
    // Valid until the next binding.
    const std::string& BoundNameOf(std::size_t index);
    // Whether the row's object is a dimension, and a driven one.
    std::pair<bool, bool> KindOf(int row, DimensionOrVariable& object);

    // The object of grid row `row`; empty for the header, a row beyond the
    // arrays or an element that could not be read.
    const Ref<DimensionOrVariable>& RowObject(int row) const;
    // The click and the selection change: the selected row becomes the
    // grid's current row, and the highlight and the two boxes follow it
    // unless it is locked.
    void FollowCurrentRow(bool& running, const char* procedure, bool lockedRowShowsItsName);
    void ShowRow(int row, const Ref<DimensionOrVariable>& object, bool isDimension);
    // The combo's text into column 4 of the selected row, unless some row
    // holds that name already or the row is locked.
    void AssignParameterName();
    // The first (or last) position whose entry has that name and target,
    // with the entry; 0 for none.
    std::int32_t FindEntry(SymbolParameterCollection& parameters, const std::string& name,
                           const Ref<DimensionOrVariable>& target, bool last, Ref<SymbolParameter>* found = nullptr);
    // The session's own Add and Remove at a position, followed in what it
    // read of the entries (dialog.reading.storedParameters): the position
    // the added entry is taken to have; one removed and added back at its
    // position next keeps its place.
    std::int32_t EntryAdded(std::int32_t position);
    void EntryRemoved(std::int32_t position, bool addedBack = false);
    std::int32_t addedInPlace_ = 0;
    // Once an Apply, before its first lookup or Add.
    void CheckStoredCount(SymbolParameterCollection& parameters);
    bool storedCountChecked_ = false;
    // Binds row `row` to the last entry named as its column 4 that names
    // the row's object, taken to be the one added at `added`.
    void RebindByName(SymbolParameterCollection& parameters, int row, std::int32_t added);
    // Binds every row afresh to the first stored parameter of its target.
    void RebindRows();
    // The rows' bindings may not be what the collection holds (an Apply
    // failed, and so did binding them again): read before the next write.
    bool bindingsStale_ = false;
};

}  // namespace command
