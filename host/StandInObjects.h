// Private to the stand-in host: the state its objects share, and where each
// kind of object is made. Objects keep a pointer to this state, which the
// StandIn owns for the whole session.
#pragma once

#include "host/StandIn.h"
#include "base/LiveCounts.h"
#include "base/FlatStringMap.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

// The document's attribute set while a session runs. A removed attribute
// leaves a gap instead of moving every one after it, positions are counted
// over the attributes still there, and names and identities are indexed:
// every member stays cheap however many attributes the symbol has.
class AttributeTable {
public:
    void Load(std::vector<StoredAttribute> attributes);
    // The attributes still there, in order.
    std::vector<StoredAttribute> Live() const;
    int Count() const { return live_; }
    // The slot of the attribute at a 1-based position.
    std::size_t SlotAt(int position) const;
    // The slot of the first attribute of that name (compared exactly).
    std::optional<std::size_t> FirstNamed(const std::string& name);
    // The attribute in a slot, live or removed.
    const std::string& NameOf(std::size_t slot) const { return byName_.key_at(slots_[slot].name); }
    command::Variant ValueOf(std::size_t slot) const;
    int TypeOf(std::size_t slot) const { return slots_[slot].vt; }
    bool IsLive(std::size_t slot) const { return liveMarks_[slot]; }
    std::size_t Slots() const { return slots_.size(); }
    std::size_t Add(const std::string& name, const command::Variant& value);
    void Remove(std::size_t slot);

private:
    int LiveUpTo(std::size_t slots) const;  // live attributes among the first `slots`
    std::size_t Place(std::size_t named, const command::Variant& value, std::string fileText);
    struct Named {
        std::size_t first, last;  // slots of the first and last attribute of a name
    };
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    static constexpr std::uint32_t kNoText = UINT32_MAX;
    // Slots are never reused, and a removed attribute's slot keeps its data.
    // A slot is small, for a session writes every attribute back: its name
    // is its entry in byName_, and the texts only some values have (a
    // string's, another type's stored form, the file's text of a loaded
    // value) lie in texts_.
    struct Slot {
        std::uint32_t name;
        std::uint32_t valueText;
        std::uint32_t fileText;
        int vt;
        std::int64_t i;
        double d;
    };
    std::uint32_t KeepText(std::string text);
    std::vector<Slot> slots_;
    std::deque<std::string> texts_;  // never moves a text
    std::vector<bool> liveMarks_;
    std::vector<std::size_t> nextNamed_;  // the next slot of the same name
    base::LiveCounts tree_;  // the live marks counted
    base::FlatStringMap<Named> byName_;
    // The entry after the one last asked for: a session mostly removes and
    // adds attributes in the order they stand in.
    std::size_t near_ = 0;
    int live_ = 0;
};

// Where a list's entries stand by one of their texts (the first entry of
// each text), so that a member need not walk the list. Built on first use
// and again whenever the list is not the one it was built from.
class PositionIndex {
public:
    template <class T, class KeyOf>
    T* Find(std::vector<T>* list, const std::string& key, KeyOf keyOf) {
        if (!list) return nullptr;
        if (list->data() != data_ || list->size() != size_) Rebuild(*list, keyOf);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::size_t* const at = positions_.find(key);
            if (!at) return nullptr;
            if (*at < list->size() && keyOf((*list)[*at]) == key) return &(*list)[*at];
            Rebuild(*list, keyOf);  // an entry changed in place
        }
        return nullptr;
    }

private:
    template <class T, class KeyOf>
    void Rebuild(std::vector<T>& list, KeyOf keyOf) {
        positions_.clear();
        positions_.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) positions_.try_emplace(keyOf(list[i]), i);
        data_ = list.data();
        size_ = list.size();
    }
    base::FlatStringMap<std::size_t> positions_;  // each key's first entry
    const void* data_ = nullptr;
    std::size_t size_ = 0;
};

struct StandIn::Impl {
    Impl(DocumentData document, CallCounter& counter, session::SessionLog& log, StandInOptions options);

    DocumentData doc;
    CallCounter& counter;
    session::SessionLog& log;
    StandInOptions options;
    const std::uint32_t* lcid = nullptr;
    int reports = 0;

    command::Ref<command::HostApplication> application;
    command::Ref<command::HostDocument> document;
    command::Ref<command::HighlightSet> highlightSet;
    command::Ref<command::HostObject> sheetSource;
    command::Ref<command::ErrorReporter> reporter;
    command::Ref<command::HostGlobals> globals;

    void Tick(const char* member) { counter.Tick(member); }

    // One object per dimension or variable, so that identity compares.
    command::Ref<command::DimensionOrVariable> Dimension(const std::string& id);
    command::Ref<command::DimensionOrVariable> Variable(const std::string& id);
    // A parameter's target: the dimension or variable of that id, or empty.
    command::Ref<command::DimensionOrVariable> Target(const std::optional<std::string>& id);
    // The id of one of our dimensions or variables; nullopt for anything else.
    std::optional<std::string> IdOf(const command::HostObject* object) const;
    // The document's dimension or variable of that id or name; null for none.
    DimensionData* DimensionById(const std::string& id);
    VariableData* VariableById(const std::string& id);
    DimensionData* DimensionNamed(const std::string& name);
    VariableData* VariableNamed(const std::string& name);

    // The document's attributes during the session; doc.attributes is
    // brought up to date from it whenever the document is asked for.
    AttributeTable attributes;
    // How many attributes of each name each definition attribute set holds,
    // made on its first removal.
    std::map<std::string, base::FlatStringMap<int>> definitionSetNames;

    SymbolDefinitionData& Definition();

    // Custom actions removed from the front of the definition's list stay in
    // place, uncounted, until the document is asked for: emptying the list
    // one first item at a time stays linear.
    std::size_t customActionsGone = 0;
    void SettleCustomActions();

private:
    base::FlatStringMap<command::Ref<command::DimensionOrVariable>> dimsAndVars_;
    PositionIndex dimensionIds_, variableIds_, dimensionNames_, variableNames_;
};

// Failures the stand-in host raises itself, as a host would.
[[noreturn]] void HostFail(std::int32_t number, const std::string& description);
[[noreturn]] void NotSupported();   // 438: the object has no such member
[[noreturn]] void BadIndex();       // 9

command::Ref<command::HostApplication> MakeApplication(StandIn::Impl& impl);         // StandInApplication.cpp
command::Ref<command::SymbolDefinition> MakeSymbolDefinition(StandIn::Impl& impl);   // StandInDefinition.cpp
command::Ref<command::DefinitionAttributeSets> MakeDefinitionAttributeSets(StandIn::Impl& impl);  // StandInAttributes.cpp
command::Ref<command::AttributeSet> MakeAttributeSet(StandIn::Impl& impl);           // StandInAttributes.cpp

}  // namespace host
