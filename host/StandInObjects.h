// Private to the stand-in host: the state its objects share, and where each
// kind of object is made. Objects keep a pointer to this state, which the
// StandIn owns for the whole session.
#pragma once

#include "base/NameMap.h"
#include "host/StandIn.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Where each key stands first in a list, made from the list on first use.
// The lists it is made for (dimensions, variables) do not change during a
// session.
class FirstByKey {
public:
    template <class T, class KeyOf>
    std::optional<std::size_t> Find(const std::vector<T>& list, const std::string& key, KeyOf keyOf) {
        if (!made_) {
            first_.reserve(list.size());
            for (std::size_t i = 0; i < list.size(); ++i) first_.try_emplace(keyOf(list[i]), i);
            made_ = true;
        }
        const auto found = first_.find(key);
        if (found == first_.end()) return std::nullopt;
        return found->second;
    }

private:
    bool made_ = false;
    base::NameMap<std::size_t> first_;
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

    // One object per dimension or variable, so that identity compares: the
    // object of the list entry at a position (from 0) is its id's.
    command::Ref<command::DimensionOrVariable> DimensionAt(std::size_t position);
    command::Ref<command::DimensionOrVariable> VariableAt(std::size_t position);
    // A parameter's target: the dimension or variable of that id, or empty.
    command::Ref<command::DimensionOrVariable> Target(const std::optional<std::string>& id);
    // The id of one of our dimensions or variables; nullopt for anything else.
    std::optional<std::string> IdOf(const command::HostObject* object) const;
    // Where the document's first dimension or variable of that id stands.
    std::optional<std::size_t> DimensionWithId(const std::string& id);
    std::optional<std::size_t> VariableWithId(const std::string& id);
    // The document's dimension or variable of that name; null for none.
    DimensionData* DimensionNamed(const std::string& name);
    VariableData* VariableNamed(const std::string& name);

    // The document's attributes during the session, in order; doc.attributes
    // is made from them whenever the document is asked for. A removed one
    // stays in its place, marked, so that its object still answers as it
    // last was.
    struct AttributeEntry {
        StoredAttribute data;
        bool removed = false;
    };
    std::vector<AttributeEntry> attributes;
    int liveAttributes = 0;
    std::uint64_t attributesVersion = 0;  // one more at each Add and Remove
    // The place of the attribute at a 1-based position among those still there.
    std::size_t AttributeAt(int position);
    std::size_t AddAttribute(const std::string& name, const command::Variant& value);
    void RemoveAttribute(std::size_t place);
    // The first of that name, compared exactly; none when it holds none.
    void RemoveFirstAttributeNamed(const std::string& name);
    std::vector<StoredAttribute> LiveAttributes() const;

    // How many attributes of each name each definition attribute set holds,
    // made on its first removal: the only member that changes a set.
    std::map<std::string, base::NameMap<int>> definitionSetNames;

    SymbolDefinitionData& Definition();

    // Custom actions removed from the front of the definition's list stay in
    // place, uncounted, until the document is asked for: emptying the list
    // one first item at a time stays linear.
    std::size_t customActionsGone = 0;
    void SettleCustomActions();
    // So do the attributes removed from the front of a definition's set, by
    // the set's name: emptying a set of one name many times stays linear.
    std::map<std::string, std::size_t> definitionSetsGone;
    void SettleDefinitionSets();

private:
    void LoadAttributes(std::vector<StoredAttribute> loaded);
    // Each name's count of attributes still there among the first
    // namedUpTo_ places, and the place of its first there: counted up to the
    // end at each removal by name, followed by every removal.
    struct Named {
        int count = 0;
        std::size_t first = 0;
    };
    base::NameMap<Named> attributeNames_;
    std::size_t namedUpTo_ = 0;
    void RemoveAttribute(std::size_t place, Named& named);
    // The places by position, made again when the version moved on.
    std::vector<std::size_t> attributePlaces_;
    std::uint64_t placesVersion_ = UINT64_MAX;

    // The objects made so far, each at the position of its id's first entry.
    std::vector<command::Ref<command::DimensionOrVariable>> dimensionObjects_, variableObjects_;
    FirstByKey dimensionIds_, variableIds_, dimensionNames_, variableNames_;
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
