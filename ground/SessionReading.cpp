/*
 * Keeps row readings in a vector where row 1 is element 0, and drops the parts of the session's
 * reading that may no longer match the document. Rows outside the vector read as empty, so it
 * grows only for a real value. A failed host call reaches Forget through StoreNames::Failed.
 */
#include "ground/SessionReading.h"

namespace command {

RowReadings::Value RowReadings::At(int row) const {
    const auto index = static_cast<std::size_t>(row - 1);
    return row >= 1 && index < rows_.size() ? rows_[index] : Value{};
}

void RowReadings::Set(int row, const Value& value) {
    if (row < 1) return;
    const auto index = static_cast<std::size_t>(row - 1);
    // Dropping a row past the end leaves the vector as it is. A real value fills the gap with
    // empty readings: setting row 5 when two are held resizes to five, with rows 3 and 4 empty.
    if (index >= rows_.size()) {
        if (value.vt == vtEmpty) return;
        rows_.resize(index + 1);
    }
    rows_[index] = value;
}

void RowReadings::Insert(int row, const Value& value) {
    if (row < 1) return;
    const auto index = static_cast<std::size_t>(row - 1);
    if (index < rows_.size()) rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), value);
    else Set(row, value);
}

void RowReadings::Remove(int row) {
    const auto index = static_cast<std::size_t>(row - 1);
    if (row >= 1 && index < rows_.size()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
}

void SessionReading::Forget() {
    // StoreNames::Forget clears only its own state and doesn't call back here; calling Failed
    // instead would recurse through the owner.
    storeNames.Forget();
    symbolAttrNames.reset();
    boundNames.clear();
    targetsGone.reset();
    storedParameters.reset();
    customActions.reset();
}

}  // namespace command
