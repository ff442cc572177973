// What the session read of the symbol, in one place, so that no page reads
// it again. The dialog is modal and only it changes the document, so each
// part holds from the call that read it until the session changes the
// document in a way the part does not follow (that part alone is dropped,
// and read again when next needed) or a host call fails: whether the call
// took effect is not known, so Forget() drops every part at once.
//
// The rows' readings and kinds are apart: they say what each row was read
// as, not what the document holds now, so no failure changes them; they
// move with their rows and go when the rows are read again.
#pragma once

#include "ground/HostInterface.h"
#include "ground/StoreNames.h"
#include "ground/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace command {

// The value each attributes-list row was read with, by row (from 1). The
// page moves a row's reading with the row, and drops it when the editor
// changes the row: the row then stands for what its texts say.
class RowReadings {
public:
    // A value without its text: a text needs no reading, its text being it.
    struct Value {
        int vt = vtEmpty;  // vtEmpty: the row has no reading
        std::int64_t i = 0;
        double d = 0;
    };
    void Clear() { rows_.clear(); }
    void Reserve(int rows) { rows_.reserve(static_cast<std::size_t>(rows)); }
    // The row's reading; vtEmpty for a row that has none.
    Value At(int row) const;
    void Set(int row, const Value& value);
    void Drop(int row) { Set(row, {}); }
    // A row inserted or removed in the list: the readings after it follow.
    void Insert(int row, const Value& value);
    void Remove(int row);

private:
    // Rows past the end have none.
    std::vector<Value> rows_;
};

class SessionReading {
public:
    SessionReading() : storeNames(*this) {}
    SessionReading(const SessionReading&) = delete;
    SessionReading& operator=(const SessionReading&) = delete;

    // The behaviour store's names in store order, with a count per name.
    StoreNames storeNames;

    // The "SymbolAttr" set's names in its order, as the attributes' reading
    // took them and their write changed them since.
    struct SetNames {
        std::vector<std::string> names;
        bool allDifferent = false;
    };
    std::optional<SetNames> symbolAttrNames;

    // Each parameters-grid row's bound entry's name, with the entry it is
    // the name of (by row index from 0).
    struct BoundName {
        const SymbolParameter* entry = nullptr;
        std::string name;
    };
    std::vector<BoundName> boundNames;
    // Which stored parameters have lost their target, by position, while
    // the collection holds as many as were read.
    std::optional<std::vector<bool>> targetsGone;
    // The stored parameters by position, each read as far as a lookup
    // needed it, and followed through the session's own Adds and Removes.
    struct StoredParameter {
        Ref<SymbolParameter> entry;  // null: not read
        std::optional<std::string> name;
        bool targetRead = false;
        Ref<DimensionOrVariable> target;  // held, so that no other object takes its identity
    };
    std::optional<std::vector<StoredParameter>> storedParameters;

    // The stored custom actions, as read or as the last Apply wrote them.
    struct StoredAction {
        std::string name, progId;
    };
    std::optional<std::vector<StoredAction>> customActions;

    // What rows were read as.
    RowReadings attributeRows;
    enum class RowKind : std::uint8_t { Unread, Variable, Dimension, DrivenDimension };
    std::vector<RowKind> parameterRowKinds;  // by grid row index from 0

    // Drops every part that stands for what the document holds now.
    void Forget();
};

}  // namespace command
